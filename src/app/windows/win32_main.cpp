// Kavren AI on Windows: the Win32 + WebView2 program.
#include "platform/windows/win32_api.h"
#include "platform/windows/win32_startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return kavren::win32::run_program(); }

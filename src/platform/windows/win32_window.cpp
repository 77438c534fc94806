#include "platform/windows/win32_window.h"

namespace kavren::win32 {

void exclude_from_capture(HWND window) {
  constexpr DWORD kExcludeFromCapture = 0x11;
  if (window != nullptr) SetWindowDisplayAffinity(window, kExcludeFromCapture);
}

}  // namespace kavren::win32

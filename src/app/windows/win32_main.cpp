// Entry of the Windows executable. This build holds the platform layer and
// the resources; without a web view there is no window to open, so start-up
// ends the way a failed start-up does.
#include <windows.h>

#include <cstdio>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::fputs("Kavren AI ishga tushmadi: this build has no web view\n", stderr);
  return 1;
}

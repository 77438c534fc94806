/*
 * Applies capture exclusion to a window. It uses the system's display affinity where the Windows
 * build supports it, and otherwise marks the window in WindowRegions so the program's own captures
 * cut it away.
 */
#include "platform/windows/win32_window.h"

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_screen.h"

namespace kavren::win32 {

bool keep_out_of_captures(HWND window) {
  constexpr DWORD WDA_EXCLUDE = 0x11;
  // The build number is looked up once per process, on the first call.
  static const std::optional<std::uint32_t> build = windows_build_number();
  if (!build || *build < EXCLUDE_FROM_CAPTURE_BUILD) return false;
  return SetWindowDisplayAffinity(window, WDA_EXCLUDE) != FALSE;
}

Result<void> Win32CaptureExclusion::exclude(std::uint64_t native_handle) const {
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(native_handle));
  // A null handle succeeds without doing anything.
  if (window == nullptr) return {};
  if (!keep_out_(window)) regions_.hide_in_captures(window);
  return {};
}

}  // namespace kavren::win32

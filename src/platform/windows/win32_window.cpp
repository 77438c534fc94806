#include "platform/windows/win32_window.h"

#include "platform/windows/win32_api.h"

namespace kavren::win32 {

Result<void> Win32CaptureExclusion::exclude(std::uint64_t native_handle) const {
  constexpr DWORD kExcludeFromCapture = 0x11;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(native_handle));
  if (window != nullptr) SetWindowDisplayAffinity(window, kExcludeFromCapture);
  return {};
}

}  // namespace kavren::win32

#include "platform/windows/win32_window.h"

#include "platform/windows/win32_api.h"

namespace kavren::win32 {

Result<void> Win32CaptureExclusion::exclude(std::uint64_t native_handle) const {
  constexpr DWORD EXCLUDE_FROM_CAPTURE = 0x11;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(native_handle));
  if (window != nullptr) SetWindowDisplayAffinity(window, EXCLUDE_FROM_CAPTURE);
  return {};
}

}  // namespace kavren::win32

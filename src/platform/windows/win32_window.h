// Window settings that the host applies through the native window handle.
#pragma once

#include <functional>

#include "pc/capture_exclusion.h"
#include "platform/windows/win32_window_regions.h"

namespace kavren::win32 {

// Windows 10 2004: WDA_EXCLUDEFROMCAPTURE. Earlier builds take it as
// WDA_MONITOR and show the window black in other programs' captures.
inline constexpr std::uint32_t EXCLUDE_FROM_CAPTURE_BUILD = 19041;

// Asks the system to leave the window out of every capture
// (WDA_EXCLUDEFROMCAPTURE) and answers whether it will: not before Windows
// 10 2004, and not when SetWindowDisplayAffinity refuses (it works only
// while the desktop is composed).
bool keep_out_of_captures(HWND window);

// Keeps a window out of screen captures: the system's exclusion where it
// takes it, else the program's own captures hide the window while they copy
// (WindowRegions). Ask once the window's styles are final. Any thread.
class Win32CaptureExclusion final : public CaptureExclusion {
 public:
  // `regions` outlives the exclusion. Tests hand in their own `keep_out`.
  explicit Win32CaptureExclusion(WindowRegions& regions,
                                 std::function<bool(HWND)> keep_out = keep_out_of_captures)
      : regions_(regions), keep_out_(std::move(keep_out)) {}
  Result<void> exclude(std::uint64_t native_handle) const override;

 private:
  WindowRegions& regions_;
  std::function<bool(HWND)> keep_out_;
};

}  // namespace kavren::win32

// Window settings that the host applies through the native window handle.
#pragma once

#include "pc/capture_exclusion.h"

namespace kavren::win32 {

// Keeps a window out of screen captures (WDA_EXCLUDEFROMCAPTURE). The
// result of the call is ignored: a system that cannot exclude still shows
// the window. Any thread.
class Win32CaptureExclusion final : public CaptureExclusion {
 public:
  Result<void> exclude(std::uint64_t native_handle) const override;
};

}  // namespace kavren::win32

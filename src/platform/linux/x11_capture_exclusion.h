// Capture exclusion on X11: the protocol has no way for a window to keep
// itself out of another client's capture, so this says so.
#pragma once

#include "pc/capture_exclusion.h"

namespace kavren::x11 {

class X11CaptureExclusion final : public CaptureExclusion {
 public:
  Result<void> exclude(std::uint64_t native_handle) const override;
};

}  // namespace kavren::x11

// Capture exclusion on X11: the protocol has no way for a window to keep
// itself out of another client's capture, so the program's own captures hide
// the excluded windows while they take the picture (see WindowShapes).
#pragma once

#include "pc/capture_exclusion.h"

namespace kavren::x11 {

class WindowShapes;

class X11CaptureExclusion final : public CaptureExclusion {
 public:
  // `shapes` outlives the exclusion.
  explicit X11CaptureExclusion(WindowShapes& shapes) : shapes_(shapes) {}
  // "not available" for a window the window manager frames with decorations.
  Result<void> exclude(std::uint64_t native_handle) const override;

 private:
  WindowShapes& shapes_;
};

}  // namespace kavren::x11

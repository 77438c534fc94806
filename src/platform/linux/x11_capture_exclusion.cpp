#include "platform/linux/x11_capture_exclusion.h"

#include "platform/linux/x11_window_shapes.h"

namespace kavren::x11 {

Result<void> X11CaptureExclusion::exclude(std::uint64_t native_handle) const {
  return shapes_.exclude(native_handle);
}

}  // namespace kavren::x11

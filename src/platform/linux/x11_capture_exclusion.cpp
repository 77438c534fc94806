#include "platform/linux/x11_capture_exclusion.h"

#include <string>

namespace kavren::x11 {

Result<void> X11CaptureExclusion::exclude(std::uint64_t) const {
  return error(std::string(CAPTURE_EXCLUSION_NOT_AVAILABLE));
}

}  // namespace kavren::x11

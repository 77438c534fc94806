#include "platform/linux/wayland_facilities.h"

#include <string>

namespace kavren::wayland {

Result<std::unique_ptr<InputSimulator>> WaylandInput::open_simulator() const {
  return error(std::string(NO_INPUT_ON_WAYLAND));
}

Result<std::vector<MonitorEntry>> WaylandScreen::monitors() const {
  return error(std::string(NO_CAPTURE_ON_WAYLAND));
}

Result<RgbaFrame> WaylandScreen::capture(MonitorId) const {
  return error(std::string(NO_CAPTURE_ON_WAYLAND));
}

Result<float> WaylandScreen::scale_factor(MonitorId) const {
  return error(std::string(NO_CAPTURE_ON_WAYLAND));
}

}  // namespace kavren::wayland

// Capture and input on a Wayland session, where the program's X server is
// Xwayland: it sees only X clients, so a capture would be black and simulated
// input would reach none of the user's Wayland windows. Both answer their
// text instead, so that no command reports work that cannot happen.
#pragma once

#include "pc/input.h"
#include "pc/screen.h"

namespace kavren::wayland {

class WaylandInput final : public Input {
 public:
  // Always NO_INPUT_ON_WAYLAND, before any action is looked at. Any thread.
  Result<std::unique_ptr<InputSimulator>> open_simulator() const override;
};

class WaylandScreen final : public Screen {
 public:
  // Each always NO_CAPTURE_ON_WAYLAND. Any thread.
  Result<std::vector<MonitorEntry>> monitors() const override;
  Result<RgbaFrame> capture(MonitorId monitor) const override;
  Result<float> scale_factor(MonitorId monitor) const override;
};

}  // namespace kavren::wayland

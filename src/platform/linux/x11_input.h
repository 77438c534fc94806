// The input-simulation facility on X11 through XTest. Each simulator has its
// own connection; positions are physical pixels of the primary monitor, whose
// origin need not be the root window's.
#pragma once

#include <memory>

#include "pc/input.h"
#include "platform/linux/x11_spare_keys.h"

namespace kavren::x11 {

class X11Input final : public Input {
 public:
  // Opens a connection for the simulator; fails without a display or XTest.
  // Any thread.
  Result<std::unique_ptr<InputSimulator>> open_simulator() const override;

 private:
  // The spare key codes, shared with the simulators: their bindings outlive
  // an action, and are given back when the last of them ends.
  std::shared_ptr<SpareKeys> spares_ = std::make_shared<SpareKeys>();
};

}  // namespace kavren::x11

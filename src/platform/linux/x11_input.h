// The input-simulation facility on X11 through XTest. Each simulator has its
// own connection; positions are physical pixels of the primary monitor, whose
// origin need not be the root window's.
#pragma once

#include "pc/input.h"

namespace kavren::x11 {

class X11Input final : public Input {
 public:
  // Opens a connection for the simulator; fails without a display or XTest.
  // Any thread.
  Result<std::unique_ptr<InputSimulator>> open_simulator() const override;
};

}  // namespace kavren::x11

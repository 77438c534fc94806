// The monitors of the X screen: RandR 1.5 monitors in the server's order, or
// the whole screen as the only monitor where RandR is missing.
#pragma once

#include <optional>
#include <vector>

#include "pc/screen.h"

struct _XDisplay;

namespace kavren::x11 {

// Position and size on the root window, physical pixels.
struct MonitorRect {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

struct X11Monitor {
  MonitorEntry entry;  // id: the RandR monitor's name atom; flags 1 for primary
  MonitorRect rect;
};

std::vector<X11Monitor> list_monitors(_XDisplay* display);

// The rectangle of the primary monitor (the first when none is primary).
std::optional<MonitorRect> primary_rect(_XDisplay* display);

}  // namespace kavren::x11

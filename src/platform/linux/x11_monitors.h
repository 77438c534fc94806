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

// In the server's order; `entry.flags` says which one RandR marks primary.
std::vector<X11Monitor> list_monitors(_XDisplay* display);

// The one rule for the primary monitor, for placement, capture and input
// alike: RandR's primary, else the monitor holding the root point (0, 0),
// else the first. None for an empty list.
std::optional<std::size_t> primary_index(const std::vector<X11Monitor>& monitors);

// The rectangle of the primary monitor by that rule.
std::optional<MonitorRect> primary_rect(_XDisplay* display);

}  // namespace kavren::x11

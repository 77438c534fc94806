// One X connection of our own, and a per-connection error trap, so that a
// failed request on it becomes a value instead of reaching the process-wide
// Xlib error handler (which GDK owns and which exits by default).
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace kavren::x11 {

struct DisplayCloser {
  void operator()(_XDisplay* display) const;
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

// Opens $DISPLAY with every X error on this connection trapped; null when
// there is no display.
DisplayPtr open_display();

// Errors trapped on a connection opened by open_display since the last call:
// the code of the first one (0 when none). With `sync`, waits first until
// every request sent so far has been answered; without, only what a reply
// already brought back counts.
unsigned char take_x_error(_XDisplay* display, bool sync = true);

}  // namespace kavren::x11

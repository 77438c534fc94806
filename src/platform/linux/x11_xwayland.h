// Whether the program's X server is Xwayland, that is whether it runs on a
// Wayland session: decided once at start-up from what the server says about
// itself. The environment (WAYLAND_DISPLAY, XDG_SESSION_TYPE) is not asked:
// it describes the login, and an X server of its own started inside a
// Wayland desktop (Xvfb, Xephyr) captures and takes input like any other.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace kavren::x11 {

// What an X server tells about itself that marks Xwayland.
struct X11ServerNames {
  // Xwayland announces an extension named "XWAYLAND" from 23.1 on.
  bool xwayland_extension = false;
  // The RandR outputs' names; Xwayland before 23.1 calls each "XWAYLAND"
  // and a number.
  std::vector<std::string> output_names;
};

// The one rule: the extension, or any output whose name begins "XWAYLAND".
bool is_xwayland(const X11ServerNames& server);

// What the server on this connection says. Any thread.
X11ServerNames read_server_names(_XDisplay* display);

// The rule over $DISPLAY's server, on a connection of its own; false when
// there is no display. Any thread.
bool display_is_xwayland();

}  // namespace kavren::x11

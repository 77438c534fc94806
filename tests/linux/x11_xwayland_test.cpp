#include "platform/linux/x11_xwayland.h"

#include <gtest/gtest.h>

#include "platform/linux/x11_display.h"

namespace kavren {
namespace {

using x11::X11ServerNames;

TEST(X11XwaylandTest, TheServersOwnNamesDecide) {
  struct Case {
    const char* server;
    X11ServerNames names;
    bool xwayland;
  };
  const Case cases[] = {
      // Xwayland 22.1 (Debian 12) as weston and GNOME run it: no extension of
      // its own, one output per Wayland output.
      {"Xwayland 22.1, one output", {false, {"XWAYLAND0"}}, true},
      {"Xwayland 22.1, two outputs", {false, {"XWAYLAND0", "XWAYLAND1"}}, true},
      // From 23.1 on the extension says it, whatever the outputs are called.
      {"Xwayland 23.1 or later", {true, {"DP-1"}}, true},
      {"Xwayland 23.1 before any output", {true, {}}, true},
      {"Xvfb", {false, {"screen"}}, false},
      {"Xorg with two screens", {false, {"eDP-1", "HDMI-1"}}, false},
      {"Xorg without outputs", {false, {}}, false},
      // Only the prefix Xwayland gives, in its case.
      {"a name that merely contains it", {false, {"MY-XWAYLAND0"}}, false},
      {"lower case", {false, {"xwayland0"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(x11::is_xwayland(c.names), c.xwayland) << c.server;
}

TEST(X11XwaylandTest, TheTestServerIsNotXwayland) {
  // What this X server says reaches the rule: Xvfb's one output "screen".
  x11::DisplayPtr display = x11::open_display();
  ASSERT_TRUE(display);
  const X11ServerNames names = x11::read_server_names(display.get());
  EXPECT_FALSE(names.xwayland_extension);
  EXPECT_EQ(names.output_names, std::vector<std::string>{"screen"});
  EXPECT_FALSE(x11::display_is_xwayland());
}

}  // namespace
}  // namespace kavren

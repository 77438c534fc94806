// Everything a window with a web view is built from. Sizes are logical
// pixels; the framework turns them into physical ones at the monitor's scale.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/navigation_scope.h"
#include "shell/url.h"

namespace kavren {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct LogicalSize {
  int width = 0;
  int height = 0;
};

// Called on the main thread before the window's top-level document navigates;
// false cancels the navigation.
using NavigationCallback = std::function<bool(const Url& target)>;

struct WindowSettings {
  std::string label;
  std::string page;  // a built-in page name, e.g. "index.html"
  std::string title;
  std::optional<LogicalSize> inner_size;  // the framework's default when absent
  std::optional<LogicalSize> min_inner_size;
  bool centred = false;            // on the primary monitor's work area
  std::optional<Rgba> background;  // window and web view alike
  bool decorations = true;
  bool resizable = true;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focused = true;
  bool visible = true;
  bool transparent = false;  // window and web view
  // Lets every pointer event through from the start, as set_click_through
  // does later: where a window's styles must be final before it is excluded
  // from capture (Win32 makes it layered), the host builds it so.
  bool click_through = false;
  // Shows only built-in pages: its web view never shares a web process with
  // a window that shows the service, and paints without the GPU where it
  // can.
  bool built_in_only = false;
  std::vector<std::string> start_scripts;  // run in the top frame of every page
  NavigationCallback on_navigation;
  // With on_navigation: the targets it always lets load. A web view that can
  // apply the scope itself refuses every other top-level target before
  // requesting it, and then asks on_navigation, which refuses it too and may
  // hand it on. So the two must agree.
  std::optional<NavigationScope> navigation_scope;
};

}  // namespace kavren

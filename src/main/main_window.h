// The main window: the start page, the service's web application later.
#pragma once

#include <string_view>

#include "pc/opener.h"
#include "shell/window_settings.h"

namespace kavren {

inline constexpr LogicalSize MAIN_WINDOW_SIZE{1180, 800};
inline constexpr LogicalSize MAIN_WINDOW_MIN_SIZE{380, 560};
inline constexpr Rgba WINDOW_BACKGROUND{0x0b, 0x0d, 0x10, 0xff};

// Makes window.open navigate the same window; null in every case.
inline constexpr std::string_view WINDOW_OPEN_OVERRIDE =
    "window.open = function (url) {\n"
    "  if (url) location.href = new URL(url, location.href).href;\n"
    "  return null;\n"
    "};";

// The opener must outlive the window: the navigation callback keeps a
// reference to it.
WindowSettings main_window_settings(const Opener& opener);

}  // namespace kavren

// What the main window may load.
#pragma once

#include <array>
#include <string_view>

#include "pc/opener.h"
#include "shell/origins.h"
#include "shell/url.h"

namespace kavren {

// Schemes the main window always loads, compared byte for byte.
inline constexpr std::array<std::string_view, 4> NAVIGATION_SCHEMES = {"data", "blob", "about",
                                                                       CUSTOM_SCHEME};

// Hosts the main window always loads, whatever scheme, port, path or query:
// "localhost", the host the web view sees the built-in pages on (which is
// "localhost" itself where the web view serves the custom scheme), and the
// service's two host forms.
extern const std::array<std::string, 4> NAVIGATION_HOSTS;

// True lets the main window load the target. Any other target is refused; an
// allowed link among them is handed to the opener first (its result dropped).
// Main thread.
bool navigation_policy(const Opener& opener, const Url& target);

}  // namespace kavren

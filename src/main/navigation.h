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
                                                                       LOCAL_SCHEME};

// Hosts the main window always loads, whatever scheme, port, path or query.
// The built-in pages' host is "localhost" itself, so it appears once.
extern const std::array<std::string, 3> NAVIGATION_HOSTS;

// True lets the main window load the target. Any other target is refused; an
// allowed link among them is handed to the opener first (its result dropped).
// Main thread.
bool navigation_policy(const Opener& opener, const Url& target);

}  // namespace kavren

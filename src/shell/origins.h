// Where the built-in pages live and where the service's web application lives.
#pragma once

#include <string_view>

namespace kavren {

// Built-in pages are served from kavren://localhost; the access check calls
// every page there "local".
inline constexpr std::string_view LOCAL_SCHEME = "kavren";
inline constexpr std::string_view LOCAL_HOST = "localhost";
inline constexpr std::string_view LOCAL_ORIGIN = "kavren://localhost";

// Fixed when the program is built (tests may build against a loopback host).
inline constexpr std::string_view SERVICE_DOMAIN = KAVREN_SERVICE_DOMAIN;

}  // namespace kavren

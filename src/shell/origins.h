// Where the built-in pages live and where the service's web application lives.
#pragma once

#include <string_view>

namespace kavren {

// The framework's custom scheme for the built-in pages. Each build says where
// its web view sees them (KAVREN_LOCAL_SCHEME and KAVREN_LOCAL_HOST): WebKitGTK
// serves the scheme itself (kavren://localhost); WebView2 serves custom
// content only on an http origin it intercepts (http://kavren.localhost). The
// access check calls every page on that origin "local": with LOCAL_EXACT
// only the origin as written, without a port or a user part, where the web
// view cannot be shown to hand every other form of it to the program.
inline constexpr std::string_view CUSTOM_SCHEME = "kavren";
inline constexpr std::string_view LOCAL_SCHEME = KAVREN_LOCAL_SCHEME;
inline constexpr std::string_view LOCAL_HOST = KAVREN_LOCAL_HOST;
inline constexpr std::string_view LOCAL_ORIGIN = KAVREN_LOCAL_SCHEME "://" KAVREN_LOCAL_HOST;
inline constexpr bool LOCAL_EXACT = KAVREN_LOCAL_EXACT;

// Fixed when the program is built (tests may build against a loopback host).
inline constexpr std::string_view SERVICE_DOMAIN = KAVREN_SERVICE_DOMAIN;

}  // namespace kavren

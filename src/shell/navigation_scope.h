// The targets a window's navigation rule always lets load, as plain data that
// a web view can apply by itself before it requests anything.
#pragma once

#include <string>
#include <vector>

#include "shell/url.h"

namespace kavren {

struct NavigationScope {
  std::vector<std::string> schemes;  // compared byte for byte with the scheme
  std::vector<std::string> hosts;    // compared byte for byte with the host
};

// Whether the target's scheme, or its host, is one of the scope's.
bool scope_admits(const NavigationScope& scope, const Url& target);

}  // namespace kavren

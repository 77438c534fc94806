/*
 * Admits a target whose scheme is listed, or which has a host that is listed. Both are compared as
 * exact strings.
 */
#include "shell/navigation_scope.h"

#include <algorithm>

namespace kavren {

bool scope_admits(const NavigationScope& scope, const Url& target) {
  const auto has = [](const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  };
  return has(scope.schemes, target.scheme) || (target.has_host && has(scope.hosts, target.host));
}

}  // namespace kavren

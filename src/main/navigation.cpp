/*
 * Decides whether the main window may load a URL: listed schemes and hosts pass, and any other
 * target is refused.
 */
#include "main/navigation.h"

#include <string>

#include "main/links.h"

namespace kavren {

const std::array<std::string, 4> NAVIGATION_HOSTS = {"localhost", std::string(LOCAL_HOST),
                                                     std::string(SERVICE_DOMAIN),
                                                     "www." + std::string(SERVICE_DOMAIN)};

bool navigation_policy(const Opener& opener, const Url& target) {
  for (auto scheme : NAVIGATION_SCHEMES) {
    if (target.scheme == scheme) return true;
  }
  // Only URLs that carry a host are compared with the host list.
  if (target.has_host) {
    for (const auto& host : NAVIGATION_HOSTS) {
      if (target.host == host) return true;
    }
  }
  // An allowed link still makes this return false: it goes to the opener and not into the window.
  if (is_allowed_link(target.text)) {
    const std::string address = target.text;
    (void)opener.open(address);
  }
  return false;
}

}  // namespace kavren

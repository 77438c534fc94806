#include "main/main_window.h"

#include "main/host.h"
#include "main/navigation.h"

namespace kavren {

WindowSettings main_window_settings(const Opener& opener) {
  WindowSettings settings;
  settings.label = std::string(MAIN_LABEL);
  settings.page = "index.html";
  settings.title = "Kavren AI";
  settings.inner_size = MAIN_WINDOW_SIZE;
  settings.min_inner_size = MAIN_WINDOW_MIN_SIZE;
  settings.centred = true;
  settings.background = WINDOW_BACKGROUND;
  settings.start_scripts.emplace_back(WINDOW_OPEN_OVERRIDE);
  settings.on_navigation = [&opener](const Url& target) {
    return navigation_policy(opener, target);
  };
  settings.navigation_scope =
      NavigationScope{{NAVIGATION_SCHEMES.begin(), NAVIGATION_SCHEMES.end()},
                      {NAVIGATION_HOSTS.begin(), NAVIGATION_HOSTS.end()}};
  return settings;
}

}  // namespace kavren

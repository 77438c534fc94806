// Page scripts that the framework puts into the top frame of every page.
#pragma once

#include <string>
#include <string_view>

namespace kavren {

// Embedded from bridge.js and link_click.js when the program is built.
extern const std::string_view BRIDGE_JS;
extern const std::string_view LINK_CLICK_JS;

// The bridge script carrying this run's key.
std::string bridge_script(std::string_view key);

}  // namespace kavren

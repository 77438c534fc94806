// Page scripts that the framework puts into the top frame of every page.
#pragma once

#include <string>
#include <string_view>

namespace kavren {

// Embedded from bridge.js and link_click.js when the program is built.
extern const std::string_view BRIDGE_JS;
extern const std::string_view LINK_CLICK_JS;

// A bridge script carrying this run's key: `source` holds the key's mark
// once (WebKitGTK's bridge.js by default; each host may speak its own).
std::string bridge_script(std::string_view key, std::string_view source = BRIDGE_JS);

}  // namespace kavren

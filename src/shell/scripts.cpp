#include "shell/scripts.h"

#include <cstdlib>

namespace kavren {

std::string bridge_script(std::string_view key) {
  static constexpr std::string_view MARK = "@KAVREN_BRIDGE_KEY@";
  std::string script(BRIDGE_JS);
  const auto at = script.find(MARK);
  if (at == std::string::npos) std::abort();  // bridge.js lost its key mark
  script.replace(at, MARK.size(), key);
  return script;
}

}  // namespace kavren

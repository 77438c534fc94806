#include "shell/scripts.h"

#include <cstdlib>

namespace kavren {

std::string bridge_script(std::string_view key, std::string_view source) {
  static constexpr std::string_view MARK = "@KAVREN_BRIDGE_KEY@";
  std::string script(source);
  const auto at = script.find(MARK);
  if (at == std::string::npos) std::abort();  // the script lost its key mark
  script.replace(at, MARK.size(), key);
  return script;
}

}  // namespace kavren

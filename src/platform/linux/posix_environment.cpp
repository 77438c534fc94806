#include "platform/linux/posix_environment.h"

#include <cstdlib>

#include "core/utf8.h"

namespace kavren::posix {

std::optional<std::string> PosixEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace kavren::posix

#include "platform/linux/posix_registry.h"

namespace kavren::posix {

bool PosixRegistry::key_exists(RegistryRoot, const std::string&) const { return false; }

std::optional<std::string> PosixRegistry::read_string(RegistryRoot, const std::string&,
                                                      const std::string&) const {
  return std::nullopt;
}

}  // namespace kavren::posix

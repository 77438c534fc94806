// The registry facility where there is no registry: every read finds nothing.
#pragma once

#include "pc/registry.h"

namespace kavren::posix {

class PosixRegistry final : public Registry {
 public:
  // Never exists. Any thread.
  bool key_exists(RegistryRoot root, const std::string& subkey) const override;
  // Always none. Any thread.
  std::optional<std::string> read_string(RegistryRoot root, const std::string& subkey,
                                         const std::string& value) const override;
};

}  // namespace kavren::posix

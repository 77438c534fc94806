// Registry reads: App Paths keys and the build number.
#pragma once

#include "pc/registry.h"

namespace kavren::win32 {

struct Win32Registry final : Registry {
  // RegOpenKeyExW with KEY_READ, closed at once. Any thread.
  bool key_exists(RegistryRoot root, const std::string& subkey) const override;
  // RegGetValueW restricted to REG_SZ. Any thread.
  std::optional<std::string> read_string(RegistryRoot root, const std::string& subkey,
                                         const std::string& value) const override;
};

}  // namespace kavren::win32

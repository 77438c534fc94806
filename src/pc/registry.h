// The registry facility: the few reads the program makes. Where there is no
// registry (Linux) every read finds nothing.
#pragma once

#include <optional>
#include <string>

namespace kavren {

enum class RegistryRoot { local_machine, current_user };

struct Registry {
  virtual ~Registry() = default;
  // Whether the key opens for reading (KEY_READ); it is closed again at once
  // and no value is read. Any thread.
  virtual bool key_exists(RegistryRoot root, const std::string& subkey) const = 0;
  // A string value (REG_SZ) as UTF-8, cut at its first NUL; none on any
  // failure, including text that is not valid UTF-16. Any thread.
  virtual std::optional<std::string> read_string(RegistryRoot root, const std::string& subkey,
                                                 const std::string& value) const = 0;
};

}  // namespace kavren

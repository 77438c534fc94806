// The environment facility: variables, and which rules of paths apply.
#pragma once

#include <optional>
#include <string>

namespace kavren {

// Which operating system's path rules the core applies: drive letters and
// backslashes, or a single root and "/".
enum class Flavour { windows, linux };

struct Environment {
  virtual ~Environment() = default;
  // The variable's value, or none when it is unset or not valid Unicode.
  // Any thread.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  virtual Flavour flavour() const = 0;
};

}  // namespace kavren

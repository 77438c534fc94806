// The environment facility on getenv, with Linux path rules.
#pragma once

#include "pc/environment.h"

namespace kavren::posix {

struct PosixEnvironment : Environment {
  // None when unset or not valid UTF-8. Any thread, but the process must not
  // change its environment while others read it.
  std::optional<std::string> get(const std::string& name) const override;
  Flavour flavour() const override { return Flavour::linux; }
};

}  // namespace kavren::posix

// Environment variables read as UTF-16 from the process environment.
#pragma once

#include "pc/environment.h"

namespace kavren::win32 {

struct Win32Environment final : Environment {
  // None when unset, when the name is not valid UTF-8, or when the value holds
  // an unpaired surrogate. Any thread.
  std::optional<std::string> get(const std::string& name) const override;
  Flavour flavour() const override { return Flavour::windows; }
};

}  // namespace kavren::win32

// An environment held in memory, with a chosen flavour of path rules.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "pc/environment.h"

namespace kavren::fake {

struct FakeEnvironment : Environment {
  explicit FakeEnvironment(Flavour f = Flavour::windows) : flavour_(f) {}

  std::optional<std::string> get(const std::string& name) const override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  Flavour flavour() const override { return flavour_; }

  std::map<std::string, std::string> vars;

 private:
  Flavour flavour_;
};

}  // namespace kavren::fake

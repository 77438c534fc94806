// A registry held in memory; key names compare without regard to ASCII case,
// as Windows compares them.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/registry.h"

namespace kavren::fake {

// Keys and values are stored under lower-cased names. A value entry is keyed by the lower-cased
// subkey, a newline, then the lower-cased value name, so any spelling of the case finds the same
// entry.
class FakeRegistry : public Registry {
 public:
  void add_key(RegistryRoot root, const std::string& subkey) {
    std::lock_guard lock(mutex_);
    keys_.insert({root, lower(subkey)});
  }
  void set_string(RegistryRoot root, const std::string& subkey, const std::string& value,
                  std::string data) {
    std::lock_guard lock(mutex_);
    // Setting a value also makes its key exist for key_exists.
    keys_.insert({root, lower(subkey)});
    values_[{root, lower(subkey) + '\n' + lower(value)}] = std::move(data);
  }
  // Every key that was asked for, in order.
  std::vector<std::pair<RegistryRoot, std::string>> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  bool key_exists(RegistryRoot root, const std::string& subkey) const override {
    std::lock_guard lock(mutex_);
    // Records the subkey as passed, before lower-casing, so asked keeps the caller's case;
    // read_string calls are not recorded.
    asked_.push_back({root, subkey});
    return keys_.count({root, lower(subkey)}) > 0;
  }
  std::optional<std::string> read_string(RegistryRoot root, const std::string& subkey,
                                         const std::string& value) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find({root, lower(subkey) + '\n' + lower(value)});
    if (it == values_.end()) return std::nullopt;
    // Data is cut at its first NUL byte, so "abc\0def" reads back as "abc"; data without a NUL
    // comes back whole.
    return it->second.substr(0, it->second.find('\0'));
  }

 private:
  // Only A to Z are folded; other bytes, including non-ASCII ones, must match exactly.
  static std::string lower(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }
  mutable std::mutex mutex_;
  std::set<std::pair<RegistryRoot, std::string>> keys_;
  std::map<std::pair<RegistryRoot, std::string>, std::string> values_;
  mutable std::vector<std::pair<RegistryRoot, std::string>> asked_;
};

}  // namespace kavren::fake

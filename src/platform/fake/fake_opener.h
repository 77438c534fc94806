// An opener that records what it was asked to open and can be made to fail.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pc/opener.h"

namespace kavren::fake {

class FakeOpener : public Opener {
 public:
  Result<void> open(const std::string& target) const override {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
    if (failure_) return Error{*failure_};
    return {};
  }

  // Every later open fails with this text (after being recorded).
  void fail_with(std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
  }

  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> opened_;
  std::optional<std::string> failure_;
};

}  // namespace kavren::fake

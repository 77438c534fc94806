// A process facility that records what it was asked to start and can be made
// to fail for chosen programs.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pc/processes.h"

namespace kavren::fake {

struct StartedProcess {
  std::string program;  // the program, or the desktop entry's path
  std::vector<std::string> args;
  bool no_window = false;
  bool desktop_entry = false;
};

class FakeProcesses : public Processes {
 public:
  // Starting this program (or desktop entry) fails with the text.
  void fail(const std::string& program, std::string text) {
    std::lock_guard lock(mutex_);
    failures_[program] = std::move(text);
  }
  // A program that desktop_program_exists finds.
  void add_program(const std::string& program) {
    std::lock_guard lock(mutex_);
    programs_.insert(program);
  }
  // Only starts that succeeded, in order.
  std::vector<StartedProcess> started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }

  Result<void> start(const std::string& program, const std::vector<std::string>& args,
                     bool no_window) const override {
    return record({program, args, no_window, false});
  }
  Result<void> start_desktop_entry(const std::string& path) const override {
    return record({path, {}, false, true});
  }
  bool desktop_program_exists(const std::string& program) const override {
    std::lock_guard lock(mutex_);
    return programs_.contains(program);
  }

 private:
  Result<void> record(StartedProcess p) const {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(p.program);
    if (it != failures_.end()) return Error{it->second};
    started_.push_back(std::move(p));
    return {};
  }
  mutable std::mutex mutex_;
  std::map<std::string, std::string> failures_;
  std::set<std::string> programs_;
  mutable std::vector<StartedProcess> started_;
};

}  // namespace kavren::fake

#include "platform/fake/fake_host.h"

#include <utility>

namespace kavren::fake {

bool FakeHost::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.find(label) != windows_.end();
}

void FakeHost::run_script(std::string_view label, std::string script) {
  ScriptRun run{std::string(label), std::move(script)};
  std::function<void(const ScriptRun&)> hook;
  {
    std::lock_guard lock(mutex_);
    // A script for a window that does not exist is dropped, as the real host does.
    if (windows_.find(label) == windows_.end()) return;
    hook = script_hook_;
  }
  if (hook) hook(run);
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(run));
}

Result<double> FakeHost::scale_factor(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (windows_.find(label) == windows_.end()) return Error{"window not found"};
  auto found = scales_.find(label);
  if (found == scales_.end()) return 1.0;
  return found->second;
}

Result<void> FakeHost::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (!post_failure_.empty()) return Error{post_failure_};
  posted_.push_back(std::move(work));
  return {};
}

void FakeHost::add_window(std::string label) {
  std::lock_guard lock(mutex_);
  windows_.insert(std::move(label));
}

void FakeHost::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

void FakeHost::set_scale(std::string label, double scale) {
  std::lock_guard lock(mutex_);
  scales_.insert_or_assign(std::move(label), Result<double>(scale));
}

void FakeHost::fail_scale(std::string label, std::string text) {
  std::lock_guard lock(mutex_);
  scales_.insert_or_assign(std::move(label), Result<double>(Error{std::move(text)}));
}

void FakeHost::fail_post(std::string text) {
  std::lock_guard lock(mutex_);
  post_failure_ = std::move(text);
}

void FakeHost::on_script(std::function<void(const ScriptRun&)> hook) {
  std::lock_guard lock(mutex_);
  script_hook_ = std::move(hook);
}

std::vector<ScriptRun> FakeHost::scripts() const {
  std::lock_guard lock(mutex_);
  return scripts_;
}

std::vector<std::string> FakeHost::scripts_in(std::string_view label) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> found;
  for (const auto& run : scripts_) {
    if (run.label == label) found.push_back(run.script);
  }
  return found;
}

int FakeHost::run_posted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(posted_);
  }
  for (auto& item : work) item();
  return static_cast<int>(work.size());
}

}  // namespace kavren::fake

/*
 * Implements the fake window host. Every method takes the one mutex, checks the label against the
 * set of windows that exist, and appends to the log, the script list or the posted queue that the
 * test reads later. A failure text set by fail_post stops scripts, posts and window operations
 * before anything else is checked, while operations on missing windows succeed silently. Posted
 * work, script hooks and dropped work are run or destroyed only after the lock is released, so
 * they may call back into the host without deadlocking on the non-recursive mutex.
 */
#include "platform/fake/fake_host.h"

#include <utility>

namespace kavren::fake {

bool FakeHost::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.find(label) != windows_.end();
}

Result<void> FakeHost::run_script(std::string_view label, std::string script) {
  return record_script(label, std::move(script), false);
}

Result<void> FakeHost::run_state_script(std::string_view label, std::string script) {
  return record_script(label, std::move(script), true);
}

// Shared by run_script and run_state_script. The state flag changes only the log prefix and
// whether the script is kept for reload_page.
Result<void> FakeHost::record_script(std::string_view label, std::string script, bool state) {
  ScriptRun run{std::string(label), std::move(script)};
  // The hook is copied out under the lock and called after the lock is released, so a hook that
  // calls has_window, remove_window or any other locking method does not deadlock.
  std::function<void(const ScriptRun&)> hook;
  {
    std::lock_guard lock(mutex_);
    // A posting failure wins over a missing window: when both apply, the caller gets the error
    // rather than a silent drop.
    if (!post_failure_.empty()) return Error{post_failure_};
    // A script for a window that does not exist is dropped, as the real host does.
    if (windows_.find(label) == windows_.end()) return {};
    hook = script_hook_;
  }
  // The hook sees the run before it is logged, and the lock is then taken again, so any lines the
  // hook writes through note land before this script's line.
  if (hook) hook(run);
  std::lock_guard lock(mutex_);
  log_.push_back((state ? "state " : "script ") + run.label + " " + run.script);
  // A later state script for the same label replaces the earlier one, so reload_page replays only
  // the newest.
  if (state) kept_states_.insert_or_assign(run.label, run.script);
  scripts_.push_back(std::move(run));
  return {};
}

std::optional<std::string> FakeHost::kept_state(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto found = kept_states_.find(label);
  if (found == kept_states_.end()) return std::nullopt;
  return found->second;
}

// Replays straight into the log and the script list: the hook does not run, fail_post does not
// stop it, and the replay is logged as "script LABEL TEXT", not "state".
void FakeHost::reload_page(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (windows_.find(label) == windows_.end()) return;
  log_.push_back("reload " + std::string(label));
  const auto kept = kept_states_.find(label);
  if (kept == kept_states_.end()) return;
  log_.push_back("script " + std::string(label) + " " + kept->second);
  scripts_.push_back(ScriptRun{std::string(label), kept->second});
}

Result<double> FakeHost::scale_factor(std::string_view label) {
  std::lock_guard lock(mutex_);
  // The window check comes first, so a missing window fails even if a scale was set for its label.
  // A label with no entry answers 1.0, and a label set by fail_scale returns its stored error.
  if (windows_.find(label) == windows_.end()) return Error{"window not found"};
  auto found = scales_.find(label);
  if (found == scales_.end()) return 1.0;
  return found->second;
}

Result<void> FakeHost::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (!post_failure_.empty()) return Error{post_failure_};
    // Queued work waits for run_posted or drop_posted. With posts_at_once_ set, it runs below on
    // the caller's thread after the lock is released.
    if (!posts_at_once_) {
      posted_.push_back(std::move(work));
      return {};
    }
  }
  work();
  return {};
}

Result<std::optional<MonitorArea>> FakeHost::primary_monitor() {
  std::lock_guard lock(mutex_);
  return monitor_;
}

Result<void> FakeHost::build_window(const WindowSettings& settings) {
  std::lock_guard lock(mutex_);
  // A configured build failure is reported even for a label that already exists, and nothing is
  // logged or recorded.
  if (auto failure = build_failures_.find(settings.label); failure != build_failures_.end())
    return Error{failure->second};
  if (windows_.find(settings.label) != windows_.end())
    return Error{"a window with label `" + settings.label + "` already exists"};
  windows_.insert(settings.label);
  built_.push_back(settings);
  log_.push_back("build " + settings.label);
  return {};
}

std::uint64_t FakeHost::handle_of(std::string_view label) {
  // Setting the low bit makes every handle odd and so never zero. Two labels whose hashes differ
  // only in that bit share a handle.
  return std::hash<std::string_view>{}(label) | 1;
}

std::string FakeHost::label_of(std::uint64_t handle) const {
  std::lock_guard lock(mutex_);
  // A linear scan over the sorted labels: when labels share a handle the first one wins, and "?"
  // comes back when no existing window matches.
  for (const auto& label : windows_) {
    if (handle_of(label) == handle) return label;
  }
  return "?";
}

Result<std::uint64_t> FakeHost::native_handle(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (windows_.find(label) == windows_.end())
    return Error{"window `" + std::string(label) + "` not found"};
  return handle_of(label);
}

// Shared by show, hide and the other window operations. A missing window gets success but no log
// line, so a test can tell skipped operations from performed ones.
Result<void> FakeHost::operate(std::string_view label, std::string line) {
  std::lock_guard lock(mutex_);
  if (!post_failure_.empty()) return Error{post_failure_};
  // As the real host: an operation for a window that is gone is skipped.
  if (windows_.find(label) != windows_.end()) log_.push_back(std::move(line));
  return {};
}

Result<void> FakeHost::show(std::string_view label) {
  return operate(label, "show " + std::string(label));
}
Result<void> FakeHost::hide(std::string_view label) {
  return operate(label, "hide " + std::string(label));
}
Result<void> FakeHost::minimise(std::string_view label) {
  return operate(label, "minimise " + std::string(label));
}
Result<void> FakeHost::unminimise(std::string_view label) {
  return operate(label, "unminimise " + std::string(label));
}
Result<void> FakeHost::focus(std::string_view label) {
  return operate(label, "focus " + std::string(label));
}
// Logs, for example, "position pc-panel 1464 932"; negative coordinates keep their minus sign
// through std::to_string.
Result<void> FakeHost::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return operate(
      label, "position " + std::string(label) + " " + std::to_string(x) + " " + std::to_string(y));
}
Result<void> FakeHost::set_size(std::string_view label, std::int32_t width, std::int32_t height) {
  return operate(label, "size " + std::string(label) + " " + std::to_string(width) + " " +
                            std::to_string(height));
}
Result<void> FakeHost::set_click_through(std::string_view label, bool through) {
  return operate(label, "click-through " + std::string(label) + (through ? " on" : " off"));
}

void FakeHost::set_monitor(Result<std::optional<MonitorArea>> answer) {
  std::lock_guard lock(mutex_);
  monitor_ = std::move(answer);
}

void FakeHost::fail_build(std::string label, std::string text) {
  std::lock_guard lock(mutex_);
  build_failures_.insert_or_assign(std::move(label), std::move(text));
}

void FakeHost::run_posts_at_once(bool at_once) {
  std::lock_guard lock(mutex_);
  posts_at_once_ = at_once;
}

void FakeHost::drop_posted() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock empties the queue at once, so anything posted afterwards stays
    // queued.
    dropped.swap(posted_);
  }
  // Destroyed here, outside the lock, unrun.
}

void FakeHost::note(std::string line) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(line));
}

std::vector<std::string> FakeHost::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<WindowSettings> FakeHost::built() const {
  std::lock_guard lock(mutex_);
  return built_;
}

void FakeHost::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void FakeHost::add_window(std::string label) {
  std::lock_guard lock(mutex_);
  windows_.insert(std::move(label));
}

void FakeHost::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
  // A window built again starts without a state, as a new page does.
  kept_states_.erase(label);
}

void FakeHost::set_scale(std::string label, double scale) {
  std::lock_guard lock(mutex_);
  // Stored as a Result so scale_factor can return either a value or, after fail_scale, an error
  // from the same map. Each call replaces the label's previous entry.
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

// Returns the texts in run order, including replays made by reload_page.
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
    // The queue is swapped out before running, so work posted by a running item waits for the next
    // call instead of running in this one. The count is of the items taken, for example 3 when
    // three were queued.
    work.swap(posted_);
  }
  for (auto& item : work) item();
  return static_cast<int>(work.size());
}

}  // namespace kavren::fake

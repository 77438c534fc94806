// A window host without windows: it keeps a set of labels that "exist",
// records every script and window operation in order, answers scale and
// monitor queries from what the test set, and keeps posted work until the
// test runs it (or runs it at once, when told to).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/host.h"
#include "platform/fake/fake_opener.h"

namespace kavren::fake {

struct ScriptRun {
  std::string label;
  std::string script;
  bool operator==(const ScriptRun&) const = default;
};

class FakeHost : public Host {
 public:
  bool has_window(std::string_view label) override;
  Result<void> run_script(std::string_view label, std::string script) override;
  Result<void> run_state_script(std::string_view label, std::string script) override;
  Result<double> scale_factor(std::string_view label) override;
  const Opener& opener() override { return opener_; }
  Result<void> post(std::function<void()> work) override;
  Result<std::optional<MonitorArea>> primary_monitor() override;
  Result<void> build_window(const WindowSettings& settings) override;
  Result<std::uint64_t> native_handle(std::string_view label) override;
  Result<void> show(std::string_view label) override;
  Result<void> hide(std::string_view label) override;
  Result<void> minimise(std::string_view label) override;
  Result<void> unminimise(std::string_view label) override;
  Result<void> focus(std::string_view label) override;
  Result<void> set_position(std::string_view label, std::int32_t x, std::int32_t y) override;
  Result<void> set_size(std::string_view label, std::int32_t width, std::int32_t height) override;
  Result<void> set_click_through(std::string_view label, bool through) override;

  // Test controls. Thread-safe.
  void add_window(std::string label);
  void remove_window(const std::string& label);
  // A window without a scale set answers 1.0; an error text makes it fail.
  void set_scale(std::string label, double scale);
  void fail_scale(std::string label, std::string text);
  // Posting fails with this text from now on.
  void fail_post(std::string text);
  // Calls made from inside run_script (before it records), e.g. to stop the
  // assistant exactly while a caption is shown.
  void on_script(std::function<void(const ScriptRun&)> hook);

  // The primary monitor's answer; 1920 x 1080 at (0, 0), scale 1, until set.
  void set_monitor(Result<std::optional<MonitorArea>> answer);
  // Building this label fails with the text from now on.
  void fail_build(std::string label, std::string text);
  // Posted work runs at once on the posting thread from now on.
  void run_posts_at_once(bool at_once);
  // Destroys the posted work that has not run, without running it.
  void drop_posted();
  // The handle native_handle gives the label, and the label of a handle.
  static std::uint64_t handle_of(std::string_view label);
  std::string label_of(std::uint64_t handle) const;
  // The script the label's page keeps as its state, if any.
  std::optional<std::string> kept_state(std::string_view label) const;
  // As the real host when the page's web process has ended: the page is
  // loaded anew ("reload LABEL") and its kept state script runs again.
  void reload_page(std::string_view label);
  // Adds a line to the log, for facilities that work beside the host.
  void note(std::string line);

  // Every operation on an existing window, every build and every script, in
  // order: "build pc-overlay", "show main", "position pc-panel 1464 932",
  // "size pc-overlay 1920 1080", "click-through pc-overlay on",
  // "script pc-overlay TEXT", "state pc-panel TEXT" (a script kept as the
  // page's state), "minimise main", ...
  std::vector<std::string> log() const;
  std::vector<WindowSettings> built() const;
  void clear_log();

  std::vector<ScriptRun> scripts() const;
  std::vector<std::string> scripts_in(std::string_view label) const;
  // Runs the posted work in order; returns how many ran.
  int run_posted();
  FakeOpener& fake_opener() { return opener_; }

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> windows_;
  std::map<std::string, Result<double>, std::less<>> scales_;
  std::vector<ScriptRun> scripts_;
  std::vector<std::function<void()>> posted_;
  Result<void> operate(std::string_view label, std::string line);
  Result<void> record_script(std::string_view label, std::string script, bool state);
  std::map<std::string, std::string, std::less<>> kept_states_;
  Result<std::optional<MonitorArea>> monitor_{
      std::optional<MonitorArea>{MonitorArea{0, 0, 1920, 1080, 1.0}}};
  std::map<std::string, std::string, std::less<>> build_failures_;
  std::vector<std::string> log_;
  std::vector<WindowSettings> built_;
  bool posts_at_once_ = false;
  std::string post_failure_;
  std::function<void(const ScriptRun&)> script_hook_;
  FakeOpener opener_;
};

}  // namespace kavren::fake

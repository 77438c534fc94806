// A window host without windows: it keeps a set of labels that "exist",
// records every script in order, answers scale queries from a table and keeps
// posted work until the test runs it.
#pragma once

#include <functional>
#include <map>
#include <mutex>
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
  void run_script(std::string_view label, std::string script) override;
  Result<double> scale_factor(std::string_view label) override;
  const Opener& opener() override { return opener_; }
  Result<void> post(std::function<void()> work) override;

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
  std::string post_failure_;
  std::function<void(const ScriptRun&)> script_hook_;
  FakeOpener opener_;
};

}  // namespace kavren::fake

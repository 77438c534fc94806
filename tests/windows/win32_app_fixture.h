// The Win32 host's test fixture: an App on a fake WebView2 with the real
// commands behind its bridge, and helpers to drive its message loop and
// bridge calls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "main/commands.h"
#include "main/dispatch.h"
#include "main/flags.h"
#include "main/main_window.h"
#include "platform/fake/fake_capture_exclusion.h"
#include "platform/fake/fake_opener.h"
#include "platform/windows/win32_app.h"
#include "platform/windows/win32_icon.h"
#include "platform/windows/win32_platform.h"
#include "platform/windows/zlib_stream.h"
#include "shell/built_in_assets.h"
#include "shell/origins.h"
#include "webview2_fake.h"
#include "win32_test_support.h"

namespace kavren::win32::testing_support {

inline const std::string LOCAL_PAGE = std::string(LOCAL_ORIGIN) + "/index.html";

// Dispatches the thread's messages until `done` holds; false after 10 s.
inline bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  return true;
}

// Dispatches every message already queued, without waiting for more.
inline void drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace kavren::win32::testing_support

namespace kavren::win32 {

// The App's opener: the fake one, after `before` (when set) has run, as the
// system's handler would run its own code first.
class HookedOpener final : public Opener {
 public:
  HookedOpener(const Opener& inner, const std::function<void()>& before)
      : inner_(inner), before_(before) {}
  Result<void> open(const std::string& target) const override {
    if (before_) before_();
    return inner_.open(target);
  }

 private:
  const Opener& inner_;
  const std::function<void()>& before_;
};

class Win32App : public testing::Test {
 protected:
  using json = nlohmann::json;
  using FakeWebView2 = testing_support::FakeWebView2;
  using ViewRecord = testing_support::ViewRecord;

  // A reload's wait as the App started it, held until the test ends it.
  struct HeldReload {
    std::string label;
    std::chrono::milliseconds delay;
    std::function<void()> due;
  };

  void SetUp() override {
    STOP.store(false);
    ACTIVE.store(false);
    AppOptions options;
    options.opener = &hooked_opener_;
    options.dispatch = [this](Call& call) { return dispatch_command(call, *commands_); };
    options.create_environment = web_.factory();
    options.show_missing_runtime = [this] { ++dialogs_; };
    options.profile = profile_.path().wstring();
    options.regions = &desktop_.regions;
    options.web_view_wait = web_view_wait_;
    options.clock = [this] { return clock_; };
    web_.advance_clock = [this](std::chrono::milliseconds by) { clock_ += by; };
    if (hold_reloads_) {
      options.reload_timer = [this](std::string_view label, std::chrono::milliseconds delay,
                                    std::function<void()> due) {
        held_.push_back(HeldReload{std::string(label), delay, std::move(due)});
      };
    }
    app_ = std::make_unique<App>(
        generated_context(std::make_unique<BuiltInAssetSet>(zlib::gzip_decode),
                          default_window_icon_images),
        std::move(options));
    const Facilities pc{desktop_.input,   desktop_.screen,   exclusion_,
                        desktop_.encoder, desktop_.decoder,  desktop_.environment,
                        desktop_.files,   desktop_.registry, desktop_.processes,
                        opener_,          desktop_.clock};
    commands_ = std::make_unique<Commands>(Commands{*app_, runtime_, make_work(pc)});
    commands_->sleep_blocking = [](std::uint64_t) {};
  }

  // The main window, built as the set-up hook builds it, with its first
  // page loaded.
  ViewRecord& build_main() {
    const auto built = app_->build_window(main_window_settings(app_->opener()));
    EXPECT_TRUE(built.ok()) << (built ? "" : built.error());
    ViewRecord* view = web_.view_of(app_->window_handle(MAIN_LABEL));
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(testing_support::pump_until([&] { return view->completed_loads > 0; }));
    return *view;
  }

  // This run's key, as the injected bridge script carries it.
  std::string key_of(const ViewRecord& view) const {
    std::smatch match;
    const std::regex mark("var key = \"([^\"]{20})\";");
    for (const auto& script : view.document_scripts) {
      if (std::regex_search(script, match, mark)) return match[1];
    }
    return {};
  }

  // Posts a bridge call from the view's top frame and waits for its answer.
  json call(ViewRecord& view, const std::string& command, const json& args = json::object(),
            const std::string& source = testing_support::LOCAL_PAGE) {
    return call_named(view, json(command).dump(), args, source);
  }

  // The same with the name as the bridge script sends it, JSON text.
  json call_named(ViewRecord& view, const std::string& name, const json& args = json::object(),
                  const std::string& source = testing_support::LOCAL_PAGE) {
    const std::size_t before = view.posted.size();
    const int id = ++next_id_;
    web_.post_from_top_frame(
        view, source,
        json{{"id", id}, {"key", key_of(view)}, {"command", name}, {"args", args.dump()}}.dump());
    if (!testing_support::pump_until([&] { return view.posted.size() > before; }))
      return "no answer";
    const json envelope = json::parse(view.posted.back());
    EXPECT_EQ(envelope["id"], id);
    return json::parse(envelope["reply"].get<std::string>());
  }

  // Set before SetUp: reloads wait in `held_` instead of on a timer; the
  // longest wait for WebView2.
  bool hold_reloads_ = false;
  std::chrono::milliseconds web_view_wait_ = WEB_VIEW_WAIT;
  // The App's clock, which the fake's stalls move on.
  std::chrono::steady_clock::time_point clock_{std::chrono::hours(1)};
  std::vector<HeldReload> held_;
  FakeWebView2 web_;  // outlives the windows, whose web views it holds
  fake::FakeOpener opener_;
  std::function<void()> while_opening_;
  HookedOpener hooked_opener_{opener_, while_opening_};
  fake::FakeCaptureExclusion exclusion_;
  DesktopPlatform desktop_;
  testing_support::ScratchFolder profile_;
  int dialogs_ = 0;
  int next_id_ = 0;
  std::unique_ptr<App> app_;
  Runtime runtime_;
  std::unique_ptr<Commands> commands_;
};

}  // namespace kavren::win32

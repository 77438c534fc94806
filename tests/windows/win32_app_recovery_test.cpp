// Pages whose web process failed, on the fake WebView2: the page is loaded
// anew at its address through the window's rule, its kept state runs first
// and every other script once, in posting order; quick failures in a row
// wait as the back-off rule says; a browser process that ended gives every
// window a new web view. Most tests hold the reloads' waits and end them
// themselves, so that no test waits for a back-off to pass.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/text.h"
#include "main/control_mode.h"
#include "main/sync_commands.h"
#include "win32_app_fixture.h"

namespace kavren::win32 {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::drain;
using testing_support::pump_until;
using testing_support::ViewRecord;

constexpr auto RENDERER_EXITED = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
constexpr auto RENDERER_UNRESPONSIVE = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
constexpr auto BROWSER_EXITED = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;

const std::string OVERLAY_PAGE = std::string(LOCAL_ORIGIN) + "/pc-overlay.html";
const std::string PANEL_PAGE = std::string(LOCAL_ORIGIN) + "/pc-panel.html";
const json DONE = {{"value", nullptr}};

std::string status_script(const std::string& text) {
  return "window.setStatus && setStatus(" + js_string(text) + ")";
}

class Win32AppRecovery : public Win32App {
 protected:
  Win32AppRecovery() { hold_reloads_ = true; }

  // A window on the control bar's page, not shown, whose rule lets
  // everything through and notes what it was asked about.
  ViewRecord& build_bar() {
    WindowSettings s = panel_settings();
    s.on_navigation = [this](const Url& target) {
      judged_.push_back(target.text);
      return true;
    };
    EXPECT_TRUE(app_->build_window(s).ok());
    return *web_.view_of(app_->window_handle(PANEL_LABEL));
  }

  std::vector<std::string> judged_;
};

TEST_F(Win32AppRecovery, TheAgentWindowsComeBackInTheirStateAheadOfWhatWasPostedMeanwhile) {
  ViewRecord& main_view = build_main();
  EXPECT_EQ(call(main_view, "pc_begin"), DONE);
  EXPECT_EQ(call(main_view, "pc_say", {{"text", "Fayllar"}}), DONE);
  ViewRecord& overlay = *web_.view_of(app_->window_handle(OVERLAY_LABEL));
  ViewRecord& panel = *web_.view_of(app_->window_handle(PANEL_LABEL));
  ASSERT_TRUE(
      pump_until([&] { return overlay.executed.size() == 1 && panel.executed.size() == 1; }));
  EXPECT_EQ(panel.executed, std::vector<std::string>{status_script("Fayllar")});

  // The overlay's renderer crashes and the bar's stops answering for good;
  // the runtime then shows an error page of its own, which is not the
  // overlay.
  web_.fail_process(overlay, RENDERER_EXITED);
  web_.stall(panel, STALL_RELOAD_AFTER + FakeWebView2::UNRESPONSIVE_EVERY);
  web_.show_error_page(overlay);
  ASSERT_EQ(held_.size(), 2u);
  EXPECT_EQ(held_[0].label, OVERLAY_LABEL);
  EXPECT_EQ(held_[1].label, PANEL_LABEL);
  EXPECT_EQ(held_[0].delay, 0ms);
  EXPECT_EQ(held_[1].delay, 0ms);

  // Meanwhile commands go on and the flags stay; what they send the pages
  // waits for the new ones.
  EXPECT_EQ(call(main_view, "pc_say", {{"text", "Qayta"}}), DONE);
  ASSERT_TRUE(app_->run_script(OVERLAY_LABEL, "caption()").ok());
  EXPECT_EQ(call(main_view, "pc_stopped"), json({{"value", false}}));
  drain();
  EXPECT_EQ(overlay.executed.size(), 1u);
  EXPECT_EQ(panel.executed.size(), 1u);
  EXPECT_EQ(overlay.navigations.size(), 1u);

  for (const auto& held : held_) held.due();
  ASSERT_TRUE(
      pump_until([&] { return overlay.executed.size() == 3 && panel.executed.size() == 3; }));
  EXPECT_EQ(overlay.navigations, (std::vector<std::string>{OVERLAY_PAGE, OVERLAY_PAGE}));
  EXPECT_EQ(panel.navigations, (std::vector<std::string>{PANEL_PAGE, PANEL_PAGE}));
  EXPECT_EQ(overlay.executed, (std::vector<std::string>{std::string(OVERLAY_START),
                                                        std::string(OVERLAY_START), "caption()"}));
  EXPECT_EQ(panel.executed,
            (std::vector<std::string>{status_script("Fayllar"), status_script("Fayllar"),
                                      status_script("Qayta")}));

  // The new bar's stop button reaches the commands, and its line shows.
  EXPECT_EQ(call(panel, "pc_stop", json::object(), PANEL_PAGE), DONE);
  EXPECT_EQ(call(main_view, "pc_stopped"), json({{"value", true}}));
  ASSERT_TRUE(pump_until([&] { return panel.executed.size() == 4; }));
  EXPECT_EQ(panel.executed.back(), STOPPING_SCRIPT);
  EXPECT_EQ(held_.size(), 2u);
}

TEST_F(Win32App, AMainWindowWhoseRendererEndedLoadsItsLastAddressAgainOnItsTimer) {
  ViewRecord& view = build_main();
  // The start page has become the service's application.
  const std::string app = "https://www." + std::string(SERVICE_DOMAIN) + "/app/";
  web_.navigate_top(view, app);
  ASSERT_EQ(view.completed_loads, 2);

  web_.fail_process(view, RENDERER_EXITED);
  ASSERT_TRUE(pump_until([&] { return view.completed_loads == 3; }));
  EXPECT_EQ(view.navigations, (std::vector<std::string>{testing_support::LOCAL_PAGE, app}));
  EXPECT_EQ(view.source, app);
  EXPECT_TRUE(opener_.opened().empty());
}

TEST_F(Win32AppRecovery, APageLostWhileLoadingRunsEachScriptOnceWhenItIsBack) {
  // Lost before its first page committed: that page is asked for again.
  ViewRecord& view = build_bar();
  web_.fail_process(view, RENDERER_EXITED);
  ASSERT_TRUE(app_->run_state_script(PANEL_LABEL, "state()").ok());
  ASSERT_TRUE(app_->run_script(PANEL_LABEL, "a()").ok());
  // The load that was under way ends in the dead page, and the runtime's
  // error page follows: neither is the page.
  drain();
  web_.show_error_page(view);
  EXPECT_EQ(view.completed_loads, 2);
  EXPECT_TRUE(view.executed.empty());
  ASSERT_EQ(held_.size(), 1u);
  held_[0].due();
  ASSERT_TRUE(pump_until([&] { return view.executed.size() == 2; }));
  EXPECT_EQ(view.executed, (std::vector<std::string>{"state()", "a()"}));
  EXPECT_EQ(view.navigations, (std::vector<std::string>{PANEL_PAGE, PANEL_PAGE}));
  // The reload went through the window's rule as any navigation does.
  EXPECT_EQ(judged_, (std::vector<std::string>{PANEL_PAGE, PANEL_PAGE}));

  // Lost again, and once more while the new page is still loading: what
  // waited stays, in order, and the state comes back once.
  web_.fail_process(view, RENDERER_EXITED);
  ASSERT_TRUE(app_->run_script(PANEL_LABEL, "b()").ok());
  drain();
  held_[1].due();
  web_.fail_process(view, RENDERER_EXITED);
  ASSERT_TRUE(app_->run_script(PANEL_LABEL, "c()").ok());
  drain();
  EXPECT_EQ(view.executed.size(), 2u);
  ASSERT_EQ(held_.size(), 3u);
  held_[2].due();
  ASSERT_TRUE(pump_until([&] { return view.executed.size() == 5; }));
  EXPECT_EQ(view.executed, (std::vector<std::string>{"state()", "a()", "state()", "b()", "c()"}));

  // Lost while its new page is under way, whose load then ends in failure
  // in the dead page: that end is not the page's load.
  view.hold_loads = true;
  web_.fail_process(view, RENDERER_EXITED);
  ASSERT_EQ(held_.size(), 4u);
  held_[3].due();
  ASSERT_TRUE(pump_until([&] { return view.load_under_way.has_value(); }));
  web_.fail_process(view, RENDERER_EXITED);
  web_.end_load(view, false);
  ASSERT_TRUE(app_->run_script(PANEL_LABEL, "d()").ok());
  drain();
  EXPECT_EQ(view.executed.size(), 5u);
  view.hold_loads = false;
  ASSERT_EQ(held_.size(), 5u);
  held_[4].due();
  ASSERT_TRUE(pump_until([&] { return view.executed.size() == 7; }));
  EXPECT_EQ(view.executed, (std::vector<std::string>{"state()", "a()", "state()", "b()", "c()",
                                                     "state()", "d()"}));
  drain();
  EXPECT_EQ(view.executed.size(), 7u);
}

TEST_F(Win32AppRecovery, OnlyTheTopPagesFailuresReloadItAndQuickOnesInARowWaitLongerEachTime) {
  ViewRecord& view = build_bar();
  ASSERT_TRUE(pump_until([&] { return view.completed_loads == 1; }));
  // Sub-frames' renderers and the helpers the runtime starts again itself
  // leave the top-level document as it is.
  for (const auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                          COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
                          COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED,
                          COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED}) {
    web_.fail_process(view, kind);
  }
  ASSERT_TRUE(app_->run_script(PANEL_LABEL, "a()").ok());
  ASSERT_TRUE(pump_until([&] { return view.executed.size() == 1; }));
  EXPECT_TRUE(held_.empty());
  EXPECT_EQ(view.navigations.size(), 1u);

  std::vector<std::chrono::milliseconds> waits;
  for (std::size_t i = 0; i < 6; ++i) {
    if (i % 2) {
      web_.stall(view, STALL_RELOAD_AFTER + FakeWebView2::UNRESPONSIVE_EVERY);
    } else {
      web_.fail_process(view, RENDERER_EXITED);
    }
    // A renderer that goes on not answering is reported again; the reload
    // that waits is not asked for twice.
    web_.fail_process(view, RENDERER_UNRESPONSIVE);
    ASSERT_EQ(held_.size(), i + 1);
    waits.push_back(held_.back().delay);
    drain();
    EXPECT_EQ(view.navigations.size(), i + 1) << "reloaded before its wait ended";
    held_.back().due();
    ASSERT_TRUE(pump_until([&] { return view.completed_loads == static_cast<int>(i) + 2; }));
  }
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 0ms, 0ms, 1000ms, 2000ms, 4000ms}));
  // A wait that is over does nothing when its timer goes off again.
  held_.front().due();
  drain();
  EXPECT_EQ(view.navigations.size(), 7u);
}

TEST_F(Win32AppRecovery, AStallThatEndsKeepsThePageAndOneThatGoesOnReloadsIt) {
  ViewRecord& view = build_bar();
  ASSERT_TRUE(pump_until([&] { return view.completed_loads == 1; }));
  // A busy machine stalls the page for a moment, now and then: each time
  // the reports stop before the limit, and the page keeps its state.
  const auto short_stall = STALL_RELOAD_AFTER - std::chrono::seconds(3);
  for (int i = 0; i < 3; ++i) {
    web_.stall(view, short_stall);
    clock_ += STALL_ENDED + std::chrono::seconds(1);
  }
  drain();
  EXPECT_TRUE(held_.empty());
  EXPECT_EQ(view.navigations.size(), 1u);

  // A renderer that goes on not answering: the page is loaded anew once the
  // reports have lasted the limit, and only once.
  web_.stall(view, STALL_RELOAD_AFTER + 2 * FakeWebView2::UNRESPONSIVE_EVERY);
  ASSERT_EQ(held_.size(), 1u);
  held_[0].due();
  ASSERT_TRUE(pump_until([&] { return view.completed_loads == 2; }));
  EXPECT_EQ(view.navigations, (std::vector<std::string>{PANEL_PAGE, PANEL_PAGE}));
  EXPECT_EQ(held_.size(), 1u);
}

TEST_F(Win32AppRecovery, AWindowGoneWhileItsReloadWaitsIsNotTouched) {
  ViewRecord& main_view = build_main();
  ViewRecord& bar = build_bar();
  ASSERT_TRUE(pump_until([&] { return bar.completed_loads == 1; }));
  web_.fail_process(bar, RENDERER_EXITED);
  ASSERT_EQ(held_.size(), 1u);
  DestroyWindow(app_->window_handle(PANEL_LABEL));
  EXPECT_FALSE(app_->has_window(PANEL_LABEL));
  held_[0].due();
  drain();
  EXPECT_EQ(bar.navigations.size(), 1u);
  EXPECT_TRUE(bar.closed);

  // The same for a window whose web view is being made anew: the work is
  // under way when the window goes.
  ViewRecord& again = build_bar();
  ASSERT_TRUE(pump_until([&] { return again.completed_loads == 1; }));
  const HWND window = app_->window_handle(PANEL_LABEL);
  const std::size_t views = web_.views.size();
  web_.fail_process(main_view, BROWSER_EXITED);
  ASSERT_EQ(held_.size(), 3u);
  ASSERT_EQ(held_[2].label, PANEL_LABEL);
  held_[2].due();
  DestroyWindow(window);
  drain();
  EXPECT_EQ(web_.views.size(), views);
  EXPECT_EQ(web_.profiles.size(), 1u);
}

TEST_F(Win32AppRecovery, ABrowserProcessThatEndedGivesEveryWindowANewWebView) {
  ViewRecord& old_main = build_main();
  EXPECT_EQ(call(old_main, "pc_begin"), DONE);
  EXPECT_EQ(call(old_main, "pc_say", {{"text", "Fayllar"}}), DONE);
  const HWND windows[] = {app_->window_handle(MAIN_LABEL), app_->window_handle(OVERLAY_LABEL),
                          app_->window_handle(PANEL_LABEL)};
  ViewRecord& old_overlay = *web_.view_of(windows[1]);
  ViewRecord& old_panel = *web_.view_of(windows[2]);
  ASSERT_TRUE(pump_until(
      [&] { return old_overlay.executed.size() == 1 && old_panel.executed.size() == 1; }));

  // The end of the browser process is reported to every web view of its
  // environment. A line said meanwhile waits.
  web_.fail_process(old_main, BROWSER_EXITED);
  ASSERT_EQ(held_.size(), 3u);
  for (const auto& held : held_) EXPECT_EQ(held.delay, 0ms) << held.label;
  ASSERT_TRUE(app_->run_state_script(PANEL_LABEL, status_script("Qayta")).ok());
  drain();

  // A browser that cannot be started yet is tried again under the back-off
  // rule; the missing-runtime dialog is for a start without a runtime only.
  web_.fail_with = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  for (std::size_t i = 0; i < 3; ++i) held_[i].due();
  ASSERT_TRUE(pump_until([&] { return held_.size() == 6; }));
  EXPECT_EQ(dialogs_, 0);
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(held_[i].delay, 0ms) << held_[i].label;
  for (HWND window : windows) EXPECT_EQ(web_.view_of(window)->environment, 1);

  web_.fail_with = S_OK;
  for (std::size_t i = 3; i < 6; ++i) held_[i].due();
  ViewRecord* made[3] = {};
  ASSERT_TRUE(pump_until([&] {
    for (std::size_t i = 0; i < 3; ++i) {
      made[i] = web_.view_of(windows[i]);
      if (made[i]->environment != 2 || made[i]->completed_loads == 0) return false;
    }
    return made[1]->executed.size() == 1 && made[2]->executed.size() == 2;
  }));
  EXPECT_EQ(app_->window_handle(MAIN_LABEL), windows[0]);
  for (ViewRecord* old : {&old_main, &old_overlay, &old_panel}) EXPECT_TRUE(old->closed);

  // Each new web view is made as the first was: the same scripts with this
  // run's key, settings, background, and the page the window showed.
  ViewRecord& new_main = *made[0];
  EXPECT_EQ(new_main.document_scripts, old_main.document_scripts);
  EXPECT_EQ(key_of(new_main), key_of(old_main));
  EXPECT_EQ(new_main.settings.dev_tools, std::optional<BOOL>(FALSE));
  EXPECT_EQ(new_main.navigations, std::vector<std::string>{testing_support::LOCAL_PAGE});
  EXPECT_EQ(made[1]->navigations, std::vector<std::string>{OVERLAY_PAGE});
  ASSERT_TRUE(made[1]->background.has_value());
  EXPECT_EQ(made[1]->background->A, 255);
  EXPECT_EQ(made[1]->executed, std::vector<std::string>{std::string(OVERLAY_START)});
  EXPECT_EQ(made[2]->executed,
            (std::vector<std::string>{status_script("Fayllar"), status_script("Qayta")}));

  // The new main page's bridge answers, with control mode's flags as they
  // were; what still comes from the web view it replaced reaches nothing.
  EXPECT_EQ(call(new_main, "pc_stopped"), json({{"value", false}}));
  const std::size_t answers = new_main.posted.size();
  web_.post_from_top_frame(
      old_main, testing_support::LOCAL_PAGE,
      json{{"id", 1}, {"key", key_of(old_main)}, {"command", R"("pc_stopped")"}, {"args", "{}"}}
          .dump());
  drain();
  EXPECT_EQ(new_main.posted.size(), answers);
  EXPECT_EQ(held_.size(), 6u);
}

}  // namespace
}  // namespace kavren::win32

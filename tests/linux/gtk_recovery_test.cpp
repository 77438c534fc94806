// Pages whose web process ends, against real web views: the page is loaded
// anew, its kept state runs first, and every other script runs once, in the
// order it was posted. The web process is ended through WebKit's own call,
// which reports the end as a crash does.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "codec/asset_store.h"
#include "platform/linux/gtk_app.h"

namespace kavren::gtk {
namespace {

class NoOpener final : public Opener {
 public:
  Result<void> open(const std::string&) const override { return {}; }
};

// Each script adds its step to the page's list and shows the list as the
// page's title, so that the test reads what ran in the page now, in order.
std::string step(const char* name) {
  return std::string("window.seen = (window.seen || []).concat(\"") + name +
         "\"); document.title = seen.join(\" \")";
}

class GtkRecoveryTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    ASSERT_NE(mkdtemp(profile_), nullptr);
    g_setenv("XDG_DATA_HOME", profile_, TRUE);
    AppOptions options;
    options.opener = &opener_;
    app_ = std::make_unique<App>(
        generated_context(std::make_unique<BuiltInAssetSet>(brotli_decode)), std::move(options));
  }
  void TearDown() override {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }

  WebKitWebView* build(const std::string& label) {
    WindowSettings s;
    s.label = label;
    s.page = "pc-panel.html";
    s.title = label;
    s.visible = false;
    s.focused = false;
    if (!app_->build_window(s)) return nullptr;
    return app_->web_view(label);
  }

  static std::string title(WebKitWebView* view) {
    const char* text = webkit_web_view_get_title(view);
    return text ? text : "";
  }

  // Runs the main loop until the check holds; the limit is for a busy machine.
  static bool settle(const std::function<bool()>& check) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      while (gtk_events_pending()) gtk_main_iteration();
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
  }

  // Calls `then` from the web view's next report that its process ended,
  // after the program has taken note of it and before the page is loaded anew.
  static void on_next_end(WebKitWebView* view, std::function<void()> then) {
    auto* call = new std::function<void()>(std::move(then));
    g_signal_connect_data(
        view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
          auto& once = *static_cast<std::function<void()>*>(data);
          if (auto now = std::exchange(once, nullptr)) now();
        }),
        call, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags{});
  }

  NoOpener opener_;
  char profile_[64] = "/tmp/kavren-recovery-test-XXXXXX";
  std::unique_ptr<App> app_;
};

TEST_F(GtkRecoveryTest, ALoadedPageComesBackWithItsStateBeforeTheScriptsPostedMeanwhile) {
  WebKitWebView* view = build("bar");
  ASSERT_NE(view, nullptr);
  (void)app_->run_state_script("bar", step("old-state"));
  (void)app_->run_state_script("bar", step("state"));
  (void)app_->run_script("bar", step("a"));
  ASSERT_TRUE(settle([&] { return title(view) == "old-state state a"; })) << title(view);

  // Posted while the process is gone: they wait for the new page, behind the
  // state it had, and a new state replaces the kept one from then on.
  on_next_end(view, [&] {
    (void)app_->run_script("bar", step("b"));
    (void)app_->run_state_script("bar", step("new-state"));
    (void)app_->run_script("bar", step("c"));
  });
  webkit_web_view_terminate_web_process(view);
  ASSERT_TRUE(settle([&] { return title(view) == "state b new-state c"; })) << title(view);

  // Once the new page is there, scripts run at once again; a second end
  // brings back the newer state alone.
  (void)app_->run_script("bar", step("d"));
  ASSERT_TRUE(settle([&] { return title(view) == "state b new-state c d"; })) << title(view);
  webkit_web_view_terminate_web_process(view);
  ASSERT_TRUE(settle([&] { return title(view) == "new-state"; })) << title(view);
}

TEST_F(GtkRecoveryTest, APageEndedBeforeItsFirstLoadRunsEachWaitingScriptOnce) {
  WebKitWebView* view = build("early");
  ASSERT_NE(view, nullptr);
  (void)app_->run_state_script("early", step("state"));
  (void)app_->run_script("early", step("a"));
  // Ended as its first page commits: the scripts have not run anywhere yet.
  bool ended = false;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                     auto* done = static_cast<bool*>(data);
                     if (event != WEBKIT_LOAD_COMMITTED || *done) return;
                     *done = true;
                     webkit_web_view_terminate_web_process(v);
                   }),
                   &ended);
  ASSERT_TRUE(settle([&] { return ended && title(view) == "state a"; })) << title(view);
  EXPECT_STREQ(webkit_web_view_get_uri(view), "kavren://localhost/pc-panel.html");
}

}  // namespace
}  // namespace kavren::gtk

// The web-view framework on Win32 + WebView2: the application, its windows
// with web views, the main thread and the command bridge. It is the commands'
// window host and start-up's application.
//
// Threads: the thread that makes the App is the main thread, a COM STA
// thread; its message loop runs everything that touches a window or a web
// view, and work reaches it through a message-only window. Methods say "main
// thread", "posted" (any thread, returns at once, the work runs later on the
// main thread) or "waits" (any thread, blocks for the main thread's answer;
// runs at once on the main thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "main/bridge_entry.h"
#include "main/host.h"
#include "main/startup.h"
#include "pc/opener.h"
#include "platform/windows/win32_webview2.h"
#include "platform/windows/win32_window_regions.h"
#include "shell/context.h"
#include "shell/window_settings.h"

namespace kavren::win32 {

// The missing-runtime dialog's texts.
inline constexpr std::wstring_view RUNTIME_DIALOG_TITLE = L"Error";
inline constexpr std::wstring_view RUNTIME_DOWNLOAD_PAGE =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";
// The build error after the dialog, and the start of every other web-view
// failure's text.
inline constexpr std::string_view RUNTIME_ERROR = "runtime error: ";
inline constexpr std::string_view NO_RUNTIME =
    "Could not find the webview runtime, make sure it is installed";

// Chromium holds back the timers of a page it takes for hidden (chained ones
// to about one a second, harder after five minutes) and backgrounds a window
// it takes for covered; control mode minimises the main window, whose page
// is the assistant itself. The switches turn both off for the environment.
inline constexpr std::wstring_view BROWSER_ARGUMENTS =
    L"--disable-background-timer-throttling --disable-backgrounding-occluded-windows";

// WebView2 reports a renderer that stops answering again every few seconds
// while it lasts; a page is loaded anew only once the reports have gone on
// this long, and reports further apart than STALL_ENDED belong to stalls of
// their own.
inline constexpr std::chrono::seconds STALL_RELOAD_AFTER{15};
inline constexpr std::chrono::seconds STALL_ENDED{10};

// How long the host waits for WebView2 inside its own nested loop (an
// environment, a web view, its document scripts) before it gives up.
inline constexpr std::chrono::milliseconds WEB_VIEW_WAIT{30000};

struct AppOptions {
  const Opener* opener = nullptr;  // outlives the App
  // Receives every bridge call that passed the key and access checks and is
  // not one of the framework's own commands. Main thread.
  Dispatch dispatch;
  // Makes the web-view environment (once, for the first window). Main thread.
  EnvironmentFactory create_environment;
  // Shows the missing-runtime dialog and returns when the user has closed
  // it; the task dialog when empty. Main thread.
  std::function<void()> show_missing_runtime;
  // The web views' profile folder; the one under the user's local
  // application data when empty.
  std::wstring profile;
  // Starts the wait before the page of the labelled window, whose web
  // process ended, is loaded anew: `due` is to be called once `delay` has
  // passed, on the main thread, while the App lives; it does nothing once the
  // window is gone. A timer on the window when empty (the window's end ends
  // it); tests hand in their own to see each wait and end it when they
  // choose. Main thread.
  std::function<void(std::string_view label, std::chrono::milliseconds delay,
                     std::function<void()> due)>
      reload_timer;
  // Where the windows' regions are kept, which the platform's captures hide
  // the excluded windows by; outlives the App. The App's own when null.
  WindowRegions* regions = nullptr;
  // The longest wait for WebView2 in the host's nested loop.
  std::chrono::milliseconds web_view_wait = WEB_VIEW_WAIT;
  // The time by which a renderer's stall is judged; steady_clock's when
  // empty. Main thread.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

class App final : public Host, public Application {
 public:
  // Main thread. The process becomes per-monitor DPI aware and the thread a
  // COM STA thread here.
  App(AppContext context, AppOptions options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the message loop; the set-up hook runs first, inside it. Returns
  // when the last window has been destroyed (hidden windows count), or with
  // the hook's error text. Main thread.
  Result<void> run(std::function<Result<void>(Host& host)> setup) override;
  Host& host() override { return *this; }

  bool on_main_thread() const;

  // Runs work on the main thread and returns its value. Waits.
  template <class T>
  Result<T> call(std::function<Result<T>()> work) {
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto future = promise->get_future();
    // The promise is broken when the loop drops the work unrun.
    auto posted = post([promise, work = std::move(work)] { promise->set_value(work()); });
    if (!posted) return Error{posted.error()};
    try {
      return future.get();
    } catch (const std::future_error&) {
      return error("the main loop ended before the work ran");
    }
  }

  // The window host. Windows are addressed by label; a missing window is an
  // error for the waiting operations and ignored by the posted ones. A script
  // that reaches a web view still loading its first page runs when that load
  // finishes, in posting order; a window destroyed before then drops it.
  bool has_window(std::string_view label) override;                              // waits
  Result<void> run_script(std::string_view label, std::string script) override;  // posted
  Result<double> scale_factor(std::string_view label) override;                  // waits
  // Inside one of WebView2's events the opening is posted and its outcome
  // dropped (only the navigation rule opens there). Any thread.
  const Opener& opener() override;
  Result<void> post(std::function<void()> work) override;  // posted; fails once the loop ended
  Result<std::optional<MonitorArea>> primary_monitor() override;  // waits
  // Builds a window with its web view on a built-in page and (unless told
  // otherwise) shows it; waits in a nested message loop, at most
  // web_view_wait each time, until the web view exists and its document
  // scripts are ready. Main thread.
  Result<void> build_window(const WindowSettings& settings) override;
  Result<std::uint64_t> native_handle(std::string_view label) override;  // waits: the HWND
  Result<void> show(std::string_view label) override;                    // posted
  Result<void> hide(std::string_view label) override;                    // posted
  Result<void> minimise(std::string_view label) override;                // posted
  Result<void> unminimise(std::string_view label) override;              // posted
  Result<void> focus(std::string_view label) override;                   // posted
  Result<void> set_position(std::string_view label, std::int32_t x,
                            std::int32_t y) override;  // posted, physical
  Result<void> set_size(std::string_view label, std::int32_t width,
                        std::int32_t height) override;  // posted, physical
  Result<void> set_click_through(std::string_view label, bool through) override;  // posted
  // Runs the script as run_script does and keeps it as the page's state, to
  // run again in a page loaded anew after its web process ended
  // (win32_app_recovery.cpp). Posted.
  Result<void> run_state_script(std::string_view label, std::string script) override;

  const AppContext& context() const;

  // For tests: the window's HWND, null when there is none. Main thread.
  HWND window_handle(std::string_view label);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// <local application data>\identifier; empty when the known folder cannot
// be had. Any thread.
std::wstring profile_folder(std::string_view identifier);

// The task dialog that says the WebView2 runtime is missing, with the
// download page as a link that the opener opens. Waits for the user. Main
// thread.
void show_missing_runtime_dialog(const Opener& opener);

}  // namespace kavren::win32

// The web-view framework on GTK 3 + WebKitGTK 4.1: the application, its
// windows with web views, the main thread and the command bridge. It is the
// commands' window host and start-up's application.
//
// Threads: everything GTK or WebKit runs on the main thread (the one that
// made the App and runs it). Methods say "main thread", "posted" (any thread,
// returns at once, the work runs later on the main thread) or "waits" (any
// thread, blocks for the main thread's answer; runs at once on the main thread).
#pragma once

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
#include "shell/context.h"
#include "shell/window_settings.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace kavren::x11 {
class WindowShapes;
}

namespace kavren::gtk {

struct AppOptions {
  const Opener* opener = nullptr;  // outlives the App
  // Receives every bridge call that passed the key and access checks and is
  // not one of the framework's own commands. Main thread.
  Dispatch dispatch;
  // Called for every web view before it loads its first page. Main thread.
  std::function<void(std::string_view label, WebKitWebView* view)> on_web_view;
  // Sets the bounding shapes of transparent windows, which are cut to what
  // their pages draw while no compositor runs; they are never cut without
  // it. Outlives the App.
  x11::WindowShapes* window_shapes = nullptr;
};

class App final : public Host, public Application {
 public:
  // Main thread, after gtk_init. The profile folder is created here.
  App(AppContext context, AppOptions options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the main loop; the set-up hook runs first, inside it. Returns when
  // the last window has been destroyed (hidden windows count), or with the
  // hook's error text. Main thread.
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
  const Opener& opener() override;                                               // any thread
  Result<void> post(std::function<void()> work) override;  // posted; fails once the loop ended
  Result<std::optional<MonitorArea>> primary_monitor() override;  // waits
  // Builds and (unless told otherwise) shows a window with its web view on a
  // built-in page. Main thread.
  Result<void> build_window(const WindowSettings& settings) override;
  Result<std::uint64_t> native_handle(std::string_view label) override;  // waits: the X window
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

  // As run_script, and kept as the page's state: it runs again in a page
  // loaded anew after its web process ended (gtk_recovery.cpp).
  Result<void> run_state_script(std::string_view label, std::string script) override;  // posted

  const AppContext& context() const;

  // For the test runner: the raw WebKit objects. Main thread.
  WebKitWebView* web_view(std::string_view label);
  WebKitWebContext* web_context();
  WebKitWebsiteDataManager* data_manager();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The web views' profile folder: $XDG_DATA_HOME / identifier, where an empty or
// relative XDG_DATA_HOME counts as unset and ~/.local/share stands in.
std::string profile_folder(std::string_view identifier);

}  // namespace kavren::gtk

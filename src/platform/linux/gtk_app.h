// The web-view framework on GTK 3 + WebKitGTK 4.1: the application, its
// windows with web views, the main thread, the command bridge.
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
#include "main/call.h"
#include "pc/opener.h"
#include "shell/context.h"
#include "shell/window_settings.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace kavren::gtk {

// A monitor in physical pixels.
struct Monitor {
  int x = 0, y = 0, width = 0, height = 0;
  int work_x = 0, work_y = 0, work_width = 0, work_height = 0;
  double scale = 1.0;
};

// Receives every bridge call that passed the key and access checks and is not
// one of the framework's own commands. Main thread.
using CommandHandler = std::function<void(Call call)>;

struct AppOptions {
  const Opener* opener = nullptr;  // outlives the App
  CommandHandler handler;
  // Called for every web view before it loads its first page. Main thread.
  std::function<void(std::string_view label, WebKitWebView* view)> on_web_view;
};

class App {
 public:
  // Main thread, after gtk_init. The profile folder is created here.
  App(AppContext context, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the main loop; the set-up hook runs first, inside it. Returns when
  // the last window has been destroyed (hidden windows count), or with the
  // hook's error text. Main thread.
  Result<void> run(std::function<Result<void>(App&)> setup);

  // Builds and (unless told otherwise) shows a window with its web view on a
  // built-in page. Main thread.
  Result<void> build_window(const WindowSettings& settings);

  bool on_main_thread() const;
  // Posted; an error only when the main loop has ended.
  Result<void> post(std::function<void()> work);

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

  // Window operations, addressed by label; a missing window is an error for
  // the waiting ones and ignored by the posted ones. A script that reaches a
  // web view still loading its first page runs when that load finishes, in
  // posting order; a window destroyed before then drops it.
  bool has_window(std::string_view label);                               // waits
  Result<void> show(std::string_view label);                             // posted
  Result<void> hide(std::string_view label);                             // posted
  Result<void> minimise(std::string_view label);                         // posted
  Result<void> unminimise(std::string_view label);                       // posted
  Result<void> focus(std::string_view label);                            // posted
  Result<void> set_position(std::string_view label, int x, int y);       // posted, physical
  Result<void> set_size(std::string_view label, int width, int height);  // posted, physical
  Result<void> set_click_through(std::string_view label, bool through);  // posted
  Result<void> run_script(std::string_view label, std::string script);   // posted
  Result<std::uint64_t> native_handle(std::string_view label);           // waits: the X window
  Result<double> scale_factor(std::string_view label);                   // waits

  // The monitor holding the screen point (0, 0); none when there is none.
  Result<std::optional<Monitor>> primary_monitor();  // waits

  const AppContext& context() const;
  const Opener& opener() const;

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

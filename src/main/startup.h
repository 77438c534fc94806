// The program's start-up, the same on every platform: the built-in context on
// a thread of its own, the application, the commands and the main window, in
// this order, each with its failure text. The platform supplies facilities.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "main/bridge_entry.h"
#include "main/host.h"
#include "main/work.h"
#include "shell/context.h"

namespace kavren {

inline constexpr std::size_t CONTEXT_STACK_BYTES = 8 * 1024 * 1024;
inline constexpr std::string_view CONTEXT_THREAD_NAME = "gen-context";

inline constexpr std::string_view NO_CONTEXT_THREAD = "unable to create thread with 8MiB stack";
inline constexpr std::string_view STARTUP_FAILED = "Kavren AI ishga tushmadi";
inline constexpr std::string_view SETUP_FAILED =
    "Failed to setup app: error encountered during setup hook: ";

// A platform's running application: its event loop, windows and web views.
struct Application {
  virtual ~Application() = default;
  // The commands' window host. Lives as long as the application.
  virtual Host& host() = 0;
  // Runs the event loop; `setup` runs first, inside it. Returns when the last
  // window is gone (hidden windows count), or with the hook's error text.
  // Main thread.
  virtual Result<void> run(std::function<Result<void>(Host& host)> setup) = 0;
};

struct StartupPlatform {
  virtual ~StartupPlatform() = default;
  // Runs `work` on a new thread with its own name and stack size, and waits
  // for its end. The error is the system's, in its diagnostic form. Main thread.
  virtual Result<void> run_on_thread(std::string_view name, std::size_t stack_bytes,
                                     std::function<void()> work) = 0;
  // The four built-in files as this build stores them.
  virtual std::unique_ptr<const AssetSource> built_in_assets() = 0;
  // The default window icon's pictures as this build carries them. Runs on
  // the start-up thread, while the context is built.
  virtual std::vector<WindowIconImage> default_window_icon() = 0;
  // The application around the context, its pages' bridge messages going to
  // `dispatch`. The error is the framework's, in its diagnostic form. Main
  // thread.
  virtual Result<std::unique_ptr<Application>> make_application(AppContext context,
                                                                Dispatch dispatch) = 0;
  // The desktop's facilities; they live as long as the platform.
  virtual Facilities facilities() = 0;
  // Writes the text and a line break to the standard error stream and ends
  // the process at once, unwinding nothing.
  [[noreturn]] virtual void fail(const std::string& text) = 0;
};

// Builds the built-in context on a thread with an 8 MiB stack; ends the
// process with the thread failure's text when the thread cannot be made.
AppContext make_context(StartupPlatform& platform);

// Runs the program until its last window is gone and returns the exit status;
// every start-up failure ends the process through `platform.fail`.
int run_program(StartupPlatform& platform);

}  // namespace kavren

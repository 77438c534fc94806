// The program's start-up: the built-in context on its own thread, the
// application, the command dispatcher and the main window.
#pragma once

#include <functional>
#include <string_view>

#include "pc/processes.h"
#include "platform/linux/gtk_app.h"

namespace kavren::gtk {

struct ProgramOptions {
  // The desktop's default handler when null.
  const Opener* opener = nullptr;
  // Detached posix_spawn when null.
  const Processes* processes = nullptr;
  // Main thread, after the application is made and before the main window.
  std::function<void(App& app)> configure;
  std::function<void(App& app, std::string_view label, WebKitWebView* view)> on_web_view;
};

// Runs the program until its last window is gone and returns the exit status.
// A start-up failure writes its text to standard error and ends the process.
int run_program(ProgramOptions options);

}  // namespace kavren::gtk

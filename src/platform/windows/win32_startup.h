// The program's start-up on Windows: the built-in context on its own thread,
// the application on WebView2, the command dispatcher and the main window.
#pragma once

#include <memory>

#include "main/startup.h"

namespace kavren::win32 {

// Start-up's facilities on Win32 and WebView2: the context thread, the gzip
// asset store, the application with WebView2's loader from the program's
// folder, the desktop's facilities. Main thread.
std::unique_ptr<StartupPlatform> make_startup_platform();

// Runs the program until its last window is gone and returns the exit status.
// A start-up failure writes its text to standard error and ends the process.
int run_program();

}  // namespace kavren::win32

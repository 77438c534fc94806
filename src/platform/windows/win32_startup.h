// The program's start-up on Windows: the built-in context on its own thread,
// the application on WebView2, the command dispatcher and the main window.
#pragma once

namespace kavren::win32 {

// Runs the program until its last window is gone and returns the exit status.
// A start-up failure writes its text to standard error and ends the process.
int run_program();

}  // namespace kavren::win32

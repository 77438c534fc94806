// The window host: the one way commands reach windows, page scripts, the
// scale query, the opener and the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "pc/opener.h"

namespace kavren {

// Window labels, looked up at each use: the overlay and the control bar exist
// only once control mode has been switched on at least once.
inline constexpr std::string_view MAIN_LABEL = "main";
inline constexpr std::string_view OVERLAY_LABEL = "pc-overlay";
inline constexpr std::string_view PANEL_LABEL = "pc-panel";

// Implemented by the web-view shell; a recording fake serves the tests.
// Every method may be called from any thread unless it says otherwise.
struct Host {
  virtual ~Host() = default;

  // Whether a window with this label exists at this moment. Any thread.
  virtual bool has_window(std::string_view label) = 0;

  // Posts the script to the window's web view and returns at once: nothing
  // waits for it to run, and a missing window or a failed script is dropped.
  // Any thread; posted.
  virtual void run_script(std::string_view label, std::string script) = 0;

  // The window's scale factor: its monitor's dots per inch divided by 96.
  // Waits for the main thread's answer (runs at once on the main thread).
  // An error when the window is gone or the query fails.
  virtual Result<double> scale_factor(std::string_view label) = 0;

  // The system's default handler for links and paths. Any thread.
  virtual const Opener& opener() = 0;

  // Runs the work on the main thread later, in posting order. An error only
  // when it cannot be posted; the work is then dropped unrun. Any thread.
  virtual Result<void> post(std::function<void()> work) = 0;

  // Window operations of control mode (show, hide, minimise, unminimise,
  // focus, position and size, click-through, exclusion from capture) are
  // added here by the control-mode work, each posted and not waited for.
};

}  // namespace kavren

// The window host: the one way commands reach windows, page scripts, the
// scale query, the opener and the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "pc/opener.h"
#include "shell/window_settings.h"

namespace kavren {

// Window labels, looked up at each use: the overlay and the control bar exist
// only once control mode has been switched on at least once.
inline constexpr std::string_view MAIN_LABEL = "main";
inline constexpr std::string_view OVERLAY_LABEL = "pc-overlay";
inline constexpr std::string_view PANEL_LABEL = "pc-panel";

// The whole rectangle of a monitor in physical pixels (the task bar
// included), and its scale factor: physical pixels per logical pixel.
struct MonitorArea {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  double scale = 1.0;
  bool operator==(const MonitorArea&) const = default;
};

// Implemented by the web-view shell; a recording fake serves the tests.
// Every method may be called from any thread unless it says otherwise.
struct Host {
  virtual ~Host() = default;

  // Whether a window with this label exists at this moment. Any thread.
  virtual bool has_window(std::string_view label) = 0;

  // Posts the script to the window's web view and returns at once: nothing
  // waits for it to run, and a missing window or a failed script is dropped.
  // A window whose first page has not loaded yet runs it once it has, in
  // posting order. An error only when it cannot be posted. Any thread; posted.
  virtual Result<void> run_script(std::string_view label, std::string script) = 0;

  // As run_script, and the script is also kept as the state the page was
  // given, in place of the one kept before: when the page is loaded anew
  // because its web process ended, the kept script runs in it again once it
  // has loaded, ahead of the scripts posted meanwhile. Any thread; posted.
  virtual Result<void> run_state_script(std::string_view label, std::string script) = 0;

  // The window's scale factor: its monitor's dots per inch divided by 96.
  // Waits for the main thread's answer (runs at once on the main thread).
  // An error when the window is gone or the query fails.
  virtual Result<double> scale_factor(std::string_view label) = 0;

  // The system's default handler for links and paths. Any thread.
  virtual const Opener& opener() = 0;

  // Runs the work on the main thread later, in posting order. An error only
  // when it cannot be posted; the work is then dropped unrun. Any thread.
  virtual Result<void> post(std::function<void()> work) = 0;

  // The monitor holding the screen point (0, 0); none when there is none.
  // Waits for the main thread's answer (runs at once on the main thread).
  virtual Result<std::optional<MonitorArea>> primary_monitor() = 0;

  // Builds a window with its web view on a built-in page. Main thread only;
  // an error when the label is taken or the window system refuses.
  virtual Result<void> build_window(const WindowSettings& settings) = 0;

  // The window's native handle (the X window, the HWND). Waits for the main
  // thread's answer (runs at once on the main thread).
  virtual Result<std::uint64_t> native_handle(std::string_view label) = 0;

  // Window operations of control mode. Each is posted and not waited for; a
  // window that is gone by then is skipped. An error only when the operation
  // cannot be posted. Any thread; posted.
  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> hide(std::string_view label) = 0;
  virtual Result<void> minimise(std::string_view label) = 0;
  virtual Result<void> unminimise(std::string_view label) = 0;
  virtual Result<void> focus(std::string_view label) = 0;
  // The outer top-left corner, physical pixels of the desktop.
  virtual Result<void> set_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
  // The inner size, physical pixels.
  virtual Result<void> set_size(std::string_view label, std::int32_t width,
                                std::int32_t height) = 0;
  // Lets every pointer event through to whatever lies beneath.
  virtual Result<void> set_click_through(std::string_view label, bool through) = 0;
};

}  // namespace kavren

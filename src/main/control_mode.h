// Control mode's windows: the overlay over the whole primary monitor and the
// control bar at its bottom right, created once on the main thread and then
// only re-placed, shown and hidden; and the main window minimised meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "main/host.h"
#include "main/reply_channel.h"
#include "main/work.h"
#include "pc/capture_exclusion.h"
#include "shell/window_settings.h"

namespace kavren {

// The control bar, logical pixels.
inline constexpr std::int32_t PANEL_WIDTH = 440;
inline constexpr std::int32_t PANEL_HEIGHT = 76;
inline constexpr std::int32_t PANEL_MARGIN_RIGHT = 16;
inline constexpr std::int32_t PANEL_MARGIN_BOTTOM = 72;

// How long pc_begin waits for the windows to be prepared.
inline constexpr std::chrono::milliseconds AGENT_WINDOWS_TIMEOUT{10000};

inline constexpr std::string_view OVERLAY_PAGE = "pc-overlay.html";
inline constexpr std::string_view OVERLAY_TITLE = "Kavren AI";
inline constexpr std::string_view PANEL_PAGE = "pc-panel.html";
inline constexpr std::string_view PANEL_TITLE = "Kavren AI — boshqaruv";

inline constexpr std::string_view OVERLAY_START = "window.aiStart && aiStart()";
inline constexpr std::string_view OVERLAY_STOP = "window.aiStop && aiStop()";

// What both agent windows are built with: frameless, shadowless, fixed
// size, above everything, out of the task bar, transparent, and created
// hidden and unfocused so that they never take the user's focus.
extern const WindowSettings AGENT_WINDOW_FLAGS;

WindowSettings overlay_settings();
WindowSettings panel_settings();

struct Point {
  std::int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// n logical pixels at the scale, in physical pixels: truncated toward zero,
// clamped to the signed 32-bit range, NaN as 0.
std::int32_t scaled_length(std::int32_t n, double scale);

// The control bar's physical top-left corner on the monitor. The sums wrap
// as signed 32-bit values do.
Point panel_position(const MonitorArea& monitor);

// Gets the window's native handle and excludes it; nothing when the handle
// cannot be had, and the exclusion's own outcome is ignored.
void exclude_from_capture(Host& host, const CaptureExclusion& exclusion, std::string_view label);

// Places the overlay over the whole primary monitor and the control bar in
// its bottom-right corner, each when it exists: again whenever the screen's
// resolution or scale changes. The monitor query's error, or "Monitor
// topilmadi". Main thread.
Result<void> place_agent_windows(Host& host);

// Creates the overlay and the control bar when missing and places both.
// Sends exactly one reply: success, or the monitor query's, "Monitor
// topilmadi" or a window build's error text. Main thread.
void prepare_agent_windows(Host& host, const CaptureExclusion& exclusion, const ReplySender& reply);

// pc_begin's work after the flags: prepares the windows on the main thread,
// waiting at most `limit` for them, then excludes and minimises the main
// window and shows the overlay and the control bar. Worker thread; blocks.
Result<void> begin_control_mode(Host& host, const CaptureExclusion& exclusion,
                                std::chrono::milliseconds limit = AGENT_WINDOWS_TIMEOUT);

// pc_end's work after the flags: stops and hides the agent windows, brings
// the main window back. Never fails. Any thread.
void end_control_mode(Host& host);

// Fills the begin and end slots; the host and the exclusion outlive them.
void fill_control_mode_work(Work& work, const CaptureExclusion& exclusion);

}  // namespace kavren

// Minimising, restoring and focusing a window, whatever the window manager.
#pragma once

namespace kavren::gtk {

struct WindowRecord;

// How long the window manager has to iconify a window before it counts as
// refusing (tiling managers have no icons).
inline constexpr unsigned ICONIFY_WAIT_MS = 200;

// Iconifies the window; one the window manager leaves shown is withdrawn
// instead, so that it is out of sight all the same. Main thread.
void minimise_window(WindowRecord& record);

// Undoes minimise_window: deiconifies the window, or shows again the one it
// withdrew. Main thread.
void unminimise_window(WindowRecord& record);

// Shows and raises the window and gives it the keyboard focus, asking with
// the X server's time of now: focus-stealing prevention turns down a request
// older than the user's last click elsewhere. Main thread.
void activate_window(WindowRecord& record);

}  // namespace kavren::gtk

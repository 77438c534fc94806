// Waiting for the other clients of the X server. A client translates a key
// with the key map it reads when the key comes to its turn, not when the key
// was sent; a client that takes part in the _NET_WM_PING protocol handles its
// events in order, so its answer to a ping says it has handled every key
// sent before. And the window manager, busy with its own key tables after a
// map change, holds back button presses until it is done.
#pragma once

#include <chrono>

struct _XDisplay;

namespace kavren::x11 {

// Longest wait for a receiver's answer after a map change.
inline constexpr unsigned RECEIVER_SETTLE_MS = 2000;
// Longest wait for the window manager.
inline constexpr unsigned WINDOW_MANAGER_LIMIT_MS = 3000;

// The window to ping for the client with the keyboard focus: the first
// window from the focus up to the root that takes part in _NET_WM_PING, 0
// when none does.
unsigned long ping_window(_XDisplay* display);

// Pings the window; whether it answered before `deadline`. The connection
// must be one that asks for no other events: they are dropped.
bool answers_ping(_XDisplay* display, unsigned long window,
                  std::chrono::steady_clock::time_point deadline);

bool window_exists(_XDisplay* display, unsigned long window);

// Whether the window manager lists `hint` (an atom) in the root's
// _NET_SUPPORTED.
bool manager_announces(_XDisplay* display, unsigned long hint);

// After a map change, before keys go through it: returns once `window` (0:
// at once) has answered a ping. A client may read keys on one connection and
// translate them with the map of another (Chromium hands keys to GTK's input
// method, which has a connection of its own); the round trip gives it time
// to take the change on both before the keys come.
void settle_receiver(_XDisplay* display, unsigned long window);

// Returns once the window manager has handled everything sent to it before
// the call (it answers a frame-extents request only when it comes to it);
// at once when no window manager with that request runs.
void wait_for_window_manager(_XDisplay* display);

}  // namespace kavren::x11

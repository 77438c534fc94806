// Waiting for the other clients of the X server. A client translates a key
// with the key map it reads when the key comes to its turn, not when the key
// was sent, so a map change must wait until the receiver has handled every
// key sent through the codes that change; and the window manager, busy with
// its own key tables after a map change, holds back button presses until it
// is done.
#pragma once

#include <cstddef>

struct _XDisplay;

namespace kavren::x11 {

// Longest wait for a receiver that takes part in the ping protocol but is
// slow to answer (a hung one never does): a base and a share per key event,
// far beyond a GTK entry that lays out a long line again for every key.
inline constexpr unsigned RECEIVER_ANSWER_BASE_MS = 2000;
inline constexpr unsigned RECEIVER_ANSWER_MS_PER_KEY_EVENT = 5;
// A receiver without the ping protocol gets a pause instead: a base, and a
// share per key event sent since the last wait, measured against xterm
// (about 50 key events per millisecond) with a wide margin. When its process
// runs on this machine and is still running after the pause, the wait goes
// on while it runs, up to the limit.
inline constexpr unsigned RECEIVER_SETTLE_MS = 50;
inline constexpr double RECEIVER_MS_PER_KEY_EVENT = 0.1;
inline constexpr unsigned RECEIVER_BUSY_LIMIT_MS = 2000;
// Longest wait for the window manager.
inline constexpr unsigned WINDOW_MANAGER_LIMIT_MS = 3000;

// Returns once the client with the keyboard focus has handled the events sent
// to it before the call, `key_events` of them since the last wait: a
// _NET_WM_PING round trip with its top-level window when that window takes
// part in the protocol, otherwise the pause above.
void wait_for_receiver(_XDisplay* display, std::size_t key_events);

// Whether the window manager lists `hint` (an atom) in the root's
// _NET_SUPPORTED.
bool manager_announces(_XDisplay* display, unsigned long hint);

// After a map change, before keys go through it: returns once the client
// with the focus has answered a ping, at once when it takes no part. A
// client may read keys on one connection and translate them with the map of
// another (Chromium hands keys to GTK's input method, which has a
// connection of its own); the round trip gives it time to take the change
// on both before the keys come.
void settle_receiver(_XDisplay* display);

// Returns once the window manager has handled everything sent to it before
// the call (it answers a frame-extents request only when it comes to it);
// at once when no window manager with that request runs.
void wait_for_window_manager(_XDisplay* display);

}  // namespace kavren::x11

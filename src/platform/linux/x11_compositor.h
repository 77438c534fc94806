// Whether a compositing manager runs: only then can the screen show a
// window's transparent pixels as transparent.
#pragma once

struct _XDisplay;

namespace kavren::x11 {

// True while a client owns the default screen's _NET_WM_CM_S<n> selection.
// Any thread, on a connection that thread holds.
bool compositing_manager_running(_XDisplay* display);

}  // namespace kavren::x11

// Windows that the program places, stacks and focuses itself, out of the
// window manager's hands.
#pragma once

namespace kavren::gtk {

struct WindowRecord;

// Whether a window is built this way: one without decorations that stands
// above all others. A window manager would frame it (and a frame catches the
// clicks that a click-through window lets through), place it by rules of its
// own (its frame's offsets, its tiles), stack it under the other such
// windows, and hand it the focus when the window that had it goes away.
bool kept_unmanaged(bool decorations, bool always_on_top);

// Makes the built, unshown window override-redirect: it lies where the
// program puts it, above the windows the manager stacks, in the order it is
// shown, and never gets the focus from the window manager. A click on it
// gives it the keyboard, as a click on any window does. Main thread.
void keep_unmanaged(WindowRecord& record);

// Gives the keyboard back to the window that had it before a click gave it
// to this one, if this one still holds it; before the window is hidden. A
// window manager that saw it take the keys hands them on itself when it
// goes, and a program that takes them late on its word (WM_TAKE_FOCUS)
// takes them from a window focused meanwhile. Main thread.
void give_back_focus(WindowRecord& record);

}  // namespace kavren::gtk

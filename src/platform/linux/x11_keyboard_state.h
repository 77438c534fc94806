// The part of the keyboard's state that would change typed text: modifier
// keys held down, locked modifiers (Caps Lock, Num Lock, ...), latched
// modifiers and groups. Typing takes it away for its duration and then puts
// back exactly what was there.
#pragma once

#include <vector>

#include "core/result.h"

struct _XDisplay;

namespace kavren::x11 {

struct SavedKeyboardState {
  std::vector<unsigned> held;  // modifier keys released, to be pressed again
  unsigned locked_mods = 0;
  unsigned latched_mods = 0;
  int locked_group = 0;
  int latched_group = 0;
};

// Releases the modifier keys held down (except `keep`, the keys the caller
// holds on purpose), unlocks the modifiers and clears the latches; the
// locked group stays. Fails, with everything put back, when a modifier key
// stays down (held on a device the input facility cannot release).
Result<SavedKeyboardState> clear_keyboard_state(_XDisplay* display,
                                                const std::vector<unsigned>& keep);

// Locks and latches what was locked and latched, and presses the released
// keys again.
void restore_keyboard_state(_XDisplay* display, const SavedKeyboardState& saved);

}  // namespace kavren::x11

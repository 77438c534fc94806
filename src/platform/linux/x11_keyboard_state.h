// The part of the keyboard's state that would change typed text: modifier
// keys held down, locked modifiers (Caps Lock, Num Lock, ...), latched
// modifiers and groups. Typing takes it away for its duration and then puts
// it back, but for what others changed meanwhile: a held key let go stays
// up, a lock toggled stays toggled.
#pragma once

#include <optional>
#include <vector>

#include "core/result.h"
#include "platform/linux/x11_held_keys.h"

struct _XDisplay;

namespace kavren::x11 {

struct SavedKeyboardState {
  std::optional<HeldKeys> held;  // modifier keys released, while their holders hold them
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

// Locks what was locked, toggled by every lock that others toggled since the
// state was cleared; latches what was latched; presses again the released
// keys that their holders still hold.
void restore_keyboard_state(_XDisplay* display, SavedKeyboardState& saved);

}  // namespace kavren::x11

#include "platform/linux/x11_keyboard_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

#include "pc/input.h"

namespace kavren::x11 {
namespace {

// A lock key toggles on every press, so pressing it again afterwards would
// change the very state that is being kept.
bool is_lock_key(Display* display, unsigned code) {
  const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
  return keysym == XK_Caps_Lock || keysym == XK_Shift_Lock || keysym == XK_Num_Lock ||
         keysym == XK_Scroll_Lock || keysym == XK_ISO_Lock;
}

// Keys of the modifier map that are down now, Lock's keys left out.
std::vector<unsigned> held_modifier_keys(Display* display, const std::vector<unsigned>& keep) {
  char down[32];
  XQueryKeymap(display, down);
  std::vector<unsigned> held;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return held;
  for (int modifier = 0; modifier < 8; ++modifier) {
    if (modifier == LockMapIndex) continue;
    for (int i = 0; i < map->max_keypermod; ++i) {
      const unsigned code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code == 0 || !(down[code / 8] & (1 << (code % 8)))) continue;
      if (std::find(keep.begin(), keep.end(), code) != keep.end()) continue;
      if (std::find(held.begin(), held.end(), code) != held.end()) continue;
      if (!is_lock_key(display, code)) held.push_back(code);
    }
  }
  XFreeModifiermap(map);
  return held;
}

}  // namespace

Result<SavedKeyboardState> clear_keyboard_state(_XDisplay* display,
                                                const std::vector<unsigned>& keep) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  SavedKeyboardState saved;
  saved.locked_mods = state.locked_mods;
  saved.latched_mods = state.latched_mods;
  saved.locked_group = state.locked_group;
  saved.latched_group = state.latched_group;
  saved.held.emplace(display, held_modifier_keys(display, keep));
  if (saved.locked_mods) XkbLockModifiers(display, XkbUseCoreKbd, saved.locked_mods, 0);
  if (saved.latched_mods) XkbLatchModifiers(display, XkbUseCoreKbd, saved.latched_mods, 0);
  if (saved.latched_group) XkbLatchGroup(display, XkbUseCoreKbd, 0);

  const std::vector<unsigned> still = held_modifier_keys(display, keep);
  if (!still.empty()) {
    for (unsigned code : still) saved.held->forget(code);
    restore_keyboard_state(display, saved);
    return input_failed("a modifier key is held down on another keyboard");
  }
  return saved;
}

void restore_keyboard_state(_XDisplay* display, SavedKeyboardState& saved) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(saved.locked_group));
  // Every lock on now was toggled by someone else while typing held them off.
  const unsigned locked = saved.locked_mods ^ state.locked_mods;
  if (locked != state.locked_mods) XkbLockModifiers(display, XkbUseCoreKbd, 0xFF, locked);
  if (saved.latched_mods) {
    XkbLatchModifiers(display, XkbUseCoreKbd, saved.latched_mods, saved.latched_mods);
  }
  if (saved.latched_group) {
    XkbLatchGroup(display, XkbUseCoreKbd, static_cast<unsigned>(saved.latched_group));
  }
  if (saved.held) saved.held->press_again(display);
}

}  // namespace kavren::x11

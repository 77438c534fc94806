#include "platform/linux/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

namespace kavren::x11 {
namespace {

struct XkbDeleter {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

bool is_keypad(KeySym keysym) { return keysym >= XK_KP_Space && keysym <= XK_KP_Equal; }

}  // namespace

Keyboard::Keyboard(_XDisplay* display, const std::vector<unsigned>& skip) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  group_ = static_cast<unsigned>(state.locked_group) & 3u;
  std::unique_ptr<XkbDescRec, XkbDeleter> xkb(
      XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd));
  if (xkb) {
    // Unshifted levels first, so a character found there wins over a shifted one.
    for (const bool shifted : {false, true}) {
      const unsigned core_state = XkbBuildCoreState(shifted ? ShiftMask : 0u, group_);
      for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (!XkbTranslateKeyCode(xkb.get(), static_cast<KeyCode>(code), core_state, &consumed,
                                 &keysym) ||
            keysym == NoSymbol || is_keypad(keysym)) {
          continue;
        }
        const auto keycode = static_cast<unsigned>(code);
        if (std::find(skip.begin(), skip.end(), keycode) != skip.end()) continue;
        if (!shifted) unshifted_.try_emplace(keysym, keycode);
        if (const char32_t ch = keysym_character(keysym)) {
          characters_.try_emplace(ch, KeyStroke{keycode, shifted});
        }
      }
    }
  }
  if (XModifierKeymap* map = XGetModifierMapping(display)) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const unsigned code = map->modifiermap[ShiftMapIndex * map->max_keypermod + i];
      if (code != 0) shift_keycodes_.push_back(code);
    }
    XFreeModifiermap(map);
  }
  const unsigned left = XKeysymToKeycode(display, XK_Shift_L);
  std::stable_partition(shift_keycodes_.begin(), shift_keycodes_.end(),
                        [&](unsigned code) { return code == left; });
}

std::optional<KeyStroke> Keyboard::find_character(char32_t ch) const {
  auto found = characters_.find(ch);
  if (found == characters_.end()) return std::nullopt;
  return found->second;
}

std::optional<unsigned> Keyboard::find_keysym(KeySymbol keysym) const {
  auto found = unshifted_.find(keysym);
  if (found == unshifted_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kavren::x11

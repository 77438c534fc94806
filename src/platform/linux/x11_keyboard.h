// The keyboard layout as X has it: which key of the current group types a
// character or a keysym, and the keysyms of characters and named keys.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct _XDisplay;

namespace kavren::x11 {

using KeySymbol = unsigned long;  // an X KeySym

struct KeyStroke {
  unsigned keycode = 0;
  bool shift = false;  // the character sits on the shifted level
};

class Keyboard {
 public:
  // Reads the layout of the keyboard's locked group, the one that stays when
  // no key is held; the codes in `skip` (spare codes bound for a while) are
  // no part of it.
  explicit Keyboard(_XDisplay* display, const std::vector<unsigned>& skip = {});

  // The key that types `ch` with at most Shift held; keypad keys are not used.
  std::optional<KeyStroke> find_character(char32_t ch) const;
  // The first key whose unshifted level is `keysym`.
  std::optional<unsigned> find_keysym(KeySymbol keysym) const;
  // The keys that set Shift, Shift_L's first.
  const std::vector<unsigned>& shift_keycodes() const { return shift_keycodes_; }
  // The group read, 0 to 3.
  unsigned group() const { return group_; }

 private:
  std::unordered_map<char32_t, KeyStroke> characters_;
  std::unordered_map<KeySymbol, unsigned> unshifted_;
  std::vector<unsigned> shift_keycodes_;
  unsigned group_ = 0;
};

// The keysym of a Windows virtual-key code of the named keys; none for others.
std::optional<KeySymbol> named_keysym(std::uint32_t virtual_key);

// The keysym that stands for a Unicode character: the old-style one where
// xkbcommon, Xlib and GDK all read it back as that character and it begins
// no compose sequence, else the Unicode keysym (0x1000000 + code point); 0
// only for what is no scalar value.
// And back: the character a keysym types in every receiver, 0 when none.
KeySymbol character_keysym(char32_t ch);
char32_t keysym_character(KeySymbol keysym);

}  // namespace kavren::x11

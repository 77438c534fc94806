// The keyboard layout as X has it: which key of the current group types a
// character or a keysym, and the keysyms of characters and named keys.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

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
  // no key is held.
  explicit Keyboard(_XDisplay* display);

  // The key that types `ch` with at most Shift held; keypad keys are not used.
  std::optional<KeyStroke> find_character(char32_t ch) const;
  // The first key whose unshifted level is `keysym`.
  std::optional<unsigned> find_keysym(KeySymbol keysym) const;
  unsigned shift_keycode() const { return shift_keycode_; }
  // The group read, 0 to 3.
  unsigned group() const { return group_; }

 private:
  std::unordered_map<char32_t, KeyStroke> characters_;
  std::unordered_map<KeySymbol, unsigned> unshifted_;
  unsigned shift_keycode_ = 0;
  unsigned group_ = 0;
};

// The keysym of a Windows virtual-key code of the named keys; none for others.
std::optional<KeySymbol> named_keysym(std::uint32_t virtual_key);

// The keysym that stands for a Unicode character (a legacy one where X has
// it, else the Unicode keysym), and back; 0 when there is none.
KeySymbol character_keysym(char32_t ch);
char32_t keysym_character(KeySymbol keysym);

}  // namespace kavren::x11

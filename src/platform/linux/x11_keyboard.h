// The keyboard side of X11 input: which key of the current layout (and
// group) gives a character or a keysym, and spare key codes bound to keysyms
// the layout lacks, given back when the owner is done.
#pragma once

#include <cstdint>
#include <memory>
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
  // Reads the layout of the keyboard's current group.
  explicit Keyboard(_XDisplay* display);
  // Gives back every spare key code still bound, after clients had time to
  // read the keys sent with it.
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The key that types `ch` with at most Shift held; keypad keys are not used.
  std::optional<KeyStroke> find_character(char32_t ch) const;
  // The first key whose unshifted level is `keysym`.
  std::optional<unsigned> find_keysym(KeySymbol keysym) const;
  unsigned shift_keycode() const { return shift_keycode_; }

  // A spare key code bound to `keysym` on both levels. When every spare is in
  // use, the bindings are given back (after the settle pause, so clients have
  // read what was sent) and reused. None when the server has no spare code.
  std::optional<unsigned> bind_spare(KeySymbol keysym);

 private:
  void release_spares();

  _XDisplay* display_;
  std::unordered_map<char32_t, KeyStroke> characters_;
  std::unordered_map<KeySymbol, unsigned> unshifted_;
  unsigned shift_keycode_ = 0;
  std::vector<unsigned> spares_;                   // reserved for this keyboard
  std::unordered_map<KeySymbol, unsigned> bound_;  // keysym -> spare in use
};

// Time given to clients to translate keys sent through a spare key code
// before its binding changes again: they read the mapping when the key
// arrives, not when it was sent.
inline constexpr unsigned REMAP_SETTLE_MS = 100;

// The keysym of a Windows virtual-key code of the named keys; none for others.
std::optional<KeySymbol> named_keysym(std::uint32_t virtual_key);

// The keysym that stands for a Unicode character (a legacy one where X has
// it, else the Unicode keysym), and back; 0 when there is none.
KeySymbol character_keysym(char32_t ch);
char32_t keysym_character(KeySymbol keysym);

}  // namespace kavren::x11

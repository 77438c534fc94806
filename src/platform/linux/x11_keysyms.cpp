#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/linux/x11_keyboard.h"
#include "platform/linux/x11_keysym_table.h"

namespace kavren::x11 {
namespace {

// The named keys' virtual-key codes and the X keysyms that play their part.
constexpr std::array<std::pair<std::uint32_t, KeySymbol>, 18> NAMED = {{
    {0x12, XK_Alt_L},
    {0x11, XK_Control_L},
    {0x10, XK_Shift_L},
    {0x5B, XK_Super_L},
    {0x0D, XK_Return},
    {0x1B, XK_Escape},
    {0x09, XK_Tab},
    {0x20, XK_space},
    {0x08, XK_BackSpace},
    {0x2E, XK_Delete},
    {0x24, XK_Home},
    {0x23, XK_End},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x26, XK_Up},
    {0x28, XK_Down},
    {0x25, XK_Left},
    {0x27, XK_Right},
}};

constexpr std::uint32_t VK_F1 = 0x70;
constexpr std::uint32_t VK_F12 = 0x7B;

constexpr KeySymbol UNICODE_KEYSYM = 0x1000000;

bool reads_otherwise(char32_t ch) {
  const auto after = std::upper_bound(
      UNICODE_KEYSYM_CHARACTERS.begin(), UNICODE_KEYSYM_CHARACTERS.end(), ch,
      [](char32_t value, const CharacterRange& range) { return value < range.first; });
  return after != UNICODE_KEYSYM_CHARACTERS.begin() && ch <= std::prev(after)->last;
}

}  // namespace

std::optional<KeySymbol> named_keysym(std::uint32_t virtual_key) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12) return XK_F1 + (virtual_key - VK_F1);
  for (const auto& [code, keysym] : NAMED) {
    if (code == virtual_key) return keysym;
  }
  return std::nullopt;
}

KeySymbol character_keysym(char32_t ch) {
  if (ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  const KeySymbol keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
  // xkbcommon has none for the noncharacters, which are typed like any other.
  if (keysym == 0 || reads_otherwise(ch)) return UNICODE_KEYSYM + ch;
  return keysym;
}

char32_t keysym_character(KeySymbol keysym) {
  const auto ch = static_cast<char32_t>(xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym)));
  // A key of the layout whose old-style keysym some receiver reads otherwise
  // does not type its character.
  if (ch == 0 || (keysym < UNICODE_KEYSYM && character_keysym(ch) != keysym)) return 0;
  return ch;
}

}  // namespace kavren::x11

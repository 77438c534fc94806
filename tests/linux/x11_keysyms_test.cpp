// The keysym each character is bound to, against the three tables receivers
// read keysyms with: xkbcommon's, Xlib's and GDK's.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/linux/x11_keyboard.h"
#include "x11_keysym_readers.h"

namespace kavren::x11 {
namespace {

using test::is_noncharacter;
using test::is_text;
using test::read_back_by_all;
using test::UNICODE_KEYSYM;

std::string hex(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

// Every character of text, noncharacters too, gets a keysym that all three
// read back as itself, and one that begins no compose sequence where its
// other keysym does neither; the old-style keysym stays wherever it serves
// so, and the layout's keys count only with such a keysym.
TEST(X11Keysyms, EveryCharacterIsReadBackAsItselfByEveryTable) {
  int unicode_keysyms = 0, wrong = 0;
  for (char32_t ch = 0x20; ch <= 0x10FFFF; ++ch) {
    if (!is_text(ch)) continue;
    const KeySymbol keysym = character_keysym(ch);
    if (!read_back_by_all(keysym, ch)) {
      if (++wrong <= 20) ADD_FAILURE() << hex(ch) << " is bound to keysym 0x" << std::hex << keysym;
      continue;
    }
    EXPECT_EQ(keysym_character(keysym), ch) << hex(ch);
    const KeySymbol old_style = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
    const auto serves = [&](KeySymbol k) {
      return read_back_by_all(k, ch) && !test::composing_keysyms().contains(k);
    };
    if (!serves(keysym) && serves(old_style == keysym ? UNICODE_KEYSYM + ch : old_style)) {
      ADD_FAILURE() << hex(ch) << " has a keysym that serves better";
    }
    if (old_style != 0 && old_style < UNICODE_KEYSYM && serves(old_style)) {
      EXPECT_EQ(keysym, old_style) << hex(ch) << " needs no Unicode keysym";
    } else if (old_style != 0 && old_style < UNICODE_KEYSYM) {
      ++unicode_keysyms;
      // A key of a layout with the old-style keysym does not type it.
      EXPECT_EQ(keysym_character(old_style), 0u) << hex(ch);
    }
    if (is_noncharacter(ch)) {
      EXPECT_EQ(keysym, UNICODE_KEYSYM + ch) << hex(ch);
    }
  }
  EXPECT_EQ(wrong, 0);
  // Some characters of box drawing, technical and Hangul compatibility
  // blocks among them.
  EXPECT_GT(unicode_keysyms, 100);
  EXPECT_EQ(character_keysym(0), 0u);
  EXPECT_EQ(character_keysym(0xD800), 0u);
  EXPECT_EQ(character_keysym(0x110000), 0u);
}

}  // namespace
}  // namespace kavren::x11

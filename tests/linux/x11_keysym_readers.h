// The three tables receivers turn keysyms into text with: xkbcommon's
// (Chromium, Qt), Xlib's (xterm and every client of XLookupString) and
// GDK's (GTK); and the characters whose old-style keysym they disagree on.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

// Xlib's own table, behind XLookupString and its input methods; exported,
// though in no header.
extern "C" unsigned int KeySymToUcs4(KeySym keysym);

namespace kavren::test {

inline constexpr unsigned long UNICODE_KEYSYM = 0x1000000;

inline bool read_back_by_all(unsigned long keysym, char32_t ch) {
  return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym)) == ch &&
         KeySymToUcs4(keysym) == ch && gdk_keyval_to_unicode(static_cast<unsigned>(keysym)) == ch;
}

// Characters of text, not controls or surrogates.
inline bool is_text(char32_t ch) {
  return !(ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000));
}

inline bool is_noncharacter(char32_t ch) {
  return (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
}

// The characters whose old-style keysym, as xkbcommon picks it, one of the
// tables reads as another character or none.
inline std::u32string misread_characters() {
  std::u32string found;
  for (char32_t ch = 0x20; ch <= 0x10FFFF; ++ch) {
    if (!is_text(ch)) continue;
    const unsigned long keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
    if (keysym != 0 && keysym < UNICODE_KEYSYM && !read_back_by_all(keysym, ch)) found += ch;
  }
  return found;
}

// Noncharacters at both ends of the block and of the planes.
inline const std::u32string NONCHARACTERS = U"\uFDD0\uFDEF\uFFFE\uFFFF\U0001FFFE\U0010FFFF";

}  // namespace kavren::test

// The three tables receivers turn keysyms into text with: xkbcommon's
// (Chromium, Qt), Xlib's (xterm and every client of XLookupString) and
// GDK's (GTK); the compose table their input methods follow; and the
// characters whose old-style keysym they disagree on or hold back.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <xkbcommon/xkbcommon.h>

#include <fstream>
#include <set>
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

// The keysyms that begin a sequence of the compose table of UTF-8 locales:
// Xlib's and GTK's input methods hold such a key back.
inline const std::set<unsigned long>& composing_keysyms() {
  static const std::set<unsigned long> found = [] {
    std::set<unsigned long> keysyms;
    std::ifstream table("/usr/share/X11/locale/en_US.UTF-8/Compose");
    std::string line;
    while (std::getline(table, line)) {
      const auto end = line.find('>');
      if (!line.starts_with("<") || end == std::string::npos) continue;
      const std::string name = line.substr(1, end - 1);
      if (const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS)) {
        keysyms.insert(keysym);
      }
    }
    return keysyms;
  }();
  return found;
}

// Characters of text, not controls or surrogates.
inline bool is_text(char32_t ch) {
  return !(ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000));
}

inline bool is_noncharacter(char32_t ch) {
  return (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
}

// The characters whose old-style keysym, as xkbcommon picks it, one of the
// tables reads as another character or none, or begins a compose sequence.
inline std::u32string misread_characters() {
  std::u32string found;
  for (char32_t ch = 0x20; ch <= 0x10FFFF; ++ch) {
    if (!is_text(ch)) continue;
    const unsigned long keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
    if (keysym == 0 || keysym >= UNICODE_KEYSYM) continue;
    if (!read_back_by_all(keysym, ch) || composing_keysyms().contains(keysym)) found += ch;
  }
  return found;
}

// Noncharacters at both ends of the block and of the planes.
inline const std::u32string NONCHARACTERS = U"\uFDD0\uFDEF\uFFFE\uFFFF\U0001FFFE\U0010FFFF";

}  // namespace kavren::test

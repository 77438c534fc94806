// The characters whose old-style X keysym some receiver reads as another
// character or none, or holds back as the start of a compose sequence, so
// that they are bound to their Unicode keysym instead; generated into
// x11_keysym_table.cpp by scripts/gen-x11-keysym-table.
#pragma once

#include <span>

namespace kavren::x11 {

// Code points first..last, both included; sorted, apart from each other.
struct CharacterRange {
  char32_t first;
  char32_t last;
};

extern const std::span<const CharacterRange> UNICODE_KEYSYM_CHARACTERS;

}  // namespace kavren::x11

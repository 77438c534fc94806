// How a text is cut into pages for the spare key codes: a page binds the
// keysyms of one run of the text that the layout lacks, at most as many as
// the codes can carry, so that each page costs one change of the key map.
// Pure; no X call.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/linux/x11_keyboard.h"

namespace kavren::x11 {

struct TextPage {
  std::size_t begin = 0;  // the run of the text: [begin, end) of its elements
  std::size_t end = 0;
  std::vector<KeySymbol> bind;  // what the run needs bound, most used first
};

// `needs` holds, per element of the text, the keysym it needs bound, or 0
// when the layout types it. Each page runs as far as `capacity` allows (the
// fewest pages there can be); a text that needs nothing bound is one page
// with nothing to bind, an empty text none. `capacity` must be at least 1
// when anything needs binding.
std::vector<TextPage> plan_text_pages(const std::vector<KeySymbol>& needs, std::size_t capacity);

}  // namespace kavren::x11

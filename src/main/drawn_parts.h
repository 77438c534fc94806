// The parts of a transparent window that its page draws, as the page names
// them: a host cuts the window down to them where it cannot show the rest
// transparent, so that nothing but these parts can ever cover the screen.
//
// The message is a JSON array of at most 16 boxes {x, y, width, height,
// radius, band} in CSS pixels from the window's top-left corner; "radius"
// rounds the corners, "band" keeps only a strip that wide inside the box's
// edge (both optional, 0 when missing).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kavren {

struct DrawnPart {
  double x = 0, y = 0, width = 0, height = 0;
  double radius = 0;
  double band = 0;
};

inline constexpr std::size_t MAX_DRAWN_PARTS = 16;

// The page's message; none when it is not such an array of finite numbers.
std::optional<std::vector<DrawnPart>> read_drawn_parts(std::string_view json);

}  // namespace kavren

// The window shape made of the parts a page names.
#include "platform/linux/gtk_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace kavren::gtk {
namespace {

bool covers(const std::vector<x11::ShapeRect>& shape, int x, int y) {
  for (const x11::ShapeRect& r : shape) {
    if (x >= r.x && y >= r.y && x < r.x + static_cast<int>(r.width) &&
        y < r.y + static_cast<int>(r.height)) {
      return true;
    }
  }
  return false;
}

TEST(DrawnPartsTest, ShapeIsTheUnionOfRoundedBoxesAndBands) {
  const std::vector<DrawnPart> parts = {
      {0, 0, 400, 300, 12, 4},     // a frame 4 wide with rounded outer corners
      {150, 18, 100, 40, 999, 0},  // a pill: half circles at both ends
  };
  struct Case {
    int x, y;
    double scale;
    bool inside;
  };
  const Case cases[] = {
      {0, 150, 1, true},
      {3, 150, 1, true},
      {4, 150, 1, false},
      {200, 150, 1, false},
      {399, 150, 1, true},
      {200, 299, 1, true},
      {200, 295, 1, false},
      {0, 0, 1, false},
      {2, 2, 1, false},
      {6, 1, 1, true},
      {200, 38, 1, true},
      {152, 20, 1, false},
      {170, 38, 1, true},
      {7, 300, 2, true},
      {8, 300, 2, false},
      {799, 599, 2, false},
      {400, 76, 2, true},
      {400, 115, 2, true},
      {400, 117, 2, false},
      // GDK's scale 1 with pages zoomed by 1.5 for the screen's resolution.
      {5, 200, 1.5, true},
      {6, 200, 1.5, false},
      {300, 57, 1.5, true},
      {300, 86, 1.5, true},
      {300, 88, 1.5, false},
      {599, 449, 1.5, false},
      {598, 300, 1.5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(covers(drawn_shape(parts, c.scale), c.x, c.y), c.inside)
        << c.x << "," << c.y << " at scale " << c.scale;
  }
  EXPECT_TRUE(drawn_shape({}, 1).empty());
  EXPECT_TRUE(drawn_shape({{10, 10, 0, 50, 0, 0}}, 1).empty());
}

}  // namespace
}  // namespace kavren::gtk

// The parts a transparent window's page names as drawn.
#include "main/drawn_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace kavren {
namespace {

// A list of boxes with numeric x, y, width and height, plus optional radius and band, is read, and
// fractional values are kept.
TEST(DrawnPartsTest, ReadsBoxesAndRefusesAnythingElse) {
  auto parts = read_drawn_parts(R"([{"x":0,"y":0,"width":1920,"height":1080,"radius":12,"band":4},)"
                                R"({"x":860.5,"y":18,"width":199,"height":38.5,"radius":19.25}])");
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].band, 4);
  EXPECT_EQ((*parts)[1].x, 860.5);
  EXPECT_EQ((*parts)[1].band, 0);  // missing: 0
  // An empty list is accepted.
  EXPECT_TRUE(read_drawn_parts("[]").has_value());

  // Seventeen boxes that are each valid, so only their count can cause the refusal below.
  std::string seventeen = "[";
  for (int i = 0; i < 17; ++i)
    seventeen += std::string(i ? "," : "") + R"({"x":0,"y":0,"width":1,"height":1})";
  seventeen += "]";
  // Each is refused as a whole: a bare object, a missing or non-numeric field, a negative or huge
  // width, a null band, a box given as an array, broken JSON, and too many boxes.
  for (const std::string& bad : {
           std::string(R"({"x":0,"y":0,"width":1,"height":1})"),  // not a list
           std::string(R"([{"x":0,"y":0,"width":1}])"),           // no height
           std::string(R"([{"x":"0","y":0,"width":1,"height":1}])"),
           std::string(R"([{"x":0,"y":0,"width":-1,"height":1}])"),
           std::string(R"([{"x":0,"y":0,"width":1e9,"height":1}])"),
           std::string(R"([{"x":0,"y":0,"width":1,"height":1,"band":null}])"),
           std::string(R"([[0,0,1,1]])"),
           std::string("[{"),
           seventeen,
       }) {
    EXPECT_FALSE(read_drawn_parts(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace kavren

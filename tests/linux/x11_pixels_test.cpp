/*
 * Checks that bgrx_to_rgba turns padded rows of blue, green, red and an unused byte into tightly
 * packed RGBA. Red and blue are swapped, alpha is set to 255 whatever the fourth byte held, and
 * each row's padding is skipped.
 */
#include "platform/linux/x11_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavren {
namespace {

// Widths around the four-pixel blocks, rows with padding after them.
TEST(X11Pixels, SwapsRedAndBlueAndSetsAlphaInEveryRow) {
  for (std::uint32_t width : {1u, 3u, 4u, 5u, 9u}) {
    const std::uint32_t height = 3;
    // Eight filler bytes of 0xEE follow each row, so width 3 gives a stride of 20 with pixel data
    // in bytes 0 to 11.
    const std::size_t stride = std::size_t{width} * 4 + 8;
    std::vector<std::uint8_t> source(stride * height, 0xEE);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = &source[y * stride + x * 4];
        p[0] = static_cast<std::uint8_t>(x);        // B
        p[1] = static_cast<std::uint8_t>(y + 100);  // G
        p[2] = static_cast<std::uint8_t>(200 + x);  // R
        p[3] = static_cast<std::uint8_t>(x * 7);    // X: anything
      }
    }
    // The target has no padding: each row is exactly width times 4 bytes.
    std::vector<std::uint8_t> target(std::size_t{width} * height * 4);
    x11::bgrx_to_rgba(source.data(), stride, width, height, target.data());
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* q = &target[(std::size_t{y} * width + x) * 4];
        EXPECT_EQ(q[0], 200 + x) << width << " " << x << "," << y;
        EXPECT_EQ(q[1], y + 100);
        EXPECT_EQ(q[2], x);
        // The source's fourth byte was x times 7, so this proves it is ignored.
        EXPECT_EQ(q[3], 255);
      }
    }
  }
}

}  // namespace
}  // namespace kavren

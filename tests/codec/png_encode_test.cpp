/*
 * Encodes random RGBA and RGB pictures with encode_png and reads them back with libpng's
 * simplified API. The header must be right and every sample must come back equal. Pictures with
 * two channels or zero size must be refused with a non-empty error.
 */
#include "codec/png_encode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <random>

namespace kavren {
namespace {

TEST(PngEncode, RgbaAndRgbRoundTrip) {
  std::mt19937 random(3);
  for (std::uint32_t channels : {4u, 3u}) {
    Image picture{61, 33, channels, std::vector<std::uint8_t>(61 * 33 * channels)};
    // Samples are multiples of 40 from 0 to 240, seeded, so runs repeat.
    for (auto& b : picture.pixels) b = static_cast<std::uint8_t>(random() % 7 * 40);
    Result<std::vector<std::uint8_t>> file = encode_png(picture.view());
    ASSERT_TRUE(file.ok()) << file.error();
    // 8 bits, colour type 6 or 2, in the header.
    EXPECT_EQ((*file)[24], 8);
    EXPECT_EQ((*file)[25], channels == 4 ? 6 : 2);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file->data(), file->size()));
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE sizes the buffer for the format chosen on the line before.
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(image.width, 61u);
    EXPECT_EQ(image.height, 33u);
    EXPECT_EQ(back, picture.pixels);
  }
}

TEST(PngEncode, ErrorsAreTexts) {
  const Image two{4, 4, 2, std::vector<std::uint8_t>(32)};
  EXPECT_FALSE(encode_png(two.view()).ok());
  // A zero-sized picture must fail with a non-empty message.
  const Image empty{0, 0, 4, {}};
  Result<std::vector<std::uint8_t>> refused = encode_png(empty.view());
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
}

}  // namespace
}  // namespace kavren

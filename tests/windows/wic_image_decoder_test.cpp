// The Windows build's PNG decoder on files made here sample by sample, in
// every colour type, depth and interlacing a page may send, and on damaged
// and oversized ones.
#include "platform/windows/wic_image_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace kavren::win32 {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// A PNG file of `samples` (one value per sample, row by row, each value
// below 2^depth), written with filter 0 and, when asked, the seven passes
// of Adam7 interlacing.
struct PngShape {
  std::uint32_t width, height;
  std::uint8_t depth, colour;
  bool interlaced = false;
  std::vector<std::uint8_t> palette = {};       // PLTE: r, g, b per entry
  std::vector<std::uint8_t> transparency = {};  // tRNS as stored
};

std::vector<std::uint8_t> png_file(const PngShape& shape,
                                   const std::vector<std::uint16_t>& samples) {
  const std::uint32_t channels = shape.colour == 0 || shape.colour == 3 ? 1
                                 : shape.colour == 4                    ? 2
                                 : shape.colour == 2                    ? 3
                                                                        : 4;
  struct Pass {
    std::uint32_t x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      shape.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                       : std::vector<Pass>{{0, 0, 1, 1}};
  std::vector<std::uint8_t> raw;
  for (const Pass& pass : passes) {
    for (std::uint32_t y = pass.y0; y < shape.height; y += pass.dy) {
      if (pass.x0 >= shape.width) break;  // an empty pass has no rows
      raw.push_back(0);                   // filter: none
      std::uint32_t bits = 0, filled = 0;
      for (std::uint32_t x = pass.x0; x < shape.width; x += pass.dx) {
        for (std::uint32_t c = 0; c < channels; ++c) {
          const std::uint16_t v = samples[(std::size_t{y} * shape.width + x) * channels + c];
          if (shape.depth == 16) {
            raw.push_back(static_cast<std::uint8_t>(v >> 8));
            raw.push_back(static_cast<std::uint8_t>(v));
            continue;
          }
          bits = (bits << shape.depth) | v;
          filled += shape.depth;
          if (filled == 8) {
            raw.push_back(static_cast<std::uint8_t>(bits));
            bits = filled = 0;
          }
        }
      }
      if (filled > 0) raw.push_back(static_cast<std::uint8_t>(bits << (8 - filled)));
    }
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, shape.width);
  put32(header, shape.height);
  header.insert(header.end(), {shape.depth, shape.colour, 0, 0,
                               shape.interlaced ? std::uint8_t{1} : std::uint8_t{0}});
  put_chunk(out, "IHDR", header);
  if (!shape.palette.empty()) put_chunk(out, "PLTE", shape.palette);
  if (!shape.transparency.empty()) put_chunk(out, "tRNS", shape.transparency);
  put_chunk(out, "IDAT", deflate(raw));
  put_chunk(out, "IEND", {});
  return out;
}

struct Case {
  std::string name;
  PngShape shape;
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> rgb;  // the expected decoded pixels
};

std::vector<Case> cases() {
  // A 3 x 2 picture in each form. Sixteen-bit samples are multiples of 257,
  // whose 8-bit value every rounding rule agrees on.
  const std::vector<std::uint8_t> colours = {10, 20, 30, 200, 100, 0,   255, 255, 255,
                                             0,  0,  0,  90,  180, 250, 77,  66,  55};
  std::vector<std::uint16_t> rgb8(colours.begin(), colours.end()), rgb16, rgba8, rgba16;
  for (std::uint8_t v : colours) rgb16.push_back(static_cast<std::uint16_t>(v * 257));
  for (std::size_t p = 0; p < 6; ++p) {
    for (int c = 0; c < 3; ++c) {
      rgba8.push_back(colours[p * 3 + c]);
      rgba16.push_back(static_cast<std::uint16_t>(colours[p * 3 + c] * 257));
    }
    // Alpha 0 on the first pixel: its colour stays, nothing is blended.
    rgba8.push_back(p == 0 ? 0 : 128);
    rgba16.push_back(p == 0 ? 0 : 40000);
  }
  const std::vector<std::uint8_t> grey = {0, 50, 100, 150, 200, 255};
  std::vector<std::uint8_t> grey_rgb;
  for (std::uint8_t g : grey) grey_rgb.insert(grey_rgb.end(), {g, g, g});
  std::vector<std::uint16_t> grey8(grey.begin(), grey.end()), grey16, grey_alpha;
  for (std::uint8_t g : grey) {
    grey16.push_back(static_cast<std::uint16_t>(g * 257));
    grey_alpha.insert(grey_alpha.end(), {g, static_cast<std::uint16_t>(g == 0 ? 0 : 255)});
  }
  const std::vector<std::uint8_t> palette = {250, 0, 0, 0, 250, 0, 0, 0, 250, 9, 8, 7};
  const std::vector<std::uint16_t> indices = {0, 1, 2, 3, 0, 3};
  std::vector<std::uint8_t> palette_rgb;
  for (std::uint16_t i : indices)
    palette_rgb.insert(palette_rgb.end(), palette.begin() + i * 3, palette.begin() + i * 3 + 3);

  return {
      {"grey 8", {3, 2, 8, 0}, grey8, grey_rgb},
      {"grey 16", {3, 2, 16, 0}, grey16, grey_rgb},
      {"grey 1",
       {3, 2, 1, 0},
       {0, 1, 1, 0, 0, 1},
       {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
      {"grey and alpha 8", {3, 2, 8, 4}, grey_alpha, grey_rgb},
      {"rgb 8", {3, 2, 8, 2}, rgb8, colours},
      {"rgb 16", {3, 2, 16, 2}, rgb16, colours},
      {"rgba 8", {3, 2, 8, 6}, rgba8, colours},
      {"rgba 16", {3, 2, 16, 6}, rgba16, colours},
      {"palette 8", {3, 2, 8, 3, false, palette}, indices, palette_rgb},
      {"palette 2 with transparency", {3, 2, 2, 3, false, palette, {0, 128}}, indices, palette_rgb},
      {"rgb 8 interlaced", {3, 2, 8, 2, true}, rgb8, colours},
  };
}

TEST(WicImageDecoder, EveryFormIntoRgb) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Result<Image> image = WicImageDecoder().png_rgb(png_file(c.shape, c.samples));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, c.shape.width);
    EXPECT_EQ(image->height, c.shape.height);
    EXPECT_EQ(image->channels, 3u);
    EXPECT_EQ(image->pixels, c.rgb);
  }
}

TEST(WicImageDecoder, InterlacedPassesLandInPlace) {
  // 9 x 9 touches all seven passes, their partial columns and rows.
  PngShape shape{9, 9, 8, 2, true};
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> rgb;
  for (std::uint32_t i = 0; i < 81; ++i) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      samples.push_back(static_cast<std::uint16_t>((i * 3 + c) % 256));
      rgb.push_back(static_cast<std::uint8_t>((i * 3 + c) % 256));
    }
  }
  Result<Image> image = WicImageDecoder().png_rgb(png_file(shape, samples));
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->pixels, rgb);
}

TEST(WicImageDecoder, DamagedFilesAreFormatErrors) {
  const PngShape shape{16, 16, 8, 2};
  std::vector<std::uint16_t> samples(16 * 16 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i % 251);
  const std::vector<std::uint8_t> good = png_file(shape, samples);
  ASSERT_TRUE(WicImageDecoder().png_rgb(good).ok());

  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<std::uint8_t> garbled_data = good;
  // The compressed data starts after the signature, IHDR and IDAT's own
  // length and type; a run of 0xFF there is no valid deflate stream.
  for (std::size_t i = 8 + 25 + 8 + 2; i < 8 + 25 + 8 + 12; ++i) garbled_data[i] = 0xFF;
  std::vector<std::uint8_t> signature_only(good.begin(), good.begin() + 8);
  std::vector<std::uint8_t> no_header = signature_only;
  put_chunk(no_header, "IEND", {});
  for (const auto& [name, bytes] :
       {std::pair{"truncated", truncated}, std::pair{"garbled data", garbled_data},
        std::pair{"signature only", signature_only}, std::pair{"no header", no_header}}) {
    Result<Image> image = WicImageDecoder().png_rgb(bytes);
    ASSERT_FALSE(image.ok()) << name;
    EXPECT_EQ(image.error().rfind("Format error decoding Png: ", 0), 0u)
        << name << ": " << image.error();
  }
}

TEST(WicImageDecoder, HugeDeclaredSizesStopBeforeDecoding) {
  // A few bytes of data under a header that declares more than 512 MiB.
  std::vector<std::uint8_t> file = png_file({1, 1, 8, 6}, {1, 2, 3, 4});
  std::vector<std::uint8_t> header;
  put32(header, 100000);
  put32(header, 100000);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  std::vector<std::uint8_t> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(huge, "IHDR", header);
  huge.insert(huge.end(), file.begin() + 33, file.end());
  EXPECT_EQ(WicImageDecoder().png_rgb(huge).error(), "Memory limit exceeded");

  // A palette counts as RGB, or as RGBA with a transparency chunk: 12000 x
  // 12000 fits the limit as RGB (432 MB) and exceeds it as RGBA (576 MB).
  std::vector<std::uint8_t> paletted = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  header.clear();
  put32(header, 12000);
  put32(header, 12000);
  header.insert(header.end(), {8, 3, 0, 0, 0});
  put_chunk(paletted, "IHDR", header);
  put_chunk(paletted, "PLTE", {1, 2, 3});
  put_chunk(paletted, "tRNS", {0});
  put_chunk(paletted, "IDAT", deflate({0, 0}));
  put_chunk(paletted, "IEND", {});
  EXPECT_EQ(WicImageDecoder().png_rgb(paletted).error(), "Memory limit exceeded");
}

}  // namespace
}  // namespace kavren::win32

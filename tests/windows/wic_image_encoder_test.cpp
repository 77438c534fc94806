// The Windows build's image encoder: the JPEG previews as the program writes
// them, read back by the system's own JPEG decoder, and PNG files through
// the Windows Imaging Component, read back by the Windows decoder.
#include "platform/windows/wic_image_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/windows/wic_image_decoder.h"
#include "platform/windows/wic_session.h"

namespace kavren::win32 {
namespace {

struct Segment {
  std::uint8_t marker;
  std::vector<std::uint8_t> body;  // after the length field
};

// The marker segments before the scan data, in file order, SOS included.
std::vector<Segment> header_segments(const std::vector<std::uint8_t>& file) {
  std::vector<Segment> segments;
  std::size_t pos = 2;
  while (pos + 4 <= file.size() && file[pos] == 0xFF) {
    const std::size_t length = (std::size_t{file[pos + 2]} << 8) | file[pos + 3];
    if (pos + 2 + length > file.size()) break;
    segments.push_back({file[pos + 1], {file.begin() + pos + 4, file.begin() + pos + 2 + length}});
    if (file[pos + 1] == 0xDA) break;
    pos += 2 + length;
  }
  return segments;
}

// A screen-like picture: gradients, hard strokes and a noisy band.
Image picture_of(std::uint32_t w, std::uint32_t h, std::uint32_t channels) {
  Image image{w, h, channels, std::vector<std::uint8_t>(std::size_t{w} * h * channels)};
  std::uint32_t noise = 7;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * w + x) * channels];
      noise = noise * 1103515245 + 12345;
      const std::uint8_t values[4] = {
          static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
          static_cast<std::uint8_t>((x / 3 + y / 5) % 4 == 0 ? 250 : 30),
          static_cast<std::uint8_t>(noise >> 24)};
      for (std::uint32_t c = 0; c < channels; ++c) p[c] = values[c];
    }
  }
  return image;
}

// A file read back by WIC's decoder for its container, as 24-bit RGB.
Result<Image> wic_decode(const std::vector<std::uint8_t>& file, const GUID& container) {
  WicSession wic;
  if (wic.factory() == nullptr) return error(wic.error());
  ComPtr<IWICStream> stream;
  HRESULT hr = wic.factory()->CreateStream(stream.put());
  if (SUCCEEDED(hr)) {
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                      static_cast<DWORD>(file.size()));
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) hr = wic.factory()->CreateDecoder(container, nullptr, decoder.put());
  if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
  UINT w = 0, h = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&w, &h);
  ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(hr)) hr = wic.factory()->CreateFormatConverter(converter.put());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat24bppRGB, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  Image image{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3)};
  if (SUCCEEDED(hr)) {
    hr = converter->CopyPixels(nullptr, w * 3, static_cast<UINT>(image.pixels.size()),
                               image.pixels.data());
  }
  if (FAILED(hr)) return error("decoding failed: " + std::to_string(hr));
  return image;
}

TEST(WicImageEncoder, JpegSegmentsTablesAndSampling) {
  const Image picture = picture_of(37, 21, 3);
  Result<std::vector<std::uint8_t>> file = WicImageEncoder().jpeg(picture.view());
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_GE(file->size(), 4u);
  EXPECT_EQ((*file)[0], 0xFF);
  EXPECT_EQ((*file)[1], 0xD8);
  EXPECT_EQ((*file)[file->size() - 2], 0xFF);
  EXPECT_EQ((*file)[file->size() - 1], 0xD9);

  const std::vector<Segment> segments = header_segments(*file);
  std::vector<std::uint8_t> markers;
  for (const Segment& s : segments) markers.push_back(s.marker);
  ASSERT_EQ(markers,
            (std::vector<std::uint8_t>{0xE0, 0xC0, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  // JFIF 1.02, unit 0, density 1 x 1, no thumbnail.
  EXPECT_EQ(segments[0].body,
            (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0}));
  // Baseline, 8 bits, 21 x 37, components 1/2/3 each sampled 1 x 1, tables 0/1/1.
  EXPECT_EQ(segments[1].body,
            (std::vector<std::uint8_t>{8, 0, 21, 0, 37, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
  // The first row of each table at quality 86 (zig-zag positions 0, 1, 5,
  // 6, 14, 15, 27, 28), 8-bit precision.
  const int first_row[8] = {0, 1, 5, 6, 14, 15, 27, 28};
  const std::vector<int> rows[2] = {{4, 3, 3, 4, 7, 11, 14, 17}, {5, 5, 7, 13, 28, 28, 28, 28}};
  for (int t = 0; t < 2; ++t) {
    const Segment& dqt = segments[2 + t];
    ASSERT_EQ(dqt.body.size(), 65u);
    EXPECT_EQ(dqt.body[0], t);
    std::vector<int> row;
    for (int i : first_row) row.push_back(dqt.body[1 + i]);
    EXPECT_EQ(row, rows[t]);
  }
  // DC luminance, AC luminance, DC chrominance, AC chrominance: the
  // standard tables' sizes.
  const std::uint8_t classes[4] = {0x00, 0x10, 0x01, 0x11};
  const std::size_t sizes[4] = {29, 179, 29, 179};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(segments[4 + t].body[0], classes[t]);
    EXPECT_EQ(segments[4 + t].body.size(), sizes[t]);
  }
  EXPECT_EQ(segments[8].body, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST(WicImageEncoder, JpegReadsBackThroughTheSystemDecoder) {
  // Sizes off the 8-pixel grid: the edge blocks repeat the last column and row.
  for (const auto& [w, h] : {std::pair{64u, 48u}, std::pair{37u, 21u}, std::pair{1u, 1u}}) {
    // Smooth content, where quality 86 keeps every sample close.
    Image picture{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint8_t* p = &picture.pixels[(std::size_t{y} * w + x) * 3];
        p[0] = static_cast<std::uint8_t>(40 + x * 3);
        p[1] = static_cast<std::uint8_t>(200 - y * 3);
        p[2] = 128;
      }
    }
    Result<std::vector<std::uint8_t>> file = WicImageEncoder().jpeg(picture.view());
    ASSERT_TRUE(file.ok()) << file.error();
    Result<Image> back = wic_decode(*file, GUID_ContainerFormatJpeg);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->width, w);
    ASSERT_EQ(back->height, h);
    int worst = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
      worst = std::max(worst, std::abs(int{back->pixels[i]} - int{picture.pixels[i]}));
    EXPECT_LE(worst, 8) << w << "x" << h;
  }
}

TEST(WicImageEncoder, JpegRefusesWhatItCannotEncode) {
  const Image rgba{4, 4, 4, std::vector<std::uint8_t>(64)};
  EXPECT_EQ(WicImageEncoder().jpeg(rgba.view()).error(), "JPEG encoding needs an RGB picture");
  const Image empty{0, 4, 3, {}};
  EXPECT_EQ(WicImageEncoder().jpeg(empty.view()).error(),
            "Image dimensions are too large or zero for JPEG");
}

std::uint32_t big_endian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

TEST(WicImageEncoder, PngRoundTrips) {
  struct Case {
    std::uint32_t w, h, channels;
    std::uint8_t colour_type;
  };
  // The last is larger than one strip of rows.
  for (const Case c :
       {Case{9, 8, 3, 2}, Case{13, 7, 4, 6}, Case{5, 3, 1, 0}, Case{1500, 400, 4, 6}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.channels);
    Image picture = picture_of(c.w, c.h, c.channels);
    if (c.channels == 4) picture.pixels[3] = 0;  // a fully transparent first pixel
    Result<std::vector<std::uint8_t>> file = WicImageEncoder().png(picture.view());
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_GT(file->size(), 33u);
    const std::uint8_t* header = file->data() + 8;
    ASSERT_EQ(std::string(header + 4, header + 8), "IHDR");
    EXPECT_EQ(big_endian(header + 8), c.w);
    EXPECT_EQ(big_endian(header + 12), c.h);
    EXPECT_EQ(header[16], 8);  // bit depth
    EXPECT_EQ(header[17], c.colour_type);
    EXPECT_EQ(header[20], 0);  // not interlaced

    // Back through the program's PNG decoder and, for colour, through WIC's
    // own converter to RGB, so that a swap of red and blue cannot hide in a
    // matching swap on the way back: the samples exactly, alpha dropped, the
    // transparent pixel keeping its colour.
    std::vector<Result<Image>> readings;
    readings.push_back(WicImageDecoder().png_rgb(*file));
    if (c.channels >= 3) readings.push_back(wic_decode(*file, GUID_ContainerFormatPng));
    for (const Result<Image>& back : readings) {
      ASSERT_TRUE(back.ok()) << back.error();
      ASSERT_EQ(back->width, c.w);
      ASSERT_EQ(back->height, c.h);
      std::size_t mismatches = 0;
      for (std::size_t p = 0; p < std::size_t{c.w} * c.h; ++p) {
        for (std::uint32_t k = 0; k < 3; ++k) {
          const std::uint8_t expected = picture.pixels[p * c.channels + (c.channels == 1 ? 0 : k)];
          mismatches += back->pixels[p * 3 + k] != expected;
        }
      }
      EXPECT_EQ(mismatches, 0u);
    }
  }
}

TEST(WicImageEncoder, PngRefusesTwoChannels) {
  const Image grey_alpha{4, 4, 2, std::vector<std::uint8_t>(32)};
  EXPECT_EQ(WicImageEncoder().png(grey_alpha.view()).error(),
            "PNG encoding needs a grey, RGB or RGBA picture");
}

}  // namespace
}  // namespace kavren::win32

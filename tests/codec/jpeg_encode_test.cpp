#include "codec/jpeg_encode.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "pc/baseline_jpeg.h"

namespace kavren {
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
    segments.push_back({file[pos + 1], {file.begin() + pos + 4, file.begin() + pos + 2 + length}});
    if (file[pos + 1] == 0xDA) break;
    pos += 2 + length;
  }
  return segments;
}

std::size_t scan_start(const std::vector<std::uint8_t>& file) {
  std::size_t pos = 2;
  while (file[pos + 1] != 0xDA) pos += 2 + ((std::size_t{file[pos + 2]} << 8) | file[pos + 3]);
  return pos + 2 + ((std::size_t{file[pos + 2]} << 8) | file[pos + 3]);
}

Image test_picture(std::uint32_t w, std::uint32_t h) {
  Image image{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 31 / 7);
  return image;
}

TEST(JpegEncode, SegmentsTablesAndParameters) {
  const Image picture = test_picture(37, 21);
  Result<std::vector<std::uint8_t>> file = encode_jpeg(picture.view(), 86);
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
  // Baseline, 8 bits, 21 x 37, three components 1/2/3 at 1x1 with tables 0/1/1.
  EXPECT_EQ(segments[1].body,
            (std::vector<std::uint8_t>{8, 0, 21, 0, 37, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
  // Tables are stored in zig-zag order; the first row of a table sits at
  // positions 0, 1, 5, 6, 14, 15, 27, 28.
  const int first_row[8] = {0, 1, 5, 6, 14, 15, 27, 28};
  const std::vector<int> luma{4, 3, 3, 4, 7, 11, 14, 17};
  const std::vector<int> chroma{5, 5, 7, 13, 28, 28, 28, 28};
  for (int t = 0; t < 2; ++t) {
    const Segment& dqt = segments[2 + t];
    ASSERT_EQ(dqt.body.size(), 65u);
    EXPECT_EQ(dqt.body[0], t);  // 8-bit precision, table t
    std::vector<int> row;
    for (int i : first_row) row.push_back(dqt.body[1 + i]);
    EXPECT_EQ(row, t == 0 ? luma : chroma);
  }
  // Standard Huffman tables: DC luminance, AC luminance, DC chrominance, AC chrominance.
  const std::uint8_t classes[4] = {0x00, 0x10, 0x01, 0x11};
  const std::size_t sizes[4] = {1 + 16 + 12, 1 + 16 + 162, 1 + 16 + 12, 1 + 16 + 162};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(segments[4 + t].body[0], classes[t]);
    EXPECT_EQ(segments[4 + t].body.size(), sizes[t]);
  }
  // The DC luminance code counts of the standard table.
  EXPECT_EQ(std::vector<std::uint8_t>(segments[4].body.begin() + 1, segments[4].body.begin() + 17),
            (std::vector<std::uint8_t>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  // One interleaved scan of all three components, full spectral range.
  EXPECT_EQ(segments[8].body, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
  // No restart markers (nor anything but stuffed bytes) in the scan data.
  for (std::size_t i = scan_start(*file); i + 2 < file->size(); ++i) {
    if ((*file)[i] == 0xFF) {
      EXPECT_EQ((*file)[i + 1], 0x00) << i;
    }
  }
}

struct DecodeErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void decode_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeErrors*>(cinfo->err)->jump, 1);
}

// Reads the file back with libjpeg: the size and the pixels. Damaged scan
// data shows as a warning, which fails the read too.
bool decode(const std::vector<std::uint8_t>& file, Image* out, JSAMPROW* rows) {
  jpeg_decompress_struct cinfo;
  DecodeErrors errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = decode_error;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != out->width || cinfo.output_height != out->height) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, rows + cinfo.output_scanline,
                        cinfo.output_height - cinfo.output_scanline);
  }
  jpeg_finish_decompress(&cinfo);
  const bool clean = errors.base.num_warnings == 0;
  jpeg_destroy_decompress(&cinfo);
  return clean;
}

// The largest difference of one sample between the picture and the file
// read back; -1 when the file does not read cleanly.
int worst_error(const Image& picture, const std::vector<std::uint8_t>& file) {
  Image back{picture.width, picture.height, 3, std::vector<std::uint8_t>(picture.pixels.size())};
  std::vector<JSAMPROW> rows(picture.height);
  for (std::uint32_t y = 0; y < picture.height; ++y)
    rows[y] = back.pixels.data() + std::size_t{y} * picture.width * 3;
  if (!decode(file, &back, rows.data())) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < back.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int{back.pixels[i]} - int{picture.pixels[i]}));
  return worst;
}

TEST(JpegEncode, DecodesBackCloseToTheSource) {
  Image picture{64, 48, 3, std::vector<std::uint8_t>(64 * 48 * 3)};
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* p = &picture.pixels[(y * 64 + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = 128;
    }
  }
  Result<std::vector<std::uint8_t>> file = encode_jpeg(picture.view(), 86);
  ASSERT_TRUE(file.ok());
  Image back{64, 48, 3, std::vector<std::uint8_t>(64 * 48 * 3)};
  std::vector<JSAMPROW> rows(48);
  for (std::uint32_t y = 0; y < 48; ++y) rows[y] = back.pixels.data() + y * 64 * 3;
  ASSERT_TRUE(decode(*file, &back, rows.data()));
  int worst = 0;
  for (std::size_t i = 0; i < back.pixels.size(); ++i) {
    worst = std::max(worst, std::abs(int{back.pixels[i]} - int{picture.pixels[i]}));
  }
  EXPECT_LE(worst, 8);
}

TEST(JpegEncode, RefusesWhatItCannotEncode) {
  const Image rgba{4, 4, 4, std::vector<std::uint8_t>(64)};
  EXPECT_FALSE(encode_jpeg(rgba.view(), 86).ok());
  const Image empty{0, 4, 3, {}};
  EXPECT_FALSE(encode_jpeg(empty.view(), 86).ok());
}

// A screen-like picture: smooth gradients, hard-edged text-like strokes and
// a noisy band, so that every code length and long zero runs occur.
Image screen_like(std::uint32_t w, std::uint32_t h) {
  Image image{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3)};
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = static_cast<std::uint8_t>(((x / 3 + y / 5) % 4 == 0) ? 255 : 20);
      if (y > h / 2 && y < h / 2 + 6) {
        noise = noise * 1103515245 + 12345;
        p[0] = static_cast<std::uint8_t>(noise >> 16);
        p[1] = static_cast<std::uint8_t>(noise >> 8);
      }
    }
  }
  return image;
}

// The program's own writer is held to libjpeg's file: the same segments,
// byte for byte, up to the scan, and a scan that reads back as closely.
TEST(BaselineJpeg, HeaderMatchesLibjpegAndScanReadsBack) {
  struct Case {
    std::uint32_t w, h;
    int quality;
  };
  for (const Case c : {Case{37, 21, 86}, Case{1, 1, 86}, Case{64, 48, 86}, Case{200, 9, 50},
                       Case{16, 300, 100}, Case{33, 17, 10}, Case{19, 23, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.quality);
    const Image picture = screen_like(c.w, c.h);
    Result<std::vector<std::uint8_t>> ours = encode_baseline_jpeg(picture.view(), c.quality);
    Result<std::vector<std::uint8_t>> reference = encode_jpeg(picture.view(), c.quality);
    ASSERT_TRUE(ours.ok() && reference.ok());
    const std::size_t scan = scan_start(*ours);
    ASSERT_EQ(scan, scan_start(*reference));
    EXPECT_TRUE(std::equal(ours->begin(), ours->begin() + static_cast<std::ptrdiff_t>(scan),
                           reference->begin()));
    EXPECT_EQ(ours->back(), 0xD9);
    EXPECT_EQ((*ours)[ours->size() - 2], 0xFF);

    const int error = worst_error(picture, *ours);
    const int reference_error = worst_error(picture, *reference);
    ASSERT_GE(error, 0);
    ASSERT_GE(reference_error, 0);
    EXPECT_LE(error, reference_error + 3);
  }
}

// Hands out the rows of `source` only as an encoder asks for them, copying
// each into `target` then: an encoder that read a row before asking would
// see zeros and write another file.
struct RowsOnRequest final : RowsReady {
  const Image& source;
  Image& target;
  mutable std::uint32_t given = 0;
  RowsOnRequest(const Image& s, Image& t) : source(s), target(t) {}
  void wait(std::uint32_t rows) const override {
    const std::size_t row = std::size_t{source.width} * 3;
    for (; given < std::min(rows, source.height); ++given) {
      std::copy_n(source.pixels.begin() + static_cast<std::ptrdiff_t>(given * row), row,
                  target.pixels.begin() + static_cast<std::ptrdiff_t>(given * row));
    }
  }
};

TEST(JpegEncode, RowsAsTheyComeGiveTheSameFile) {
  using Writer = Result<std::vector<std::uint8_t>> (*)(ImageView, int, const RowsReady*);
  for (const Writer write : {Writer{encode_jpeg}, Writer{encode_baseline_jpeg}}) {
    for (auto [w, h] : {std::pair{37u, 21u}, std::pair{64u, 300u}, std::pair{5u, 1u}}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const Image picture = screen_like(w, h);
      Image arriving{w, h, 3, std::vector<std::uint8_t>(picture.pixels.size())};
      const RowsOnRequest rows(picture, arriving);
      Result<std::vector<std::uint8_t>> streamed = write(arriving.view(), 86, &rows);
      Result<std::vector<std::uint8_t>> whole = write(picture.view(), 86, nullptr);
      ASSERT_TRUE(streamed.ok() && whole.ok());
      EXPECT_EQ(*streamed, *whole);
      EXPECT_EQ(rows.given, h);
    }
  }
}

TEST(BaselineJpeg, QuantisationTablesAtQuality86) {
  const std::array<std::uint8_t, 64> luma = scaled_quant_table(0, 86);
  const std::array<std::uint8_t, 64> chroma = scaled_quant_table(1, 86);
  EXPECT_EQ(std::vector<int>(luma.begin(), luma.begin() + 8),
            (std::vector<int>{4, 3, 3, 4, 7, 11, 14, 17}));
  EXPECT_EQ(std::vector<int>(chroma.begin(), chroma.begin() + 8),
            (std::vector<int>{5, 5, 7, 13, 28, 28, 28, 28}));
  EXPECT_EQ(luma[63], 28);  // 99 * 28 / 100, rounded
  EXPECT_EQ(scaled_quant_table(0, 100)[0], 1);
  EXPECT_EQ(scaled_quant_table(1, 1)[0], 255);
}

TEST(BaselineJpeg, RefusesWhatItCannotEncode) {
  const Image rgba{4, 4, 4, std::vector<std::uint8_t>(64)};
  EXPECT_EQ(encode_baseline_jpeg(rgba.view(), 86).error(), "JPEG encoding needs an RGB picture");
  const Image empty{0, 4, 3, {}};
  EXPECT_EQ(encode_baseline_jpeg(empty.view(), 86).error(),
            "Image dimensions are too large or zero for JPEG");
  const Image wide{65536, 1, 3, std::vector<std::uint8_t>(65536 * 3)};
  EXPECT_FALSE(encode_baseline_jpeg(wide.view(), 86).ok());
}

}  // namespace
}  // namespace kavren

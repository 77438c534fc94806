#include "pc/baseline_jpeg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace kavren {
namespace {

// Row-order index of the k-th coefficient in zig-zag order.
constexpr std::uint8_t ZIGZAG[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example quantisation tables of the JPEG standard (luminance,
// chrominance), row order.
constexpr std::uint8_t BASE_TABLES[2][64] = {
    {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99},
    {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
     99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}};

// The standard's Huffman tables: code counts per length 1..16, then the
// symbols in code order.
struct HuffmanDefinition {
  std::uint8_t counts[16];
  std::vector<std::uint8_t> symbols;
};

const HuffmanDefinition DC_LUMINANCE{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanDefinition DC_CHROMINANCE{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanDefinition AC_LUMINANCE{
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
     0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
     0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
     0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
     0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanDefinition AC_CHROMINANCE{
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
     0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
     0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
     0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
     0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
     0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};
using CodeTable = std::array<Code, 256>;

// Canonical codes: within a length codes count up, and each longer length
// continues from the last code shifted left by one.
CodeTable code_table(const HuffmanDefinition& huffman) {
  CodeTable table{};
  std::uint16_t code = 0;
  std::size_t next = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < huffman.counts[length - 1]; ++i) {
      table[huffman.symbols[next++]] = {code++, static_cast<std::uint8_t>(length)};
    }
    code = static_cast<std::uint16_t>(code << 1);
  }
  return table;
}

// Entropy-coded bytes: a 0xFF byte is followed by a stuffed 0x00.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void put(std::uint32_t bits, int length) {
    buffer_ = (buffer_ << length) | (bits & ((1u << length) - 1));
    count_ += length;
    while (count_ >= 8) {
      count_ -= 8;
      emit(static_cast<std::uint8_t>(buffer_ >> count_));
    }
  }
  void put(const Code& code) { put(code.bits, code.length); }

  // The last byte is completed with 1 bits.
  void finish() {
    if (count_ > 0) put(0x7F, 8 - count_);
  }

 private:
  void emit(std::uint8_t byte) {
    out_.push_back(byte);
    if (byte == 0xFF) out_.push_back(0x00);
  }

  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

int magnitude_bits(int value) { return std::bit_width(static_cast<unsigned>(std::abs(value))); }

// The bits that follow a category code: the value itself, or for a
// negative value its one's complement.
std::uint32_t magnitude_code(int value, int bits) {
  return static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << bits) - 1);
}

struct Component {
  std::array<float, 64> reciprocal;  // 1 / (quantiser x transform scale), row order
  const CodeTable* dc;
  const CodeTable* ac;
  int predictor = 0;
};

// One 8-point forward DCT along `Stride` in the scaled form of Arai, Agui
// and Nakajima: after both passes, coefficient (u, v) is the true one times
// 8 a(u) a(v), with a(0) = 1 and a(k) = sqrt(2) cos(k pi / 16); the
// quantiser divides that factor out.
template <int Stride>
void scaled_dct(float* d) {
  const float t0 = d[0] + d[7 * Stride], t7 = d[0] - d[7 * Stride];
  const float t1 = d[Stride] + d[6 * Stride], t6 = d[Stride] - d[6 * Stride];
  const float t2 = d[2 * Stride] + d[5 * Stride], t5 = d[2 * Stride] - d[5 * Stride];
  const float t3 = d[3 * Stride] + d[4 * Stride], t4 = d[3 * Stride] - d[4 * Stride];

  const float e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  d[0] = e10 + e11;
  d[4 * Stride] = e10 - e11;
  const float z1 = (e12 + e13) * 0.707106781f;
  d[2 * Stride] = e13 + z1;
  d[6 * Stride] = e13 - z1;

  const float o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
  const float z5 = (o10 - o12) * 0.382683433f;
  const float z2 = 0.541196100f * o10 + z5;
  const float z4 = 1.306562965f * o12 + z5;
  const float z3 = o11 * 0.707106781f;
  const float z11 = t7 + z3, z13 = t7 - z3;
  d[5 * Stride] = z13 + z2;
  d[3 * Stride] = z13 - z2;
  d[Stride] = z11 + z4;
  d[7 * Stride] = z11 - z4;
}

// Transforms, quantises and codes one 8 x 8 block of level-shifted samples
// (the block is overwritten).
void encode_block(float* block, Component& component, BitWriter& writer) {
  for (int y = 0; y < 8; ++y) scaled_dct<1>(block + y * 8);
  for (int x = 0; x < 8; ++x) scaled_dct<8>(block + x);

  // Rounded half away from zero. Eight-bit samples keep every coefficient
  // within these bounds; the clamp only guards the code tables.
  int quantised[64];  // row order
  for (int i = 0; i < 64; ++i) {
    const float scaled = block[i] * component.reciprocal[i];
    quantised[i] = std::clamp(static_cast<int>(scaled + std::copysign(0.5f, scaled)), -1023, 1023);
  }
  quantised[0] = std::clamp(
      static_cast<int>(block[0] * component.reciprocal[0] + std::copysign(0.5f, block[0])), -1024,
      1023);
  int zigzag[64];
  std::uint64_t nonzero = 0;  // bit k: coefficient k (zig-zag order) is not 0
  for (int k = 0; k < 64; ++k) {
    zigzag[k] = quantised[ZIGZAG[k]];
    nonzero |= std::uint64_t{zigzag[k] != 0} << k;
  }

  const int diff = zigzag[0] - component.predictor;
  component.predictor = zigzag[0];
  const int dc_bits = magnitude_bits(diff);
  writer.put((*component.dc)[dc_bits]);
  if (dc_bits > 0) writer.put(magnitude_code(diff, dc_bits), dc_bits);

  int last = 0;
  for (std::uint64_t rest = nonzero & ~std::uint64_t{1}; rest != 0; rest &= rest - 1) {
    const int k = std::countr_zero(rest);
    int run = k - last - 1;
    for (; run > 15; run -= 16) writer.put((*component.ac)[0xF0]);
    const int bits = magnitude_bits(zigzag[k]);
    writer.put((*component.ac)[(run << 4) | bits]);
    writer.put(magnitude_code(zigzag[k], bits), bits);
    last = k;
  }
  if (last < 63) writer.put((*component.ac)[0x00]);
}

// Each channel value's share of Y - 128, Cb - 128 and Cr - 128 (BT.601,
// full range), so that a pixel costs three lookups and additions.
struct ColourTables {
  float r[256][3], g[256][3], b[256][3];
};

ColourTables colour_tables() {
  ColourTables t{};
  for (int v = 0; v < 256; ++v) {
    const float f = static_cast<float>(v);
    t.r[v][0] = 0.299f * f - 128.0f;
    t.g[v][0] = 0.587f * f;
    t.b[v][0] = 0.114f * f;
    t.r[v][1] = -0.168736f * f;
    t.g[v][1] = -0.331264f * f;
    t.b[v][1] = 0.5f * f;
    t.r[v][2] = 0.5f * f;
    t.g[v][2] = -0.418688f * f;
    t.b[v][2] = -0.081312f * f;
  }
  return t;
}

void put16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_segment(std::vector<std::uint8_t>& out, std::uint8_t marker,
                 const std::vector<std::uint8_t>& body) {
  out.push_back(0xFF);
  out.push_back(marker);
  put16(out, body.size() + 2);
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> huffman_segment(std::uint8_t class_and_id,
                                          const HuffmanDefinition& huffman) {
  std::vector<std::uint8_t> body{class_and_id};
  body.insert(body.end(), huffman.counts, huffman.counts + 16);
  body.insert(body.end(), huffman.symbols.begin(), huffman.symbols.end());
  return body;
}

}  // namespace

std::array<std::uint8_t, 64> scaled_quant_table(int table, int quality) {
  quality = std::clamp(quality, 1, 100);
  const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  std::array<std::uint8_t, 64> out{};
  for (int i = 0; i < 64; ++i) {
    const int v = (BASE_TABLES[table][i] * scale + 50) / 100;
    out[i] = static_cast<std::uint8_t>(std::clamp(v, 1, 255));
  }
  return out;
}

Result<std::vector<std::uint8_t>> encode_baseline_jpeg(ImageView rgb, int quality,
                                                       const RowsReady* ready) {
  if (rgb.channels != 3) return error("JPEG encoding needs an RGB picture");
  if (rgb.width == 0 || rgb.height == 0 || rgb.width > 65535 || rgb.height > 65535) {
    return error("Image dimensions are too large or zero for JPEG");
  }
  const std::uint32_t width = rgb.width;
  const std::uint32_t height = rgb.height;
  const std::array<std::uint8_t, 64> tables[2] = {scaled_quant_table(0, quality),
                                                  scaled_quant_table(1, quality)};

  std::vector<std::uint8_t> out;
  out.reserve(std::size_t{width} * height / 2 + 1024);
  out.insert(out.end(), {0xFF, 0xD8});
  put_segment(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0});
  put_segment(out, 0xC0,
              {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
               static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 3, 1, 0x11,
               0, 2, 0x11, 1, 3, 0x11, 1});
  for (std::uint8_t t = 0; t < 2; ++t) {
    std::vector<std::uint8_t> body{t};
    for (int k = 0; k < 64; ++k) body.push_back(tables[t][ZIGZAG[k]]);
    put_segment(out, 0xDB, body);
  }
  put_segment(out, 0xC4, huffman_segment(0x00, DC_LUMINANCE));
  put_segment(out, 0xC4, huffman_segment(0x10, AC_LUMINANCE));
  put_segment(out, 0xC4, huffman_segment(0x01, DC_CHROMINANCE));
  put_segment(out, 0xC4, huffman_segment(0x11, AC_CHROMINANCE));
  put_segment(out, 0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

  static const CodeTable dc_luma = code_table(DC_LUMINANCE);
  static const CodeTable ac_luma = code_table(AC_LUMINANCE);
  static const CodeTable dc_chroma = code_table(DC_CHROMINANCE);
  static const CodeTable ac_chroma = code_table(AC_CHROMINANCE);
  Component components[3] = {
      {{}, &dc_luma, &ac_luma}, {{}, &dc_chroma, &ac_chroma}, {{}, &dc_chroma, &ac_chroma}};
  double a[8] = {1.0};
  for (int k = 1; k < 8; ++k) a[k] = std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 64; ++i) {
      const double divisor = tables[c == 0 ? 0 : 1][i] * a[i / 8] * a[i % 8] * 8;
      components[c].reciprocal[i] = static_cast<float>(1.0 / divisor);
    }
  }

  static const ColourTables colour = colour_tables();
  BitWriter writer(out);
  float blocks[3][64];
  for (std::uint32_t by = 0; by < height; by += 8) {
    if (ready) ready->wait(std::min(by + 8, height));
    for (std::uint32_t bx = 0; bx < width; bx += 8) {
      for (std::uint32_t y = 0; y < 8; ++y) {
        const std::uint32_t sy = std::min(by + y, height - 1);
        const std::uint8_t* row = rgb.pixels + std::size_t{sy} * width * 3;
        for (std::uint32_t x = 0; x < 8; ++x) {
          const std::uint8_t* p = row + std::size_t{std::min(bx + x, width - 1)} * 3;
          const float* r = colour.r[p[0]];
          const float* g = colour.g[p[1]];
          const float* b = colour.b[p[2]];
          for (int c = 0; c < 3; ++c) blocks[c][y * 8 + x] = r[c] + g[c] + b[c];
        }
      }
      for (int c = 0; c < 3; ++c) encode_block(blocks[c], components[c], writer);
    }
  }
  writer.finish();
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace kavren

#include "platform/linux/x11_pixels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavren::x11 {
namespace {

// R and B trade places and X becomes 255: shifts and masks on whole 32-bit
// words, four at a time where SSE2 is there.
inline std::uint32_t convert(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
}

void convert_row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
  std::uint32_t x = 0;
#if defined(__SSE2__)
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const __m128i green = _mm_set1_epi32(0xFF00);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= width; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + std::size_t{x} * 4));
    const __m128i red = _mm_and_si128(_mm_srli_epi32(p, 16), low_byte);
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(p, low_byte), 16);
    const __m128i v =
        _mm_or_si128(_mm_or_si128(red, blue), _mm_or_si128(_mm_and_si128(p, green), alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t{x} * 4), v);
  }
#endif
  for (; x < width; ++x) {
    std::uint32_t p;
    std::memcpy(&p, in + std::size_t{x} * 4, 4);
    const std::uint32_t v = convert(p);
    std::memcpy(out + std::size_t{x} * 4, &v, 4);
  }
}

}  // namespace

void bgrx_to_rgba(const std::uint8_t* src, std::size_t stride, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* dst) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    convert_row(src + y * stride, dst + y * row_bytes, width);
  }
}

}  // namespace kavren::x11

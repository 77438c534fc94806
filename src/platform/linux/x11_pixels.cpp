#include "platform/linux/x11_pixels.h"

#include <cstring>

namespace kavren::x11 {

void bgrx_to_rgba(const std::uint8_t* src, std::size_t stride, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* dst) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = src + y * stride;
    std::uint8_t* out = dst + y * row_bytes;
    // Whole 32-bit words with shifts and masks only, so the compiler turns the
    // loop into plain SIMD; memcpy keeps the loads free of alignment and
    // aliasing assumptions.
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, in + std::size_t{x} * 4, 4);
      const std::uint32_t v =
          ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
      std::memcpy(out + std::size_t{x} * 4, &v, 4);
    }
  }
}

}  // namespace kavren::x11

// Pixel conversion from the X server's 32-bit TrueColor layout to RGBA.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavren::x11 {

// Rows of little-endian 0xXXRRGGBB pixels (bytes B, G, R, X), `stride` bytes
// apart, to packed R, G, B, 255. One pass; `dst` holds width * height * 4.
void bgrx_to_rgba(const std::uint8_t* src, std::size_t stride, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* dst);

}  // namespace kavren::x11

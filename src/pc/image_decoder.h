// The image-decoder facility: a PNG file into 8-bit RGB pixels. The codec
// unit implements it with libpng.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "pc/image.h"

namespace kavren {

// What one decoded picture may take in memory, in its own sample format.
inline constexpr std::uint64_t DECODE_MEMORY_LIMIT = 536870912;  // 512 MiB

struct ImageDecoder {
  virtual ~ImageDecoder() = default;
  // Any PNG (palette, grey, 16-bit, interlaced) as 8-bit RGB; alpha and
  // transparency are dropped, not blended. A picture whose declared size
  // needs more than DECODE_MEMORY_LIMIT fails before anything is allocated.
  // Errors read "Format error decoding Png: ..." or "Memory limit exceeded".
  // Any thread.
  virtual Result<Image> png_rgb(std::span<const std::uint8_t> bytes) const = 0;
};

}  // namespace kavren

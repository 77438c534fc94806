// PNG files through libpng into 8-bit RGB, within a memory limit.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"
#include "pc/image.h"

namespace kavren {

// The limit counts the decoded picture in its own sample format (bit depth
// and channels as stored, palettes expanded), checked on the declared size
// before any pixel memory is taken.
Result<Image> decode_png_rgb(std::span<const std::uint8_t> bytes, std::uint64_t memory_limit);

}  // namespace kavren

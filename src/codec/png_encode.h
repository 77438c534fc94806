// PNG files through libpng, tuned for speed: a low zlib level and a cheap
// filter, since a full-screen capture is saved on the command's path.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "pc/image.h"

namespace kavren {

// An 8-bit PNG of a grey, RGB or RGBA picture (colour type 0, 2 or 6) in
// memory. The error is libpng's text.
Result<std::vector<std::uint8_t>> encode_png(ImageView picture);

}  // namespace kavren

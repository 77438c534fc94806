// JPEG previews through libjpeg-turbo.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "pc/image.h"
#include "pc/image_encoder.h"

namespace kavren {

// A baseline JFIF 1.02 file of an RGB picture in memory: density 1 x 1 unit
// 0, 4:4:4, the standard tables scaled to `quality`, standard Huffman
// tables, no restart markers, no Exif or profile. Segments in the order SOI,
// APP0, SOF0, DQT x2, DHT x4, SOS. The error is libjpeg's text. With
// `ready`, each row is read only once it has it.
Result<std::vector<std::uint8_t>> encode_jpeg(ImageView rgb, int quality,
                                              const RowsReady* ready = nullptr);

}  // namespace kavren

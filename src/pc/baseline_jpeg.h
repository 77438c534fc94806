// A baseline JPEG writer of the program's own, for a platform whose image
// library cannot be told the tables and the chroma sampling (the Windows
// Imaging Component ignores both under Wine and offers no way to order the
// segments). Portable, so that it is tested against libjpeg on Linux too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "pc/image.h"
#include "pc/image_encoder.h"

namespace kavren {

// A baseline JFIF 1.02 file of an RGB picture in memory: density 1 x 1 unit
// 0; Y, Cb, Cr (BT.601, full range) each sampled 1 x 1; the standard
// luminance and chrominance tables scaled to `quality` (1 to 100, the usual
// scale); the standard Huffman tables; one interleaved scan, no restart
// markers; edge blocks repeat the last column and row. Segments in the order
// SOI, APP0, SOF0, DQT x2, DHT x4, SOS, EOI. With `ready`, each row is read
// only once it has it. Any thread.
Result<std::vector<std::uint8_t>> encode_baseline_jpeg(ImageView rgb, int quality,
                                                       const RowsReady* ready = nullptr);

// The standard table (0 luminance, 1 chrominance) scaled to `quality`, in
// row order: each value v becomes the larger of 1 and (v * s + 50) / 100,
// at most 255, with s = 5000 / quality below 50, else 200 - 2 * quality.
std::array<std::uint8_t, 64> scaled_quant_table(int table, int quality);

}  // namespace kavren

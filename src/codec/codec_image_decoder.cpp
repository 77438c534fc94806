/*
 * Serves the image-decoder facility through decode_png_rgb, always with the program-wide
 * DECODE_MEMORY_LIMIT.
 */
#include "codec/codec_image_decoder.h"

#include "codec/png_decode.h"

namespace kavren {

Result<Image> CodecImageDecoder::png_rgb(std::span<const std::uint8_t> bytes) const {
  return decode_png_rgb(bytes, DECODE_MEMORY_LIMIT);
}

}  // namespace kavren

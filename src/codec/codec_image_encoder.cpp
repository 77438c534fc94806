/*
 * Serves the image-encoder facility through the JPEG and PNG encoders; both JPEG methods use the
 * one JPEG_QUALITY, and the row-by-row form passes its gate so each row is read only once it is
 * ready.
 */
#include "codec/codec_image_encoder.h"

#include "codec/jpeg_encode.h"
#include "codec/png_encode.h"

namespace kavren {

Result<std::vector<std::uint8_t>> CodecImageEncoder::jpeg(ImageView rgb) const {
  return encode_jpeg(rgb, JPEG_QUALITY);
}

Result<std::vector<std::uint8_t>> CodecImageEncoder::jpeg_as_rows_come(
    ImageView rgb, const RowsReady& ready) const {
  return encode_jpeg(rgb, JPEG_QUALITY, &ready);
}

Result<std::vector<std::uint8_t>> CodecImageEncoder::png(ImageView picture) const {
  return encode_png(picture);
}

}  // namespace kavren

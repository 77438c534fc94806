// The image-encoder facility on libjpeg-turbo and libpng.
#pragma once

#include "pc/image_encoder.h"

namespace kavren {

struct CodecImageEncoder : ImageEncoder {
  Result<std::vector<std::uint8_t>> jpeg(ImageView rgb) const override;
  Result<std::vector<std::uint8_t>> jpeg_as_rows_come(ImageView rgb,
                                                      const RowsReady& ready) const override;
  Result<std::vector<std::uint8_t>> png(ImageView picture) const override;
};

}  // namespace kavren

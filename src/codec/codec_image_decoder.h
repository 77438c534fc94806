// The image-decoder facility on libpng.
#pragma once

#include "pc/image_decoder.h"

namespace kavren {

struct CodecImageDecoder : ImageDecoder {
  Result<Image> png_rgb(std::span<const std::uint8_t> bytes) const override;
};

}  // namespace kavren

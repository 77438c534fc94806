// The image-decoder facility of the Windows build on the Windows Imaging
// Component.
#pragma once

#include "pc/image_decoder.h"

namespace kavren::win32 {

struct WicImageDecoder final : ImageDecoder {
  // The declared size is checked against DECODE_MEMORY_LIMIT from the file's
  // own header before WIC sees the bytes, counted as the Linux decoder counts
  // it; then WIC's PNG decoder and its converter to 32-bit BGRA (the one
  // target that every WIC reaches from every PNG format, Wine's too), and
  // alpha dropped without blending. Errors read "Format error decoding Png: " and
  // the system's text. Any thread.
  Result<Image> png_rgb(std::span<const std::uint8_t> bytes) const override;
};

}  // namespace kavren::win32

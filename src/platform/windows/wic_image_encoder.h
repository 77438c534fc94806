// The image-encoder facility of the Windows build: PNG through the Windows
// Imaging Component, JPEG through the program's own baseline writer (WIC
// cannot be held to the tables, sampling and segment order the previews
// need; under Wine it ignores every JPEG option).
#pragma once

#include "pc/image_encoder.h"

namespace kavren::win32 {

struct WicImageEncoder final : ImageEncoder {
  // encode_baseline_jpeg at JPEG_QUALITY. Any thread.
  Result<std::vector<std::uint8_t>> jpeg(ImageView rgb) const override;
  // The same, reading each band of rows once `ready` has it. Any thread.
  Result<std::vector<std::uint8_t>> jpeg_as_rows_come(ImageView rgb,
                                                      const RowsReady& ready) const override;
  // 8-bit grey, RGB or RGBA (colour type 0, 2 or 6), not interlaced, the
  // "up" filter where the system offers the choice. The error is the
  // system's text of the failing step. Any thread.
  Result<std::vector<std::uint8_t>> png(ImageView picture) const override;
};

}  // namespace kavren::win32

// The image encoders the screenshots use (JPEG previews, PNG files); the
// codec units implement them with libjpeg-turbo and libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "pc/image.h"

namespace kavren {

inline constexpr int JPEG_QUALITY = 86;

// The rows of a picture that another thread is still writing, top first.
struct RowsReady {
  virtual ~RowsReady() = default;
  // Returns once at least the first `rows` rows are complete. Any thread.
  virtual void wait(std::uint32_t rows) const = 0;
};

struct ImageEncoder {
  virtual ~ImageEncoder() = default;
  // Baseline JFIF 1.02 of an RGB picture, 4:4:4, quality 86, standard
  // Huffman tables, no restart markers, no Exif or profile. Any thread.
  virtual Result<std::vector<std::uint8_t>> jpeg(ImageView rgb) const = 0;
  // The same file, of a picture whose rows are still being written: a row is
  // read only once `ready` has it, so the encoding overlaps the writing. An
  // encoder that cannot take rows as they come waits for all of them. Any
  // thread.
  virtual Result<std::vector<std::uint8_t>> jpeg_as_rows_come(ImageView rgb,
                                                              const RowsReady& ready) const {
    ready.wait(rgb.height);
    return jpeg(rgb);
  }
  // An 8-bit PNG file of an RGB or RGBA picture (colour type 2 or 6). Any thread.
  virtual Result<std::vector<std::uint8_t>> png(ImageView picture) const = 0;
};

}  // namespace kavren

// 8-bit pictures and the arithmetic the screenshots rely on: fitting,
// resampling, dropping alpha, grey. Pixels row by row, top row first, no
// padding; all sRGB.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/resample_filter.h"

namespace kavren {

// A picture someone else owns.
struct ImageView {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;  // 1 grey, 3 RGB, 4 RGBA
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> pixels;  // width * height * channels bytes

  ImageView view() const { return {pixels.data(), width, height, channels}; }
};

struct PreviewSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float scale = 1.0f;  // below 1 when the picture shrinks
};

inline constexpr std::uint32_t PREVIEW_MAX_WIDTH = 1600;
inline constexpr std::uint32_t PREVIEW_MAX_HEIGHT = 1000;

// The preview size of a width x height capture in 32-bit float arithmetic:
// at most 1600 wide, at most 1000 high when `limit_height`, never larger.
PreviewSize fit_preview(std::uint32_t width, std::uint32_t height, bool limit_height);

// Resizes to exactly width x height: vertical pass into 32-bit floats, then
// horizontal, normalised weights, results limited to 0..255 and rounded
// halves away from zero. Same size: an exact copy. No source pixels: zeros.
Image resample(ImageView source, std::uint32_t width, std::uint32_t height, ResampleFilter filter);

// As resample, but only the first `keep` channels of the source are
// resampled and written (an RGBA source with keep 3 gives RGB): the alpha
// byte costs nothing when it is dropped next anyway.
Image resample_channels(ImageView source, std::uint32_t width, std::uint32_t height,
                        ResampleFilter filter, std::uint32_t keep);

// As resample_channels, into `target`, whose size and channels (at most the
// source's) say what to make; its pixels must already have that size. The
// rows are made in blocks, and this call makes every `parts`-th block from
// block `part` on: `parts` calls, one a thread, make the whole picture. Calls
// `rows_done(n)`, when given, each time all of this call's rows above row n
// are complete, the last time with n = target.height.
void resample_into(ImageView source, Image& target, ResampleFilter filter,
                   const std::function<void(std::uint32_t)>& rows_done, std::uint32_t part = 0,
                   std::uint32_t parts = 1);

// Drops the alpha byte; nothing is blended.
Image rgba_to_rgb(ImageView rgba);

// BT.709 luminance of an RGB picture, one byte per pixel.
Image rgb_to_grey(ImageView rgb);

// The luminance row of the BT.709 RGB-to-XYZ matrix, computed in 32-bit floats.
struct LumaWeights {
  float r, g, b;
};
LumaWeights bt709_luma_weights();

}  // namespace kavren

#include "pc/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "pc/resample_passes.h"

namespace kavren {

namespace {

// Float to unsigned 32-bit, saturating; NaN gives 0.
std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

void copy_channels(ImageView source, std::uint32_t keep, std::uint8_t* out) {
  const std::size_t count = static_cast<std::size_t>(source.width) * source.height;
  if (keep == source.channels) {
    std::memcpy(out, source.pixels, count * keep);
    return;
  }
  const std::uint8_t* in = source.pixels;
  for (std::size_t i = 0; i < count; ++i, in += source.channels, out += keep) {
    for (std::uint32_t c = 0; c < keep; ++c) out[c] = in[c];
  }
}

Image copy_channels(ImageView source, std::uint32_t keep) {
  Image image{source.width, source.height, keep, {}};
  image.pixels.resize(static_cast<std::size_t>(source.width) * source.height * keep);
  copy_channels(source, keep, image.pixels.data());
  return image;
}

}  // namespace

PreviewSize fit_preview(std::uint32_t width, std::uint32_t height, bool limit_height) {
  float scale = static_cast<float>(PREVIEW_MAX_WIDTH) / static_cast<float>(width);
  if (limit_height) {
    scale = std::fmin(scale, static_cast<float>(PREVIEW_MAX_HEIGHT) / static_cast<float>(height));
  }
  scale = scale < 1.0f ? scale : 1.0f;
  const float w = std::fmax(std::round(static_cast<float>(width) * scale), 1.0f);
  const float h = std::fmax(std::round(static_cast<float>(height) * scale), 1.0f);
  return {saturate_u32(w), saturate_u32(h), scale};
}

Image resample_channels(ImageView source, std::uint32_t width, std::uint32_t height,
                        ResampleFilter filter, std::uint32_t keep) {
  keep = std::min(keep, source.channels);
  Image target{width, height, keep, {}};
  target.pixels.resize(static_cast<std::size_t>(width) * height * keep);
  resample_into(source, target, filter, nullptr);
  return target;
}

void resample_into(ImageView source, Image& target, ResampleFilter filter,
                   const std::function<void(std::uint32_t)>& rows_done, std::uint32_t part,
                   std::uint32_t parts) {
  const std::uint32_t width = target.width, height = target.height, keep = target.channels;
  const auto done = [&rows_done](std::uint32_t rows) {
    if (rows_done) rows_done(rows);
  };
  parts = std::max(parts, 1u);
  const bool trivial = source.width == 0 || source.height == 0 || width == 0 || height == 0 ||
                       (width == source.width && height == source.height);
  if (trivial || part >= parts) {
    if (trivial && part == 0) {
      if (width == source.width && height == source.height) {
        copy_channels(source, keep, target.pixels.data());
      } else {
        std::fill(target.pixels.begin(), target.pixels.end(), std::uint8_t{0});
      }
    }
    return done(height);
  }

  const Taps rows = make_taps(source.height, height, filter);
  const Taps columns = make_taps(source.width, width, filter);
  const std::size_t row_length = static_cast<std::size_t>(source.width) * source.channels;
  // One spare pixel at the end of each float row lets the last pixel be
  // read four lanes wide.
  const std::size_t stride = row_length + 4;
  // Rows are done in blocks whose floats are still in cache when the
  // horizontal pass reads them.
  const std::uint32_t block = static_cast<std::uint32_t>(
      std::clamp<std::size_t>((384 * 1024) / (stride * sizeof(float)) / 8 * 8, 8, 64));
  std::vector<float> floats(stride * block, 0.0f);
  const std::size_t out_stride = static_cast<std::size_t>(width) * keep;
  const std::uint64_t step = std::uint64_t{block} * parts;
  for (std::uint64_t first = std::uint64_t{block} * part; first < height; first += step) {
    const auto start = static_cast<std::uint32_t>(first);
    const std::uint32_t end = std::min(height, start + block);
    std::uint8_t* block_out = target.pixels.data() + start * out_stride;
    if (!(source.channels == 4 &&
          resample_rgba_block(source.pixels, row_length, rows, columns, start, end, width, keep,
                              floats.data(), block_out, out_stride))) {
      vertical_pass(source.pixels, row_length, rows, start, end, floats.data(), stride);
      horizontal_pass(floats.data(), stride, end - start, source.channels, columns, width, keep,
                      block_out, out_stride);
    }
    // This call's next rows start a whole round of blocks further on.
    if (first + step < height) done(static_cast<std::uint32_t>(first + step));
  }
  done(height);
}

Image resample(ImageView source, std::uint32_t width, std::uint32_t height, ResampleFilter filter) {
  return resample_channels(source, width, height, filter, source.channels);
}

Image rgba_to_rgb(ImageView rgba) { return copy_channels(rgba, 3); }

LumaWeights bt709_luma_weights() {
  const float xr = 0.64f, yr = 0.33f, xg = 0.30f, yg = 0.60f, xb = 0.15f, yb = 0.06f;
  const float xw = 0.3127f, yw = 0.3290f;
  // Columns: the primaries' XYZ with Y = 1.
  const float m[3][3] = {{xr / yr, xg / yg, xb / yb},
                         {1.0f, 1.0f, 1.0f},
                         {(1.0f - xr - yr) / yr, (1.0f - xg - yg) / yg, (1.0f - xb - yb) / yb}};
  const float white[3] = {xw / yw, 1.0f, (1.0f - xw - yw) / yw};
  // Solve m * s = white by Cramer's rule; s scales each primary, and the
  // luminance row is s itself since the primaries' Y is 1.
  auto det = [](const float a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const float d = det(m);
  float s[3];
  for (int c = 0; c < 3; ++c) {
    float a[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) a[r][k] = k == c ? white[r] : m[r][k];
    }
    s[c] = det(a) / d;
  }
  return {s[0], s[1], s[2]};
}

Image rgb_to_grey(ImageView rgb) {
  const LumaWeights k = bt709_luma_weights();
  const float scale = 1.0f / 255.0f;
  Image grey{rgb.width, rgb.height, 1, {}};
  const std::size_t count = static_cast<std::size_t>(rgb.width) * rgb.height;
  grey.pixels.resize(count);
  const std::uint8_t* in = rgb.pixels;
  for (std::size_t i = 0; i < count; ++i, in += rgb.channels) {
    const float r = static_cast<float>(in[0]) * scale;
    const float g = static_cast<float>(in[1]) * scale;
    const float b = static_cast<float>(in[2]) * scale;
    const float luma = k.r * r + k.g * g + k.b * b;
    grey.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::round(luma * 255.0f), 0.0f, 255.0f));
  }
  return grey;
}

}  // namespace kavren

#include "pc/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavren {

namespace {

// Float to unsigned 32-bit, saturating; NaN gives 0.
std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

float sinc(float t) {
  if (t == 0.0f) return 1.0f;
  const float a = t * std::numbers::pi_v<float>;
  return std::sin(a) / a;
}

float lanczos3(float x) {
  if (std::fabs(x) < 3.0f) return sinc(x) * sinc(x / 3.0f);
  return 0.0f;
}

float triangle(float x) {
  if (std::fabs(x) < 1.0f) return 1.0f - std::fabs(x);
  return 0.0f;
}

// The weights of one pass, computed once per target index: target o reads
// source samples first[o] .. first[o] + count[o] - 1 with the weights at
// weights[o * stride].
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  std::size_t stride = 0;
};

Taps make_taps(std::uint32_t n, std::uint32_t m, ResampleFilter filter) {
  const float support = filter == ResampleFilter::lanczos3 ? 3.0f : 1.0f;
  float (*kernel)(float) = filter == ResampleFilter::lanczos3 ? lanczos3 : triangle;
  const float ratio = static_cast<float>(n) / static_cast<float>(m);
  const float sratio = ratio < 1.0f ? 1.0f : ratio;
  const float reach = support * sratio;
  Taps taps;
  taps.first.resize(m);
  taps.count.resize(m);
  taps.stride = static_cast<std::size_t>(std::ceil(reach)) * 2 + 2;
  taps.weights.assign(static_cast<std::size_t>(m) * taps.stride, 0.0f);
  for (std::uint32_t o = 0; o < m; ++o) {
    const float centre = (static_cast<float>(o) + 0.5f) * ratio;
    const auto left = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(centre - reach)),
                                               0, static_cast<std::int64_t>(n) - 1);
    const auto right = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(centre + reach)),
                                                left + 1, static_cast<std::int64_t>(n));
    const float shifted = centre - 0.5f;
    float* w = &taps.weights[o * taps.stride];
    float sum = 0.0f;
    for (std::int64_t i = left; i < right; ++i) {
      const float weight = kernel((static_cast<float>(i) - shifted) / sratio);
      w[i - left] = weight;
      sum += weight;
    }
    for (std::int64_t i = 0; i < right - left; ++i) w[i] /= sum;
    taps.first[o] = static_cast<std::uint32_t>(left);
    taps.count[o] = static_cast<std::uint32_t>(right - left);
  }
  return taps;
}

// Vertical pass: rows of `row_length` 8-bit samples into rows of floats. The
// taps run innermost so each block of samples sums in registers, in the
// same order as the plain formula.
void vertical_pass(const std::uint8_t* source, std::size_t row_length, const Taps& taps,
                   std::uint32_t target_rows, float* target, std::size_t target_stride) {
  for (std::uint32_t o = 0; o < target_rows; ++o) {
    const std::uint8_t* base = source + static_cast<std::size_t>(taps.first[o]) * row_length;
    const float* w = &taps.weights[o * taps.stride];
    const std::uint32_t count = taps.count[o];
    float* out = target + static_cast<std::size_t>(o) * target_stride;
    std::size_t j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= row_length; j += 16) {
      __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(),
             a3 = _mm_setzero_ps();
      const std::uint8_t* p = base + j;
      for (std::uint32_t k = 0; k < count; ++k, p += row_length) {
        const __m128 wk = _mm_set1_ps(w[k]);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
        const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
        a0 = _mm_add_ps(a0, _mm_mul_ps(wk, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero))));
        a1 = _mm_add_ps(a1, _mm_mul_ps(wk, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
        a2 = _mm_add_ps(a2, _mm_mul_ps(wk, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
        a3 = _mm_add_ps(a3, _mm_mul_ps(wk, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
      }
      _mm_storeu_ps(out + j, a0);
      _mm_storeu_ps(out + j + 4, a1);
      _mm_storeu_ps(out + j + 8, a2);
      _mm_storeu_ps(out + j + 12, a3);
    }
#endif
    for (; j < row_length; ++j) {
      float sum = 0.0f;
      const std::uint8_t* p = base + j;
      for (std::uint32_t k = 0; k < count; ++k, p += row_length) {
        sum += w[k] * static_cast<float>(*p);
      }
      out[j] = sum;
    }
  }
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0f, 255.0f)));
}

// Horizontal pass over one float row of `channels` samples per pixel (the
// row is padded to hold one more pixel, so four lanes can always be read),
// writing the first `keep` channels of each target pixel.
void horizontal_row(const float* row, std::uint32_t channels, const Taps& taps,
                    std::uint32_t target_width, std::uint32_t keep, std::uint8_t* out) {
#if defined(__SSE2__)
  if (channels >= 3) {
    const __m128 low = _mm_setzero_ps();
    const __m128 high = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    for (std::uint32_t o = 0; o < target_width; ++o) {
      const float* w = &taps.weights[o * taps.stride];
      const float* p = row + static_cast<std::size_t>(taps.first[o]) * channels;
      __m128 sum = _mm_setzero_ps();
      for (std::uint32_t k = 0; k < taps.count[o]; ++k, p += channels) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p)));
      }
      sum = _mm_min_ps(_mm_max_ps(sum, low), high);
      // Halves away from zero on non-negative values: whole part, plus one
      // when the exact remainder is at least one half.
      const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(sum));
      const __m128 up = _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(sum, whole), half), one);
      const __m128i ints = _mm_cvttps_epi32(_mm_add_ps(whole, up));
      const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(ints, ints), ints);
      const std::uint32_t bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
      std::memcpy(out + static_cast<std::size_t>(o) * keep, &bytes, keep);
    }
    return;
  }
#endif
  for (std::uint32_t o = 0; o < target_width; ++o) {
    const float* w = &taps.weights[o * taps.stride];
    for (std::uint32_t c = 0; c < keep; ++c) {
      const float* p = row + static_cast<std::size_t>(taps.first[o]) * channels + c;
      float sum = 0.0f;
      for (std::uint32_t k = 0; k < taps.count[o]; ++k, p += channels) sum += w[k] * *p;
      out[static_cast<std::size_t>(o) * keep + c] = to_byte(sum);
    }
  }
}

Image copy_channels(ImageView source, std::uint32_t keep) {
  Image image{source.width, source.height, keep, {}};
  const std::size_t count = static_cast<std::size_t>(source.width) * source.height;
  if (keep == source.channels) {
    image.pixels.assign(source.pixels, source.pixels + count * keep);
    return image;
  }
  image.pixels.resize(count * keep);
  const std::uint8_t* in = source.pixels;
  std::uint8_t* out = image.pixels.data();
  for (std::size_t i = 0; i < count; ++i, in += source.channels, out += keep) {
    for (std::uint32_t c = 0; c < keep; ++c) out[c] = in[c];
  }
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
  if (source.width == 0 || source.height == 0) {
    return {width, height, keep,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * keep, 0)};
  }
  if (width == source.width && height == source.height) return copy_channels(source, keep);
  Image target{width, height, keep, {}};
  target.pixels.resize(static_cast<std::size_t>(width) * height * keep);
  if (width == 0 || height == 0) return target;

  const Taps rows = make_taps(source.height, height, filter);
  const Taps columns = make_taps(source.width, width, filter);
  const std::size_t row_length = static_cast<std::size_t>(source.width) * source.channels;
  // One spare pixel at the end of each float row lets the last pixel be
  // read four lanes wide.
  const std::size_t stride = row_length + 4;
  // Rows are done in blocks, so the floats of a block are still in cache
  // when the horizontal pass reads them.
  const std::uint32_t block = std::max<std::uint32_t>(
      1, static_cast<std::uint32_t>(std::min<std::size_t>(height, (256 * 1024) / (stride * 4) + 1)));
  std::vector<float> floats(stride * block, 0.0f);
  Taps block_rows;
  block_rows.stride = rows.stride;
  for (std::uint32_t start = 0; start < height; start += block) {
    const std::uint32_t n = std::min(block, height - start);
    block_rows.first.assign(rows.first.begin() + start, rows.first.begin() + start + n);
    block_rows.count.assign(rows.count.begin() + start, rows.count.begin() + start + n);
    block_rows.weights.assign(rows.weights.begin() + static_cast<std::ptrdiff_t>(start * rows.stride),
                              rows.weights.begin() + static_cast<std::ptrdiff_t>((start + n) * rows.stride));
    vertical_pass(source.pixels, row_length, block_rows, n, floats.data(), stride);
    for (std::uint32_t r = 0; r < n; ++r) {
      horizontal_row(floats.data() + r * stride, source.channels, columns, width, keep,
                     target.pixels.data() + static_cast<std::size_t>(start + r) * width * keep);
    }
  }
  return target;
}

Image resample(ImageView source, std::uint32_t width, std::uint32_t height,
               ResampleFilter filter) {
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

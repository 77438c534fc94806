/*
 * Resamples 8-bit images in two separable passes driven by per-target weight tables. make_taps
 * turns a source length and a target length into a Taps table of first index, tap count and
 * normalised weights. vertical_pass blends source rows into float rows, and horizontal_pass blends
 * those float rows across into clamped, rounded 8-bit pixels. resample_rgba_block runs both passes
 * over a block of 4-channel rows, keeping two target rows interleaved per pixel in scratch. Each
 * call picks plain, SSE2 or AVX2 code from a process-wide limit and the processor's features, and
 * every path adds the same products in the same order.
 */
#include "pc/resample_passes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Where this stays undefined, #if reads it as 0, so every intrinsic path and its dispatch drop out
// and only the plain loops remain.
#define KAVREN_X86 1
#endif

namespace kavren {

namespace {

// The t == 0 case returns the limit 1 instead of computing 0 / 0.
float sinc(float t) {
  if (t == 0.0f) return 1.0f;
  const float a = t * std::numbers::pi_v<float>;
  return std::sin(a) / a;
}

// Zero outside |x| < 3, which is why make_taps gives this kernel a support of 3.
float lanczos3(float x) {
  if (std::fabs(x) < 3.0f) return sinc(x) * sinc(x / 3.0f);
  return 0.0f;
}

// Zero outside |x| < 1, matching a support of 1 in make_taps. Example: x = 0.25 gives 0.75.
float triangle(float x) {
  if (std::fabs(x) < 1.0f) return 1.0f - std::fabs(x);
  return 0.0f;
}

// Clamps before rounding so the cast only sees 0..255; std::round takes halves away from zero, so
// 2.5 gives 3 and 254.6 gives 255.
std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0f, 255.0f)));
}

// Target row o as floats: out[j] is the weighted sum down column j of source rows first[o] ..
// first[o] + count[o] - 1, for samples `from` to the row's end. Rows lie row_length samples apart,
// so each channel keeps its place. The vector versions call this with `from` set to their first
// unhandled sample.
void vertical_plain(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                    std::uint32_t o, std::size_t from, float* out) {
  const std::uint8_t* base = source + static_cast<std::size_t>(rows.first[o]) * row_length;
  const float* w = &rows.weights[o * rows.stride];
  for (std::size_t j = from; j < row_length; ++j) {
    float sum = 0.0f;
    const std::uint8_t* p = base + j;
    // Taps from k = 0 upwards, a sum starting at 0.0f, one product then one add: the vector lanes
    // repeat exactly this sequence for each sample, which is how they match bit for bit.
    for (std::uint32_t k = 0; k < rows.count[o]; ++k, p += row_length) {
      sum += w[k] * static_cast<float>(*p);
    }
    out[j] = sum;
  }
}

// One float row to one 8-bit target row: for each target pixel o and each of its first `keep`
// channels, sums the tap pixels from first[o], which lie `channels` floats apart. Output pixels
// are `keep` bytes apart, so channels at or past `keep` are never written.
void horizontal_plain(const float* row, std::uint32_t channels, const Taps& columns,
                      std::uint32_t width, std::uint32_t keep, std::uint8_t* out) {
  for (std::uint32_t o = 0; o < width; ++o) {
    const float* w = &columns.weights[o * columns.stride];
    for (std::uint32_t c = 0; c < keep; ++c) {
      const float* p = row + static_cast<std::size_t>(columns.first[o]) * channels + c;
      float sum = 0.0f;
      for (std::uint32_t k = 0; k < columns.count[o]; ++k, p += channels) sum += w[k] * *p;
      out[static_cast<std::size_t>(o) * keep + c] = to_byte(sum);
    }
  }
}

#if KAVREN_X86

// Writes `keep` bytes of a pixel; `wide` allows a 4-byte store whose spare
// byte the next pixel of the row overwrites.
inline void put_pixel(std::uint32_t bytes, std::uint8_t* out, std::uint32_t keep, bool wide) {
  // With keep == 4 the 4-byte store is exact. Otherwise the spare bytes land where pixel o + 1 of
  // the same row writes next, because pixels go out left to right; the byte loop serves the row's
  // last pixel.
  if (keep == 4 || wide) {
    std::memcpy(out, &bytes, 4);
  } else {
    for (std::uint32_t c = 0; c < keep; ++c) out[c] = static_cast<std::uint8_t>(bytes >> (8 * c));
  }
}

// Limits to 0..255 and rounds halves away from zero (on non-negative values:
// the whole part, plus one when the exact remainder is at least one half).
inline void store_pixel(__m128 sum, std::uint8_t* out, std::uint32_t keep, bool wide) {
  // Clamping first keeps the truncating conversion in range, and the remainder sum - whole is then
  // exact. Example: 254.5 gives whole 254 and remainder 0.5, so up is 1 and the byte is 255, as
  // to_byte gives.
  sum = _mm_min_ps(_mm_max_ps(sum, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(sum));
  const __m128 up =
      _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(sum, whole), _mm_set1_ps(0.5f)), _mm_set1_ps(1.0f));
  const __m128i ints = _mm_cvttps_epi32(_mm_add_ps(whole, up));
  // The values already lie in 0..255, so the saturating packs to 16 and then 8 bits keep them
  // unchanged; the low 32 bits then hold lanes 0..3 in byte order, the layout put_pixel writes
  // from.
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(ints, ints), ints);
  put_pixel(static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed)), out, keep, wide);
}

void vertical_sse2(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                   std::uint32_t o, float* out) {
  const std::uint8_t* base = source + static_cast<std::size_t>(rows.first[o]) * row_length;
  const float* w = &rows.weights[o * rows.stride];
  const std::uint32_t count = rows.count[o];
  const __m128i zero = _mm_setzero_si128();
  std::size_t j = 0;
  // Sixteen samples per step: the bytes are zero-extended to 16 and then 32 bits, so a0..a3 hold
  // samples j..j+3, j+4..j+7, j+8..j+11 and j+12..j+15, each summing its taps in vertical_plain's
  // order.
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
  // The plain tail starts at j, so each sample is written by exactly one loop. Example: row_length
  // 100 gives six vector steps up to 96, then four plain samples.
  vertical_plain(source, row_length, rows, o, j, out);
}

// Four rows at once share each broadcast weight and give four independent
// chains of additions.
void horizontal_sse2(const float* rows, std::size_t stride, std::uint32_t row_count,
                     std::uint32_t channels, const Taps& columns, std::uint32_t width,
                     std::uint32_t keep, std::uint8_t* out, std::size_t out_stride) {
  std::uint32_t r = 0;
  // Rows go in blocks of four. Each pixel is one unaligned load of four floats from its first
  // channel; with three channels, lane 3 holds the next float in the row. Any one to three rows
  // left over take the single-row loop below.
  for (; r + 4 <= row_count; r += 4) {
    const float* r0 = rows + r * stride;
    std::uint8_t* o0 = out + r * out_stride;
    for (std::uint32_t o = 0; o < width; ++o) {
      const float* w = &columns.weights[o * columns.stride];
      const float* p = r0 + static_cast<std::size_t>(columns.first[o]) * channels;
      __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(),
             s3 = _mm_setzero_ps();
      for (std::uint32_t k = 0; k < columns.count[o]; ++k, p += channels) {
        const __m128 wk = _mm_set1_ps(w[k]);
        s0 = _mm_add_ps(s0, _mm_mul_ps(wk, _mm_loadu_ps(p)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(wk, _mm_loadu_ps(p + stride)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(wk, _mm_loadu_ps(p + 2 * stride)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(wk, _mm_loadu_ps(p + 3 * stride)));
      }
      std::uint8_t* q = o0 + static_cast<std::size_t>(o) * keep;
      // wide is false only for the row's last target pixel, which therefore stores byte by byte.
      const bool wide = o + 1 < width;
      store_pixel(s0, q, keep, wide);
      store_pixel(s1, q + out_stride, keep, wide);
      store_pixel(s2, q + 2 * out_stride, keep, wide);
      store_pixel(s3, q + 3 * out_stride, keep, wide);
    }
  }
  for (; r < row_count; ++r) {
    const float* row = rows + r * stride;
    for (std::uint32_t o = 0; o < width; ++o) {
      const float* w = &columns.weights[o * columns.stride];
      const float* p = row + static_cast<std::size_t>(columns.first[o]) * channels;
      __m128 sum = _mm_setzero_ps();
      for (std::uint32_t k = 0; k < columns.count[o]; ++k, p += channels) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p)));
      }
      store_pixel(sum, out + r * out_stride + static_cast<std::size_t>(o) * keep, keep,
                  o + 1 < width);
    }
  }
}

// AVX2 without FMA: a fused multiply-add would round differently from the
// plain formula.
__attribute__((target("avx2"))) void vertical_avx2(const std::uint8_t* source,
                                                   std::size_t row_length, const Taps& rows,
                                                   std::uint32_t o, float* out) {
  const std::uint8_t* base = source + static_cast<std::size_t>(rows.first[o]) * row_length;
  const float* w = &rows.weights[o * rows.stride];
  const std::uint32_t count = rows.count[o];
  std::size_t j = 0;
  // Thirty-two samples per step: each 8-byte load is widened to eight 32-bit ints and converted,
  // so a0..a3 cover samples j..j+7 through j+24..j+31. Fewer than 32 remaining samples go to
  // vertical_plain.
  for (; j + 32 <= row_length; j += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
           a3 = _mm256_setzero_ps();
    const std::uint8_t* p = base + j;
    for (std::uint32_t k = 0; k < count; ++k, p += row_length) {
      const __m256 wk = _mm256_set1_ps(w[k]);
// The eight bytes at p + at, from the current tap's source row, as eight floats.
#define KAVREN_SAMPLES(at) \
  _mm256_cvtepi32_ps(      \
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + (at)))))
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, KAVREN_SAMPLES(0)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, KAVREN_SAMPLES(8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(wk, KAVREN_SAMPLES(16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(wk, KAVREN_SAMPLES(24)));
#undef KAVREN_SAMPLES
    }
    _mm256_storeu_ps(out + j, a0);
    _mm256_storeu_ps(out + j + 8, a1);
    _mm256_storeu_ps(out + j + 16, a2);
    _mm256_storeu_ps(out + j + 24, a3);
  }
  vertical_plain(source, row_length, rows, o, j, out);
}

// Eight rows at once, two per register.
__attribute__((target("avx2"))) std::uint32_t horizontal_avx2(
    const float* rows, std::size_t stride, std::uint32_t row_count, std::uint32_t channels,
    const Taps& columns, std::uint32_t width, std::uint32_t keep, std::uint8_t* out,
    std::size_t out_stride) {
  std::uint32_t r = 0;
  for (; r + 8 <= row_count; r += 8) {
    const float* r0 = rows + r * stride;
    std::uint8_t* o0 = out + r * out_stride;
    for (std::uint32_t o = 0; o < width; ++o) {
      const float* w = &columns.weights[o * columns.stride];
      const float* p = r0 + static_cast<std::size_t>(columns.first[o]) * channels;
      __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps(), s2 = _mm256_setzero_ps(),
             s3 = _mm256_setzero_ps();
      for (std::uint32_t k = 0; k < columns.count[o]; ++k, p += channels) {
        const __m256 wk = _mm256_set1_ps(w[k]);
        // _mm256_loadu2_m128(high, low) puts row r + 2i in the low half and row r + 2i + 1 in the
        // high half of s_i, so one broadcast weight serves all eight rows.
        s0 = _mm256_add_ps(s0, _mm256_mul_ps(wk, _mm256_loadu2_m128(p + stride, p)));
        s1 = _mm256_add_ps(s1,
                           _mm256_mul_ps(wk, _mm256_loadu2_m128(p + 3 * stride, p + 2 * stride)));
        s2 = _mm256_add_ps(s2,
                           _mm256_mul_ps(wk, _mm256_loadu2_m128(p + 5 * stride, p + 4 * stride)));
        s3 = _mm256_add_ps(s3,
                           _mm256_mul_ps(wk, _mm256_loadu2_m128(p + 7 * stride, p + 6 * stride)));
      }
      std::uint8_t* q = o0 + static_cast<std::size_t>(o) * keep;
      const bool wide = o + 1 < width;
      const __m256 low = _mm256_setzero_ps(), high = _mm256_set1_ps(255.0f);
      const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
      const __m256 sums[4] = {s0, s1, s2, s3};
      for (int i = 0; i < 4; ++i) {
        // As store_pixel, two pixels at a time.
        const __m256 sum = _mm256_min_ps(_mm256_max_ps(sums[i], low), high);
        const __m256 whole = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(sum));
        const __m256 up =
            _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(sum, whole), half, _CMP_GE_OQ), one);
        const __m256i ints = _mm256_cvttps_epi32(_mm256_add_ps(whole, up));
        // AVX2 packs work within each 128-bit half, so after both packs the low dword of each half
        // (elements 0 and 4) holds one row's pixel bytes.
        const __m256i words = _mm256_packs_epi32(ints, ints);
        const __m256i packed = _mm256_packus_epi16(words, words);
        put_pixel(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 0)),
                  q + (2 * i) * out_stride, keep, wide);
        put_pixel(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 4)),
                  q + (2 * i + 1) * out_stride, keep, wide);
      }
    }
  }
  // The count of rows done, a multiple of 8 and possibly 0; horizontal_pass hands the rest to
  // horizontal_sse2.
  return r;
}

// RGBA in pairs of rows: the floats of target rows o and o + 1 sit side by
// side per pixel (four of one row, then four of the other), so that the
// horizontal pass reads a pixel of two rows with one load.
__attribute__((target("avx2"))) void vertical_pair_avx2(const std::uint8_t* source,
                                                        std::size_t row_length, const Taps& rows,
                                                        std::uint32_t o, std::uint32_t o2,
                                                        float* pair) {
  const std::uint8_t* base_a = source + static_cast<std::size_t>(rows.first[o]) * row_length;
  const std::uint8_t* base_b = source + static_cast<std::size_t>(rows.first[o2]) * row_length;
  const float* wa = &rows.weights[o * rows.stride];
  const float* wb = &rows.weights[o2 * rows.stride];
  const std::uint32_t count_a = rows.count[o], count_b = rows.count[o2];
  std::size_t j = 0;
  // Both target rows sum their own taps in full, in the same order as vertical_plain, and only the
  // final values are interleaved.
  for (; j + 32 <= row_length; j += 32) {
    __m256 a[4], b[4];
    for (int i = 0; i < 4; ++i) a[i] = b[i] = _mm256_setzero_ps();
#define KAVREN_SAMPLES(p, at) \
  _mm256_cvtepi32_ps(         \
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>((p) + (at)))))
    const std::uint8_t* p = base_a + j;
    for (std::uint32_t k = 0; k < count_a; ++k, p += row_length) {
      const __m256 wk = _mm256_set1_ps(wa[k]);
      a[0] = _mm256_add_ps(a[0], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 0)));
      a[1] = _mm256_add_ps(a[1], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 8)));
      a[2] = _mm256_add_ps(a[2], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 16)));
      a[3] = _mm256_add_ps(a[3], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 24)));
    }
    p = base_b + j;
    for (std::uint32_t k = 0; k < count_b; ++k, p += row_length) {
      const __m256 wk = _mm256_set1_ps(wb[k]);
      b[0] = _mm256_add_ps(b[0], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 0)));
      b[1] = _mm256_add_ps(b[1], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 8)));
      b[2] = _mm256_add_ps(b[2], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 16)));
      b[3] = _mm256_add_ps(b[3], _mm256_mul_ps(wk, KAVREN_SAMPLES(p, 24)));
    }
#undef KAVREN_SAMPLES
    // Eight pixels; register i holds pixels 2i and 2i + 1 of its row.
    float* out = pair + j * 2;
    // 0x20 joins the low halves (pixel 2i of rows o and o2), 0x31 the high halves (pixel 2i + 1).
    // Each sample takes two floats, one per row, which is why `out` starts at pair + j * 2.
    for (int i = 0; i < 4; ++i) {
      _mm256_storeu_ps(out + 16 * i, _mm256_permute2f128_ps(a[i], b[i], 0x20));
      _mm256_storeu_ps(out + 16 * i + 8, _mm256_permute2f128_ps(a[i], b[i], 0x31));
    }
  }
  // Tail samples go one at a time into the same layout. Example: j = 5 is channel 1 of pixel 1, so
  // row o's value goes to index 9 and row o2's to 13.
  for (; j < row_length; ++j) {
    float sum_a = 0.0f, sum_b = 0.0f;
    const std::uint8_t* p = base_a + j;
    for (std::uint32_t k = 0; k < count_a; ++k, p += row_length)
      sum_a += wa[k] * static_cast<float>(*p);
    p = base_b + j;
    for (std::uint32_t k = 0; k < count_b; ++k, p += row_length)
      sum_b += wb[k] * static_cast<float>(*p);
    pair[(j / 4) * 8 + j % 4] = sum_a;
    pair[(j / 4) * 8 + 4 + j % 4] = sum_b;
  }
}

// The same rounding as store_pixel on both halves: the low half's pixel goes to `first` and the
// high half's to `second`, which is skipped when null.
__attribute__((target("avx2"))) inline void store_pair_avx2(__m256 sums, std::uint8_t* first,
                                                            std::uint8_t* second,
                                                            std::uint32_t keep, bool wide) {
  const __m256 sum =
      _mm256_min_ps(_mm256_max_ps(sums, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  const __m256 whole = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(sum));
  const __m256 up =
      _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(sum, whole), _mm256_set1_ps(0.5f), _CMP_GE_OQ),
                    _mm256_set1_ps(1.0f));
  const __m256i ints = _mm256_cvttps_epi32(_mm256_add_ps(whole, up));
  const __m256i words = _mm256_packs_epi32(ints, ints);
  const __m256i packed = _mm256_packus_epi16(words, words);
  put_pixel(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 0)), first, keep, wide);
  if (second != nullptr) {
    put_pixel(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 4)), second, keep, wide);
  }
}

// Both passes for target rows begin .. end of an RGBA source. `pairs` holds
// (end - begin + 1) / 2 pair rows of source-width * 8 floats.
__attribute__((target("avx2"))) void rgba_block_avx2(const std::uint8_t* source,
                                                     std::size_t row_length, const Taps& rows,
                                                     const Taps& columns, std::uint32_t begin,
                                                     std::uint32_t end, std::uint32_t width,
                                                     std::uint32_t keep, float* pairs,
                                                     std::uint8_t* out, std::size_t out_stride) {
  // Each pair row holds every source sample twice, once per target row, so it spans row_length * 2
  // floats.
  const std::size_t pair_stride = row_length * 2;
  // Rounds up over begin .. end - 1. Example: begin 0, end 5 gives three pairs, (0, 1), (2, 3) and
  // (4, 4), the last with no twin written.
  const std::uint32_t pair_count = (end - begin + 1) / 2;
  // The whole vertical pass for the block runs first, so the horizontal loops read only scratch.
  for (std::uint32_t i = 0; i < pair_count; ++i) {
    const std::uint32_t o = begin + 2 * i;
    // An odd last row is paired with itself; its twin is not written out.
    vertical_pair_avx2(source, row_length, rows, o, std::min(o + 1, end - 1),
                       pairs + i * pair_stride);
  }
  std::uint32_t i = 0;
  // Four pair rows (eight target rows) per step. At target pixel x, one 8-float load per pair row
  // at first[x] * 8 gives that source pixel for both rows of the pair.
  for (; i + 4 <= pair_count; i += 4) {
    const float* p0 = pairs + i * pair_stride;
    std::uint8_t* row0 = out + static_cast<std::size_t>(2 * i) * out_stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      const float* w = &columns.weights[x * columns.stride];
      const float* p = p0 + static_cast<std::size_t>(columns.first[x]) * 8;
      __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps(), s2 = _mm256_setzero_ps(),
             s3 = _mm256_setzero_ps();
      for (std::uint32_t k = 0; k < columns.count[x]; ++k, p += 8) {
        const __m256 wk = _mm256_set1_ps(w[k]);
        s0 = _mm256_add_ps(s0, _mm256_mul_ps(wk, _mm256_loadu_ps(p)));
        s1 = _mm256_add_ps(s1, _mm256_mul_ps(wk, _mm256_loadu_ps(p + pair_stride)));
        s2 = _mm256_add_ps(s2, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 2 * pair_stride)));
        s3 = _mm256_add_ps(s3, _mm256_mul_ps(wk, _mm256_loadu_ps(p + 3 * pair_stride)));
      }
      const bool wide = x + 1 < width;
      std::uint8_t* q = row0 + static_cast<std::size_t>(x) * keep;
      const __m256 sums[4] = {s0, s1, s2, s3};
      for (std::uint32_t n = 0; n < 4; ++n) {
        std::uint8_t* first = q + (2 * n) * out_stride;
        // Pair n covers target rows begin + 2(i + n) and the one after it; the second is written
        // only when it comes before end.
        const bool twin = begin + 2 * (i + n) + 1 < end;
        store_pair_avx2(sums[n], first, twin ? first + out_stride : nullptr, keep, wide);
      }
    }
  }
  // Leftover pair rows, one at a time, with the same twin rule.
  for (; i < pair_count; ++i) {
    const float* p0 = pairs + i * pair_stride;
    std::uint8_t* first_row = out + static_cast<std::size_t>(2 * i) * out_stride;
    const bool twin = begin + 2 * i + 1 < end;
    for (std::uint32_t x = 0; x < width; ++x) {
      const float* w = &columns.weights[x * columns.stride];
      const float* p = p0 + static_cast<std::size_t>(columns.first[x]) * 8;
      __m256 sum = _mm256_setzero_ps();
      for (std::uint32_t k = 0; k < columns.count[x]; ++k, p += 8) {
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(w[k]), _mm256_loadu_ps(p)));
      }
      std::uint8_t* first = first_row + static_cast<std::size_t>(x) * keep;
      store_pair_avx2(sum, first, twin ? first + out_stride : nullptr, keep, x + 1 < width);
    }
  }
}

#endif

// Read relaxed at each dispatch: once per target row in vertical_pass and once per call of the
// other entry points.
std::atomic<ResampleInstructions> instruction_limit{ResampleInstructions::best};

bool use_avx2() {
#if KAVREN_X86
  // The processor check runs once, at first use, and is cached; the limit is still read on every
  // call.
  static const bool available = __builtin_cpu_supports("avx2");
  return available &&
         instruction_limit.load(std::memory_order_relaxed) == ResampleInstructions::best;
#else
  return false;
#endif
}

// True for the best and sse2 limits; it is consulted only inside the x86 blocks.
bool use_sse2() {
  return instruction_limit.load(std::memory_order_relaxed) != ResampleInstructions::plain;
}

}  // namespace

// A relaxed store publishes nothing else; later dispatches in any thread pick up the new limit.
void limit_resample_instructions(ResampleInstructions limit) {
  instruction_limit.store(limit, std::memory_order_relaxed);
}

// n source samples to m targets. The support is 3 for lanczos3 and 1 for triangle. Example: n = 4,
// m = 2, triangle gives ratio 2, sratio 2, reach 2 and stride 6.
Taps make_taps(std::uint32_t n, std::uint32_t m, ResampleFilter filter) {
  const float support = filter == ResampleFilter::lanczos3 ? 3.0f : 1.0f;
  float (*kernel)(float) = filter == ResampleFilter::lanczos3 ? lanczos3 : triangle;
  const float ratio = static_cast<float>(n) / static_cast<float>(m);
  // When shrinking, the kernel widens by the ratio so that each target covers all the source
  // samples under it; when enlarging, it keeps its own width.
  const float sratio = ratio < 1.0f ? 1.0f : ratio;
  const float reach = support * sratio;
  Taps taps;
  taps.first.resize(m);
  taps.count.resize(m);
  // right - left is at most ceil(centre + reach) - floor(centre - reach), which is no more than 2
  // * ceil(reach) + 2, so each target's weights fit in its slot.
  taps.stride = static_cast<std::size_t>(std::ceil(reach)) * 2 + 2;
  taps.weights.assign(static_cast<std::size_t>(m) * taps.stride, 0.0f);
  for (std::uint32_t o = 0; o < m; ++o) {
    // Target o's centre in source coordinates, with pixel centres at half-integers.
    const float centre = (static_cast<float>(o) + 0.5f) * ratio;
    // left is clamped into the image and right to at least left + 1, so each target has at least
    // one tap, even at the edges.
    const auto left = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::floor(centre - reach)), 0, static_cast<std::int64_t>(n) - 1);
    const auto right =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(centre + reach)), left + 1,
                                 static_cast<std::int64_t>(n));
    // Source sample i is centred at i + 0.5, so i - shifted is its distance from the target
    // centre.
    const float shifted = centre - 0.5f;
    float* w = &taps.weights[o * taps.stride];
    float sum = 0.0f;
    for (std::int64_t i = left; i < right; ++i) {
      // Distances are scaled by sratio to match the widened kernel. Example: n = 4, m = 2,
      // triangle, o = 0: centre 1, taps 0..2 at scaled distances -0.25, 0.25 and 0.75 give 0.75,
      // 0.75 and 0.25.
      const float weight = kernel((static_cast<float>(i) - shifted) / sratio);
      w[i - left] = weight;
      sum += weight;
    }
    // Dividing by the sum makes the weights add up to 1, so taps cut off at an edge shift their
    // share to those kept; 0.75, 0.75, 0.25 over 1.75 become about 0.4286, 0.4286 and 0.1429.
    for (std::int64_t i = 0; i < right - left; ++i) w[i] /= sum;
    taps.first[o] = static_cast<std::uint32_t>(left);
    taps.count[o] = static_cast<std::uint32_t>(right - left);
  }
  return taps;
}

// Target row o goes to out + (o - begin) * out_stride, so `out` is the block's first row; the path
// is chosen anew for each row.
void vertical_pass(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                   std::uint32_t begin, std::uint32_t end, float* out, std::size_t out_stride) {
  for (std::uint32_t o = begin; o < end; ++o) {
    float* target = out + static_cast<std::size_t>(o - begin) * out_stride;
#if KAVREN_X86
    if (use_avx2()) {
      vertical_avx2(source, row_length, rows, o, target);
      continue;
    }
    if (use_sse2()) {
      vertical_sse2(source, row_length, rows, o, target);
      continue;
    }
#endif
    vertical_plain(source, row_length, rows, o, 0, target);
  }
}

// Returns false when AVX2 is off or absent, and then neither scratch nor `out` is touched.
bool resample_rgba_block(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                         const Taps& columns, std::uint32_t begin, std::uint32_t end,
                         std::uint32_t width, std::uint32_t keep, float* scratch, std::uint8_t* out,
                         std::size_t out_stride) {
#if KAVREN_X86
  if (!use_avx2()) return false;
  rgba_block_avx2(source, row_length, rows, columns, begin, end, width, keep, scratch, out,
                  out_stride);
  return true;
#else
  (void)source, (void)row_length, (void)rows, (void)columns, (void)begin, (void)end;
  (void)width, (void)keep, (void)scratch, (void)out, (void)out_stride;
  return false;
#endif
}

void horizontal_pass(const float* rows, std::size_t stride, std::uint32_t row_count,
                     std::uint32_t channels, const Taps& columns, std::uint32_t width,
                     std::uint32_t keep, std::uint8_t* out, std::size_t out_stride) {
#if KAVREN_X86
  // The vector paths load four floats per pixel and are taken only for three or more channels;
  // rows with fewer channels go through the plain loop.
  if (channels >= 3 && use_sse2()) {
    std::uint32_t done = 0;
    if (use_avx2())
      done =
          horizontal_avx2(rows, stride, row_count, channels, columns, width, keep, out, out_stride);
    // After the AVX2 blocks of eight, SSE2 takes the remaining rows from row `done`, or all rows
    // when AVX2 is not in use.
    horizontal_sse2(rows + done * stride, stride, row_count - done, channels, columns, width, keep,
                    out + done * out_stride, out_stride);
    return;
  }
#endif
  for (std::uint32_t r = 0; r < row_count; ++r) {
    horizontal_plain(rows + r * stride, channels, columns, width, keep, out + r * out_stride);
  }
}

}  // namespace kavren

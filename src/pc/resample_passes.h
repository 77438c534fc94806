// The two passes of the resampler. Both sum each target sample over its
// taps in source order, in 32-bit floats without fused multiply-add, so the
// vector paths give the same bits as the plain formula.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/resample_filter.h"

namespace kavren {

// The widest instructions the passes may use; every choice gives the same
// bytes. `best` takes AVX2 where the processor has it; tests pin the others.
enum class ResampleInstructions { best, sse2, plain };
void limit_resample_instructions(ResampleInstructions limit);

// The normalised weights of one pass, computed once per target index:
// target o reads source samples first[o] .. first[o] + count[o] - 1 with
// the weights at weights[o * stride].
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  std::size_t stride = 0;
};

Taps make_taps(std::uint32_t n, std::uint32_t m, ResampleFilter filter);

// Target rows begin .. end - 1 of the vertical pass, from 8-bit source rows
// of `row_length` samples into float rows `out_stride` apart.
void vertical_pass(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                   std::uint32_t begin, std::uint32_t end, float* out, std::size_t out_stride);

// The horizontal pass over `row_count` float rows of `channels` samples per
// pixel (each row readable one pixel past its end), writing the first
// `keep` channels of each target pixel as 8-bit samples.
void horizontal_pass(const float* rows, std::size_t stride, std::uint32_t row_count,
                     std::uint32_t channels, const Taps& columns, std::uint32_t width,
                     std::uint32_t keep, std::uint8_t* out, std::size_t out_stride);

// Both passes for target rows begin .. end of a 4-channel source, when the
// processor has the instructions for it (else false and nothing is done).
// `scratch` holds (end - begin + 1) / 2 * row_length * 2 floats; `out` points
// at target row `begin`.
bool resample_rgba_block(const std::uint8_t* source, std::size_t row_length, const Taps& rows,
                         const Taps& columns, std::uint32_t begin, std::uint32_t end,
                         std::uint32_t width, std::uint32_t keep, float* scratch, std::uint8_t* out,
                         std::size_t out_stride);

}  // namespace kavren

/*
 * Decodes one complete Brotli stream into a new buffer with the Brotli streaming decoder, filling
 * a fixed stack buffer in rounds and appending it to the output after each round.
 */
#include "codec/asset_store.h"

#include <brotli/decode.h>

namespace kavren {

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  // If the decoder state cannot be created, the result is none rather than an empty buffer.
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  // The compressed size is only a first guess; the output grows past it as needed.
  out.reserve(stream.size());
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  std::uint8_t buffer[4096];
  BrotliDecoderResult result;
  // Each round takes up to 4096 bytes; the loop goes on while the decoder asks for more output,
  // and stops on success, on error, or on a request for more input, which means truncation.
  do {
    std::uint8_t* next_out = buffer;
    std::size_t avail_out = sizeof buffer;
    result =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Destroyed before the result check, so the state is freed on every path.
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after a finished stream count as a broken stream too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace kavren

#include "codec/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>

namespace kavren {

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  std::uint8_t buffer[4096];
  BrotliDecoderResult result;
  do {
    std::uint8_t* next_out = buffer;
    std::size_t avail_out = sizeof buffer;
    result =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after a finished stream count as a broken stream too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> BuiltInAssetSet::read(std::string_view key) const {
  const auto found =
      std::lower_bound(files_.begin(), files_.end(), key,
                       [](const BuiltInAsset& a, std::string_view k) { return a.key < k; });
  if (found == files_.end() || found->key != key) return std::nullopt;
  return brotli_decode(found->stream);
}

std::vector<std::string> BuiltInAssetSet::keys() const {
  std::vector<std::string> keys;
  for (const auto& file : files_) keys.emplace_back(file.key);
  return keys;
}

}  // namespace kavren

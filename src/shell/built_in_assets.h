// The built-in files: a table generated from offline/ when the program is
// built, each file one compressed stream, decoded afresh on every read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"

namespace kavren {

struct BuiltInAsset {
  std::string_view key;  // "/index.html"
  std::span<const std::uint8_t> stream;
};

// Generated when the program is built, sorted by key.
extern const std::span<const BuiltInAsset> BUILT_IN_ASSETS;

// One whole stream into a new buffer; none when the stream is broken,
// truncated or followed by more bytes.
using StreamDecoder =
    std::optional<std::vector<std::uint8_t>> (*)(std::span<const std::uint8_t> stream);

class BuiltInAssetSet final : public AssetSource {
 public:
  // `decode` undoes the streams of the build's table, which its platform
  // chooses: Brotli on Linux (brotli_decode), gzip on Windows, which has no
  // Brotli decoder (zlib::gzip_decode).
  explicit BuiltInAssetSet(StreamDecoder decode,
                           std::span<const BuiltInAsset> files = BUILT_IN_ASSETS)
      : decode_(decode), files_(files) {}
  std::optional<std::vector<std::uint8_t>> read(std::string_view key) const override;
  std::vector<std::string> keys() const override;

 private:
  StreamDecoder decode_;
  std::span<const BuiltInAsset> files_;
};

}  // namespace kavren

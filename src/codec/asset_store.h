// The built-in files, stored as Brotli streams and decoded afresh per read.
#pragma once

#include <cstddef>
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

// Generated from offline/ when the program is built, sorted by key.
extern const std::span<const BuiltInAsset> BUILT_IN_ASSETS;

// One whole Brotli stream into a new buffer; none when the stream is broken
// or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

class BuiltInAssetSet final : public AssetSource {
 public:
  explicit BuiltInAssetSet(std::span<const BuiltInAsset> files = BUILT_IN_ASSETS) : files_(files) {}
  std::optional<std::vector<std::uint8_t>> read(std::string_view key) const override;
  std::vector<std::string> keys() const override;

 private:
  std::span<const BuiltInAsset> files_;
};

}  // namespace kavren

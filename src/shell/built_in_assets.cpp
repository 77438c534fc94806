/*
 * Finds a file by binary search in the key-sorted table and decodes its stream anew on each read,
 * so every caller owns its buffer.
 */
#include "shell/built_in_assets.h"

#include <algorithm>

namespace kavren {

std::optional<std::vector<std::uint8_t>> BuiltInAssetSet::read(std::string_view key) const {
  const auto found =
      std::lower_bound(files_.begin(), files_.end(), key,
                       [](const BuiltInAsset& a, std::string_view k) { return a.key < k; });
  // Anything but an exact key match means no such file.
  if (found == files_.end() || found->key != key) return std::nullopt;
  return decode_(found->stream);
}

std::vector<std::string> BuiltInAssetSet::keys() const {
  std::vector<std::string> keys;
  for (const auto& file : files_) keys.emplace_back(file.key);
  return keys;
}

}  // namespace kavren

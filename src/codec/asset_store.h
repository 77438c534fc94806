// The Linux build's built-in files: its table holds Brotli streams.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shell/built_in_assets.h"

namespace kavren {

// One whole Brotli stream into a new buffer; none when the stream is broken
// or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace kavren

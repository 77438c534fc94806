// The Windows build's built-in files: its table holds gzip streams, undone
// with zlib (Windows has no Brotli decoder of its own).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavren::zlib {

// One whole gzip stream (a single member) into a new buffer; none when the
// stream is broken, truncated, fails its check value or is followed by more
// bytes. Any thread.
std::optional<std::vector<std::uint8_t>> gzip_decode(std::span<const std::uint8_t> stream);

}  // namespace kavren::zlib

/*
 * Inflates one complete gzip stream into memory in 4096-byte steps with zlib. The result is empty
 * (none) unless the stream ends exactly where the input ends.
 */
#include "platform/windows/zlib_stream.h"

#include <zlib.h>

#include <limits>

namespace kavren::zlib {

std::optional<std::vector<std::uint8_t>> gzip_decode(std::span<const std::uint8_t> stream) {
  // avail_in is a uInt, so input longer than that type can hold is refused instead of being
  // truncated.
  if (stream.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  z_stream z{};
  // 16 + the largest window: gzip wrapping only, no raw or zlib streams.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  std::uint8_t buffer[4096];
  int result = Z_OK;
  // The loop runs while inflate returns Z_OK. Truncated input ends it with an error such as
  // Z_BUF_ERROR, which is then refused.
  while (result == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  }
  // Leftover input after the end of the stream, such as a second gzip member, counts as a failure.
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace kavren::zlib

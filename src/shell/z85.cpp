/*
 * Turns bytes into Z85 text, or nothing when the length is not a multiple of four. Each four-byte
 * group becomes exactly five characters, so 8 bytes reserve and give 10.
 */
#include "shell/z85.h"

#include <string_view>

namespace kavren {
namespace {

constexpr std::string_view DIGITS =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // Division by 85 yields the least significant digit first, so the group is filled from its
    // last slot back to its first.
    for (int k = 4; k >= 0; --k) {
      group[k] = DIGITS[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

}  // namespace kavren

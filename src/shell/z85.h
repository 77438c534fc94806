// Z85 text of binary data (ZeroMQ RFC 32): four bytes, big-endian, become
// five base-85 digits, the most significant first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kavren {

// None when the length is not a multiple of four.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace kavren

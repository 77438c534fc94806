// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/"), the last group
// completed with "=", no line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavren {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Canonical text only: length a multiple of 4, exactly the "=" the last
// group needs, zero bits beyond the data, no other character anywhere (white
// space included). None when the text breaks any of these.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace kavren

// Reading and writing UTF-8 one scalar value at a time, and making file names
// that are not valid UTF-8 safe to show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavren {

// The scalar value that starts at `pos`, advancing `pos` past it; none (and
// `pos` past one byte) for a byte that starts no valid sequence. Overlong
// forms and surrogates are invalid.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of `scalar` (a Unicode scalar value) to `out`.
void append_utf8(std::string& out, char32_t scalar);

bool is_valid_utf8(std::string_view text);

// The text with each invalid byte sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace kavren

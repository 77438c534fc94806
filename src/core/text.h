// Text helpers shared by every command. All texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavren {

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code);

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);

// Full Unicode lower-casing: the default mapping with SpecialCasing (U+0130
// becomes "i" + U+0307) and the final-sigma rule. Invalid UTF-8 bytes are kept.
std::string to_lower_unicode(std::string_view text);

// Lower-cases A-Z only; every other byte is kept.
std::string to_lower_ascii(std::string_view text);

// Number of Unicode scalar values in valid UTF-8 text.
std::size_t count_scalars(std::string_view text);

// The first `max` scalar values of the text (all of it when shorter); never
// splits a character.
std::string_view first_scalars(std::string_view text, std::size_t max);

// The text as a double-quoted JSON string literal for use inside a page script.
std::string js_string(std::string_view text);

}  // namespace kavren

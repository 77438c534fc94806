// Texts that pages send as JSON string literals, read back exactly. A page's
// text is UTF-16 and may hold a lone surrogate, which no UTF-8 text holds: it
// is kept as the three bytes its code would take in UTF-8 (generalised
// UTF-8), so that the text never equals a valid one and compares as it was
// sent, and it becomes U+FFFD only where the text is shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren {

// The text of one JSON string literal, quotes included; none when the
// literal is malformed or holds invalid UTF-8. Escaped surrogate pairs make
// their character, U+0000 stays in the text.
std::optional<std::string> read_json_string(std::string_view literal);

// The text with each lone surrogate that read_json_string kept written as
// U+FFFD.
std::string show_lone_surrogates(std::string_view text);

}  // namespace kavren

// Which links may leave the program for the system's default handler.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kavren {

// The longest link accepted, in bytes of UTF-8 after trimming.
inline constexpr std::size_t LINK_MAX_BYTES = 2000;

// Lower case; a link must begin with one of these, tested in this order.
inline constexpr std::array<std::string_view, 17> ALLOWED_LINK_PREFIXES = {
    "http://",      "https://",   "mailto:",   "tel:",       "tg://",          "ms-calculator:",
    "ms-settings:", "ms-photos:", "ms-clock:", "ms-paint:",  "ms-screenclip:", "ms-windows-store:",
    "outlookmail:", "spotify:",   "steam://",  "zoommtg://", "msteams:"};

// True when the text, trimmed of white space, is at most LINK_MAX_BYTES long,
// holds no white space, '"', '<' or '>', and begins (ASCII case ignored) with
// one of ALLOWED_LINK_PREFIXES. The text itself is not changed: callers hand
// on the text as they received it.
bool is_allowed_link(std::string_view text);

}  // namespace kavren

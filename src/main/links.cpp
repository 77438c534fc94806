#include "main/links.h"

#include <string>

#include "core/text.h"

namespace kavren {
namespace {

// Whether the UTF-8 text holds a White_Space character, '"', '<' or '>'.
bool holds_refused_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte >= 0x09 && byte <= 0x0d) || byte == ' ' || byte == '"' || byte == '<' ||
          byte == '>') {
        return true;
      }
      continue;
    }
    // The non-ASCII White_Space characters: U+0085, U+00A0, U+1680, U+2000 to
    // U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
    const std::string_view rest = text.substr(i);
    auto starts = [&](std::string_view bytes) { return rest.substr(0, bytes.size()) == bytes; };
    if (starts("\xc2\x85") || starts("\xc2\xa0") || starts("\xe1\x9a\x80") ||
        starts("\xe2\x80\xa8") || starts("\xe2\x80\xa9") || starts("\xe2\x80\xaf") ||
        starts("\xe2\x81\x9f") || starts("\xe3\x80\x80")) {
      return true;
    }
    if (rest.size() >= 3 && rest[0] == '\xe2' && rest[1] == '\x80') {
      const auto last = static_cast<unsigned char>(rest[2]);
      if (last >= 0x80 && last <= 0x8a) return true;  // U+2000 to U+200A
    }
  }
  return false;
}

}  // namespace

bool is_allowed_link(std::string_view text) {
  const std::string copy = to_lower_ascii(trim_white_space(text));
  if (copy.size() > LINK_MAX_BYTES) return false;
  if (holds_refused_character(copy)) return false;
  for (std::string_view prefix : ALLOWED_LINK_PREFIXES) {
    if (copy.size() >= prefix.size() && std::string_view(copy).substr(0, prefix.size()) == prefix) {
      return true;
    }
  }
  return false;
}

}  // namespace kavren

#include "core/json_string.h"

#include "core/utf8.h"

namespace kavren {
namespace {

std::optional<char32_t> hex_unit(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<char32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<char32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<char32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reads the code units of one \u escape, and of the low half that follows a
// high one; `pos` is just past the "\u".
void append_escaped_unit(std::string_view body, std::size_t& pos, char32_t unit, std::string& out) {
  if (is_high_surrogate(unit) && body.substr(pos, 2) == "\\u") {
    const auto low = hex_unit(body, pos + 2);
    if (low && is_low_surrogate(*low)) {
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00));
      pos += 6;
      return;
    }
  }
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
    return;
  }
  append_utf8(out, unit);
}

}  // namespace

std::optional<std::string> read_json_string(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  const std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(body.size());
  std::size_t pos = 0;
  while (pos < body.size()) {
    const auto c = static_cast<unsigned char>(body[pos]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') {
      const std::size_t start = pos;
      if (!next_scalar(body, pos)) return std::nullopt;
      out.append(body.substr(start, pos - start));
      continue;
    }
    if (pos + 1 >= body.size()) return std::nullopt;
    const char escape = body[pos + 1];
    pos += 2;
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        out += escape;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        const auto unit = hex_unit(body, pos);
        if (!unit) return std::nullopt;
        pos += 4;
        append_escaped_unit(body, pos, *unit, out);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string show_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    if (byte(i) == 0xED && i + 2 < text.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
        (byte(i + 2) & 0xC0) == 0x80) {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kavren

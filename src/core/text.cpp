#include "core/text.h"

#include <algorithm>
#include <optional>
#include <span>

#include "core/unicode_tables.h"
#include "core/utf8.h"

namespace kavren {

namespace {

// One decoded character. `valid` is false for a byte that does not start a
// well-formed UTF-8 sequence (overlong forms, surrogates and values above
// U+10FFFF included); such a byte stands alone with size 1.
struct Decoded {
  char32_t code;
  std::size_t size;
  bool valid;
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

Decoded decode_at(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  if (const std::optional<char32_t> code = next_scalar(text, next))
    return {*code, next - pos, true};
  return {static_cast<unsigned char>(text[pos]), 1, false};
}

// The character that ends just before `end` (end > 0).
Decoded decode_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start])))
    --start;
  const Decoded d = decode_at(text, start);
  if (d.valid && start + d.size == end) return d;
  return {static_cast<unsigned char>(text[end - 1]), 1, false};
}

bool in_ranges(std::span<const unicode::CodeRange> ranges, char32_t code) {
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), code,
                       [](char32_t c, const unicode::CodeRange& r) { return c < r.first; });
  return it != ranges.begin() && code <= std::prev(it)->last;
}

bool is_cased(char32_t code) { return in_ranges(unicode::CASED, code); }
bool is_case_ignorable(char32_t code) { return in_ranges(unicode::CASE_IGNORABLE, code); }

// Writes the UTF-8 form of a scalar value at `out`; returns the end.
char* put_utf8(char* out, char32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Writes the context-free full lower case of a non-ASCII character.
char* put_lower(char* out, char32_t code) {
  const auto runs = unicode::LOWER_RUNS;
  const auto it =
      std::upper_bound(runs.begin(), runs.end(), code,
                       [](char32_t c, const unicode::LowerRun& r) { return c < r.first; });
  if (it != runs.begin()) {
    const unicode::LowerRun& run = *std::prev(it);
    if (code <= run.last && (code - run.first) % run.step == 0)
      return put_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(code) + run.delta));
  }
  for (const unicode::LowerExpansion& e : unicode::LOWER_EXPANSIONS) {
    if (e.code == code) {
      for (std::uint32_t i = 0; i < e.size; ++i) out = put_utf8(out, e.lower[i]);
      return out;
    }
  }
  return put_utf8(out, code);
}

// Whether, past any case-ignorable characters, the nearest character before
// `pos` (or from `pos` on) is cased. A character that is both case-ignorable
// and cased (modifier letters, U+0345) is skipped as ignorable, as ICU does.
bool cased_before(std::string_view text, std::size_t pos) {
  while (pos > 0) {
    const Decoded d = decode_before(text, pos);
    if (!d.valid) return false;
    if (!is_case_ignorable(d.code)) return is_cased(d.code);
    pos -= d.size;
  }
  return false;
}

bool cased_after(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const Decoded d = decode_at(text, pos);
    if (!d.valid) return false;
    if (!is_case_ignorable(d.code)) return is_cased(d.code);
    pos += d.size;
  }
  return false;
}

}  // namespace

bool is_white_space(char32_t code) {
  if (code < 0x80) return code == 0x20 || (code >= 0x09 && code <= 0x0D);
  return code >= 0x85 && in_ranges(unicode::WHITE_SPACE, code);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (!d.valid || !is_white_space(d.code)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const Decoded d = decode_before(text, end);
    if (!d.valid || !is_white_space(d.code)) break;
    end -= d.size;
  }
  return text.substr(begin, end - begin);
}

std::string to_lower_unicode(std::string_view text) {
  // No lower case takes more than half as many bytes again as its upper case
  // (U+0130 and U+023A grow from two bytes to three); the table generator
  // refuses data that breaks this.
  std::string out(text.size() + text.size() / 2, '\0');
  char* w = out.data();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      *w++ = static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
      ++pos;
      continue;
    }
    const Decoded d = decode_at(text, pos);
    if (!d.valid) {
      *w++ = static_cast<char>(b);
    } else if (d.code == 0x03A3) {
      // Final_Sigma: a capital sigma that ends a word becomes the final form.
      const bool final = cased_before(text, pos) && !cased_after(text, pos + d.size);
      w = put_utf8(w, final ? U'\u03C2' : U'\u03C3');
    } else {
      w = put_lower(w, d.code);
    }
    pos += d.size;
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

std::size_t count_scalars(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += !is_continuation(static_cast<unsigned char>(c));
  return count;
}

std::string_view first_scalars(std::string_view text, std::size_t max) {
  if (max == 0) return text.substr(0, 0);
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen == max) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string js_string(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(128);
  out.push_back('"');
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0x0F]);
    }
  }
  out.append(text.substr(plain));
  out.push_back('"');
  return out;
}

}  // namespace kavren

/*
 * Converts text between the program's UTF-8 and Win32's 16-bit wide strings by hand, and refuses
 * malformed input instead of guessing at it. to_utf16 decodes one UTF-8 sequence at a time and
 * writes it as one or two code units. to_utf8 and to_utf8_lossy share decode_utf16 and differ only
 * in the callback that meets an unpaired surrogate: one stops the walk, the other writes U+FFFD
 * and goes on.
 */
#include "platform/windows/win32_text.h"

#include <cstdint>

#include "core/utf8.h"

namespace kavren::win32 {
namespace {

static_assert(sizeof(wchar_t) == 2, "Windows wide characters are UTF-16 code units");

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Walks the UTF-16 text; `bad` decides what an unpaired surrogate does.
template <class OnBad>
bool decode_utf16(std::wstring_view text, std::string& out, OnBad bad) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<char16_t>(text[i]);
    // A high unit is paired only when a low unit follows it. A high unit at the end, or before
    // anything else, falls to the unpaired branch. Example: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = U+1F600.
    if (is_high(u) && i + 1 < text.size() && is_low(static_cast<char16_t>(text[i + 1]))) {
      const auto v = static_cast<char16_t>(text[++i]);
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
    } else if (is_high(u) || is_low(u)) {
      if (!bad(out)) return false;
    } else {
      append_utf8(out, u);
    }
  }
  return true;
}

}  // namespace

std::optional<std::wstring> to_utf16(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<std::uint8_t>(utf8[i]);
    char32_t c = 0;
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      c = b0, len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      c = b0 & 0x1F, len = 2, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      c = b0 & 0x0F, len = 3, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      c = b0 & 0x07, len = 4, min = 0x10000;
    } else {
      return std::nullopt;
    }
    // This is checked before any continuation byte is read, so a sequence cut off at the end of
    // the input is refused rather than read past the end.
    if (utf8.size() - i < len) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<std::uint8_t>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    // The min bound refuses overlong forms: E0 80 80 decodes to 0, which is below 0x800. A valid
    // case: E2 82 AC builds c as 2, then 0x82, then 0x20AC.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c >= 0x10000) {
      // For U+1F600, c - 0x10000 is 0xF600, which gives the units 0xD83D (0x3D above 0xD800) and
      // 0xDE00 (0x200 above 0xDC00).
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += len;
  }
  return out;
}

std::optional<std::string> to_utf8(std::wstring_view utf16) {
  std::string out;
  if (!decode_utf16(utf16, out, [](std::string&) { return false; })) return std::nullopt;
  return out;
}

std::string to_utf8_lossy(std::wstring_view utf16) {
  std::string out;
  decode_utf16(utf16, out, [](std::string& o) {
    append_utf8(o, 0xFFFD);
    return true;
  });
  return out;
}

}  // namespace kavren::win32

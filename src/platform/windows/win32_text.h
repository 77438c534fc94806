// UTF-8 <-> UTF-16 at the Win32 seam. Texts inside the program are UTF-8;
// every wide-character API takes and gives UTF-16 (wchar_t is 16 bits here).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren::win32 {

// None when the bytes are not valid UTF-8 (truncated or overlong sequences,
// encoded surrogates, values above U+10FFFF).
std::optional<std::wstring> to_utf16(std::string_view utf8);

// None when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view utf16);

// Every unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view utf16);

}  // namespace kavren::win32

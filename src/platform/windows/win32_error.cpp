#include "platform/windows/win32_error.h"

#include <cstdio>

#include "core/os_error.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' ||
                           (text.back() >= L'\n' && text.back() <= L'\r'))) {
    text.remove_suffix(1);
  }
  std::string message = to_utf8_lossy(text);
  LocalFree(buffer);
  return message;
}

std::string os_error(std::uint32_t code) {
  std::string message = system_message(code);
  if (message.empty()) message = "Unknown error";
  return os_error_text(message, code);
}

std::string last_os_error() { return os_error(GetLastError()); }

std::int32_t hresult_from_win32(std::uint32_t code) {
  const auto value = static_cast<std::int32_t>(code);
  if (value <= 0) return value;
  return static_cast<std::int32_t>((code & 0xFFFFu) | 0x80070000u);
}

std::string hresult_text(std::int32_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "(0x%08X)", static_cast<unsigned>(code));
  std::string message = system_message(static_cast<std::uint32_t>(code));
  if (message.empty()) return hex;
  return message + " " + hex;
}

}  // namespace kavren::win32

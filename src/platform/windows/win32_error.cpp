/*
 * Turns Windows error codes and HRESULTs into text. system_message asks FormatMessageW for the
 * text and trims it, and the other functions wrap that text as an os-error string or a
 * CaptureError.
 */
#include "platform/windows/win32_error.h"

#include "core/os_error.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer in
  // buffer, which is why &buffer is cast to the parameter's type.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  // The range from L'\n' to L'\r' covers line feed, vertical tab, form feed and carriage return,
  // so a trailing CR LF is removed.
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' ||
                           (text.back() >= L'\n' && text.back() <= L'\r'))) {
    text.remove_suffix(1);
  }
  std::string message = to_utf8_lossy(text);
  // The buffer is freed only after the conversion, because text still points into it.
  LocalFree(buffer);
  return message;
}

std::string os_error(std::uint32_t code) {
  std::string message = system_message(code);
  if (message.empty()) message = "Unknown error";
  return os_error_text(message, code);
}

std::string last_os_error() { return os_error(GetLastError()); }

CaptureError hresult_error(std::uint32_t hresult) {
  return CaptureError::windows(hresult, system_message(hresult));
}

CaptureError last_error_as_hresult() { return hresult_error(hresult_from_win32(GetLastError())); }

std::string hresult_text(std::uint32_t hresult) {
  return capture_error_text(hresult_error(hresult));
}

}  // namespace kavren::win32

#include "platform/windows/win32_environment.h"

#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

std::optional<std::string> Win32Environment::get(const std::string& name) const {
  const auto wide_name = to_utf16(name);
  if (!wide_name || wide_name->empty() || wide_name->find(L'=') != std::wstring::npos) {
    return std::nullopt;
  }
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wide_name->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      // Zero is both "unset" and "set to the empty text".
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return to_utf8(value);
    }
    value.resize(n);  // n counts the terminating NUL when the buffer was short
  }
}

}  // namespace kavren::win32

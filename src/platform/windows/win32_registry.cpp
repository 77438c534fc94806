#include "platform/windows/win32_registry.h"

#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {
namespace {

HKEY root_key(RegistryRoot root) {
  return root == RegistryRoot::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

}  // namespace

bool Win32Registry::key_exists(RegistryRoot root, const std::string& subkey) const {
  const auto wide = to_utf16(subkey);
  if (!wide) return false;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root_key(root), wide->c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  close_reg_key(opened);
  return true;
}

std::optional<std::string> Win32Registry::read_string(RegistryRoot root, const std::string& subkey,
                                                      const std::string& value) const {
  const auto wide_key = to_utf16(subkey);
  const auto wide_value = to_utf16(value);
  if (!wide_key || !wide_value) return std::nullopt;
  std::wstring text(256, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(root_key(root), wide_key->c_str(), wide_value->c_str(),
                                        RRF_RT_REG_SZ, nullptr, text.data(), &size);
    if (status == ERROR_MORE_DATA) {
      text.resize(size / sizeof(wchar_t) + 1);
      continue;
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return to_utf8(text);
  }
  return std::nullopt;
}

}  // namespace kavren::win32

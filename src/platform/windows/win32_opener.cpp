#include "platform/windows/win32_opener.h"

#include "platform/windows/win32_handle.h"  // <windows.h> before the shell headers

#include <shellapi.h>
#include <shlobj.h>

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {
namespace {

bool is_existing_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A link: ask about what it points to.
  const Handle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return file && GetFileInformationByHandle(file.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool show_folder(const std::wstring& folder) {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &item, 0, nullptr)) || item == nullptr) {
    return false;
  }
  const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  CoTaskMemFree(item);
  return SUCCEEDED(shown);
}

}  // namespace

Result<void> Win32Opener::open(const std::string& target) const {
  const auto wide = to_utf16(target);
  if (!wide || wide->find(L'\0') != std::wstring::npos) return error(os_error(ERROR_INVALID_NAME));

  const ComScope com;
  if (is_existing_folder(*wide) && show_folder(*wide)) return {};

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return error(last_os_error());
  return {};
}

}  // namespace kavren::win32

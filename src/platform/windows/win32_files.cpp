/*
 * Maps the program's file operations onto wide-character Win32 calls. Each method converts its
 * UTF-8 path with wide_path and works through handles that close themselves. Failures become the
 * system's message for the error code. Metadata queries open the path with no access rights and
 * with backup semantics, so folders open too.
 */
#include "platform/windows/win32_files.h"

#include <algorithm>

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {
namespace {

// Bit 29 of a reparse tag marks a name surrogate (symbolic link, junction).
constexpr DWORD NAME_SURROGATE_BIT = 0x20000000;

// Refuses text that is not valid UTF-8, an empty path, and an embedded NUL, which would cut the
// path short at c_str(). All three give ERROR_INVALID_NAME's message.
Result<std::wstring> wide_path(const std::string& path) {
  auto wide = to_utf16(path);
  if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) {
    return error(os_error(ERROR_INVALID_NAME));
  }
  return std::move(*wide);
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Opens the file or folder itself (links followed) for metadata only.
Handle open_for_metadata(const std::wstring& path) {
  return Handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool is_directory(const std::wstring& path) {
  const Handle file = open_for_metadata(path);
  BY_HANDLE_FILE_INFORMATION info{};
  return file && GetFileInformationByHandle(file.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The parent of a path, or empty at a root ("C:\", "\\server\share\").
std::wstring parent_of(std::wstring path) {
  while (!path.empty() && is_separator(path.back())) path.pop_back();
  // Example: "C:\a\b\" loses its trailing separator, is cut after "C:\a\", and that is returned.
  // "C:\a" cuts to "C:\", whose bare form "C:" is a drive, so the result is empty.
  const auto cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {};
  std::wstring parent = path.substr(0, cut + 1);
  std::wstring bare = parent;
  while (!bare.empty() && is_separator(bare.back())) bare.pop_back();
  if (bare.empty() || (bare.size() == 2 && bare[1] == L':')) return {};
  return parent;
}

Result<void> create_dirs_wide(const std::wstring& path, int depth) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  // The error is taken at once, because the calls inside is_directory may replace the thread's
  // last-error value.
  const DWORD failure = GetLastError();
  // An existing folder counts as success, whether it was already there or another thread made it
  // in between.
  if (is_directory(path)) return {};
  // Only a missing parent is worth recursing for, and depth caps the recursion at 512 levels. Once
  // the parent exists, the path is tried again, and a folder that appeared in the meantime also
  // counts.
  if (failure == ERROR_PATH_NOT_FOUND && depth < 512) {
    const std::wstring parent = parent_of(path);
    if (!parent.empty()) {
      if (auto made = create_dirs_wide(parent, depth + 1); !made) return made;
      if (CreateDirectoryW(path.c_str(), nullptr) || is_directory(path)) return {};
      return error(last_os_error());
    }
  }
  // Any other failure, or having no parent left to make, reports the first CreateDirectoryW error.
  return error(os_error(failure));
}

}  // namespace

DirEntry dir_entry_from(const WIN32_FIND_DATAW& data) {
  DirEntry entry;
  entry.name = to_utf8_lossy(data.cFileName);
  const DWORD attributes = data.dwFileAttributes;
  // dwReserved0 holds the reparse tag when the reparse-point flag is set.
  entry.name_surrogate = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         (data.dwReserved0 & NAME_SURROGATE_BIT) != 0;
  // A link to a folder is reported as not a folder, so a caller that recurses on directory does
  // not follow it.
  entry.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !entry.name_surrogate;
  entry.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

FileKind Win32Files::kind(const std::string& path) const {
  const auto wide = wide_path(path);
  if (!wide) return FileKind::missing;
  const Handle file = open_for_metadata(*wide);
  BY_HANDLE_FILE_INFORMATION info{};
  // Any failure to open or query the path, including an unusable path, reads as missing rather
  // than as an error.
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return FileKind::missing;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::directory;
  return GetFileType(file.get()) == FILE_TYPE_DISK ? FileKind::file : FileKind::other;
}

Result<void> Win32Files::list(const std::string& path,
                              const std::function<bool(const DirEntry&)>& visit) const {
  auto wide = wide_path(path);
  if (!wide) return error(wide.error());
  std::wstring pattern = std::move(*wide);
  // wide_path refused an empty path, so back() is safe here. A trailing separator is kept rather
  // than doubled.
  if (!is_separator(pattern.back())) pattern += L'\\';
  pattern += L'*';

  WIN32_FIND_DATAW data{};
  // FindExInfoBasic leaves out the short 8.3 name, and FIND_FIRST_EX_LARGE_FETCH asks for larger
  // batches per call.
  FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD failure = GetLastError();
    // An empty drive root has not even "." and "..".
    if (failure == ERROR_FILE_NOT_FOUND) return {};
    return error(os_error(failure));
  }
  do {
    const std::wstring_view name(data.cFileName);
    // A continue inside a do-while still runs the condition, so FindNextFileW fetches the next
    // entry.
    if (name == L"." || name == L"..") continue;
    if (!visit(dir_entry_from(data))) break;
  } while (FindNextFileW(find.get(), &data));
  return {};
}

Result<std::string> Win32Files::canonical(const std::string& path) const {
  auto wide = wide_path(path);
  if (!wide) return error(wide.error());
  const Handle file = open_for_metadata(*wide);
  if (!file) return error(last_os_error());
  // Example: a 300-character result first returns 301, the size needed including its NUL. After
  // the resize, the second call returns 300, which is less than 301, and the string is cut to that
  // length.
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file.get(), final_path.data(),
                                              static_cast<DWORD>(final_path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return error(last_os_error());
    if (n < final_path.size()) {
      final_path.resize(n);
      return to_utf8_lossy(final_path);
    }
    final_path.resize(n);  // n counts the terminating NUL when the buffer was short
  }
}

Result<std::string> Win32Files::read_file(const std::string& path) const {
  auto wide = wide_path(path);
  if (!wide) return error(wide.error());
  // The three share modes let other processes keep reading, writing or deleting the file while it
  // is being read.
  const Handle file(CreateFileW(wide->c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return error(last_os_error());
  std::string out;
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return error(last_os_error());
    if (n == 0) return out;
    out.append(buffer, n);
  }
}

Result<void> Win32Files::create_dirs(const std::string& path) const {
  auto wide = wide_path(path);
  if (!wide) return error(wide.error());
  return create_dirs_wide(*wide, 0);
}

Result<void> Win32Files::write_file(const std::string& path,
                                    std::span<const std::uint8_t> bytes) const {
  auto wide = wide_path(path);
  if (!wide) return error(wide.error());
  const Handle file(CreateFileW(wide->c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return error(last_os_error());
  constexpr std::size_t chunk = 1u << 30;
  while (!bytes.empty()) {
    const auto n = static_cast<DWORD>(std::min(bytes.size(), chunk));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), n, &written, nullptr)) return error(last_os_error());
    // Without this check, a write that makes no progress would loop for ever.
    if (written == 0) return error(os_error(ERROR_WRITE_FAULT));
    bytes = bytes.subspan(written);
  }
  return {};
}

}  // namespace kavren::win32

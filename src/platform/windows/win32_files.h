// The file system through the wide-character Win32 API. Paths are UTF-8 in
// Windows form; drive-letter, UNC and \\?\ paths all work.
#pragma once

#include "pc/files.h"
#include "platform/windows/win32_handle.h"

namespace kavren::win32 {

// One listing record as the program sees it: a directory link or junction
// (a name-surrogate reparse point) is not a folder.
DirEntry dir_entry_from(const WIN32_FIND_DATAW& data);

struct Win32Files final : Files {
  // All methods: any thread.
  FileKind kind(const std::string& path) const override;
  // FindFirstFileExW; names with unpaired surrogates get U+FFFD.
  Result<void> list(const std::string& path,
                    const std::function<bool(const DirEntry&)>& visit) const override;
  // GetFinalPathNameByHandleW: "\\?\C:\..." or "\\?\UNC\server\share\...".
  Result<std::string> canonical(const std::string& path) const override;
  Result<std::string> read_file(const std::string& path) const override;
  Result<void> create_dirs(const std::string& path) const override;
  Result<void> write_file(const std::string& path,
                          std::span<const std::uint8_t> bytes) const override;
};

}  // namespace kavren::win32

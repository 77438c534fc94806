// The file-system facility on POSIX calls: readdir + lstat listings, realpath,
// mkdir and plain reads and writes.
#pragma once

#include "pc/files.h"

namespace kavren::posix {

struct PosixFiles : Files {
  FileKind kind(const std::string& path) const override;
  // A symbolic link is a name-surrogate non-folder whatever it points to;
  // there are no hidden or system attributes.
  Result<void> list(const std::string& path,
                    const std::function<bool(const DirEntry&)>& visit) const override;
  // Uses the kind that readdir reports where the file system gives one.
  Result<void> list_without_sizes(const std::string& path,
                                  const std::function<bool(const DirEntry&)>& visit) const override;
  Result<std::string> canonical(const std::string& path) const override;
  Result<std::string> read_file(const std::string& path) const override;
  Result<void> create_dirs(const std::string& path) const override;
  Result<void> write_file(const std::string& path,
                          std::span<const std::uint8_t> bytes) const override;
};

}  // namespace kavren::posix

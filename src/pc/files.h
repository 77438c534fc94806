// The file-system facility. Paths are UTF-8 in the platform's own form.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/result.h"

namespace kavren {

enum class FileKind { missing, file, directory, other };

struct DirEntry {
  std::string name;             // final component, UTF-8
  bool directory = false;       // a link to a folder is not a folder here
  bool name_surrogate = false;  // symbolic link or junction (Windows reparse tag bit 29)
  bool hidden = false;
  bool system = false;
  std::uint64_t size = 0;  // bytes
};

struct Files {
  virtual ~Files() = default;
  // What the path is, following links; any error counts as missing. Any thread.
  virtual FileKind kind(const std::string& path) const = 0;
  // Calls `visit` for each entry of the folder ("." and ".." left out) until it
  // returns false. An error to open the folder is the OS text "MESSAGE (os error N)".
  virtual Result<void> list(const std::string& path,
                            const std::function<bool(const DirEntry&)>& visit) const = 0;
  // As list, but `size` may be left 0. A search needs no sizes, and where
  // the listing already tells an entry's kind this spares a metadata query
  // per entry.
  virtual Result<void> list_without_sizes(const std::string& path,
                                          const std::function<bool(const DirEntry&)>& visit) const {
    return list(path, visit);
  }
  // The canonical absolute path with links resolved (GetFinalPathNameByHandleW, realpath).
  virtual Result<std::string> canonical(const std::string& path) const = 0;
  // The file's bytes, links followed. Errors are the OS text. Any thread.
  virtual Result<std::string> read_file(const std::string& path) const = 0;
  // Creates the folder and its missing parents; an existing folder is fine.
  virtual Result<void> create_dirs(const std::string& path) const = 0;
  // Creates or truncates the file and writes all bytes.
  virtual Result<void> write_file(const std::string& path,
                                  std::span<const std::uint8_t> bytes) const = 0;
};

}  // namespace kavren

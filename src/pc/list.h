// Listing a place: the this-PC view or the folders and files of one folder.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "pc/environment.h"
#include "pc/files.h"

namespace kavren {

inline constexpr std::size_t LIST_READ_LIMIT = 5000;
inline constexpr std::size_t LIST_RETURN_LIMIT = 80;

struct ListEntry {
  std::string lower_name;
  std::string name;  // invalid UTF-8 replaced by U+FFFD
  std::string path;
  std::uint64_t size = 0;  // bytes, as the listing reports them
};

// Field by field: lower_name, name (bytes), path (component by component),
// size.
bool list_entry_less(const ListEntry& a, const ListEntry& b);

// {"entries","path","total"} or an error text. Blocking: reads the disk.
Result<nlohmann::json> list_place(const Environment& env, const Files& files, std::string path);

}  // namespace kavren

// Finding programs, folders and files by name under the scan roots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "pc/environment.h"
#include "pc/files.h"

namespace kavren {

inline constexpr std::uint64_t SEARCH_VISIT_BUDGET = 60000;
inline constexpr std::size_t FIND_RESULT_LIMIT = 12;

struct FoundItem {
  std::string name;  // a folder's name, else the file stem; "" when not valid UTF-8
  std::string path;
  std::string_view kind;    // "app", "desktop", "folder" or "file"
  std::uint32_t score = 0;  // match score plus kind rank; smaller is better
};

// Walks `dir` and up to `depth` levels in all, depth first, appending matches
// of `q` (already trimmed and lower-cased) and spending one unit of `budget`
// per entry. A folder that cannot be read adds nothing.
void scan_dir(const Files& files, Flavour flavour, const std::string& dir, std::uint64_t depth,
              std::string_view kind, std::string_view q, std::vector<FoundItem>& found,
              std::uint64_t& budget);

// At most 12 best items as [{"kind","name","path"}], or the query's error
// text. Blocking: walks the file system.
Result<nlohmann::json> find_items(const Environment& env, const Files& files, std::string query);

}  // namespace kavren

#include "pc/find.h"

#include <algorithm>
#include <unordered_set>

#include "core/text.h"
#include "core/utf8.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::string_view BAD_QUERY = "Qidiruv so'zi noto'g'ri";
constexpr std::string_view UNINSTALL_MARKERS[] = {"uninstall", "\xD1\x83\xD0\xB4\xD0\xB0\xD0\xBB"};

bool forbidden_in_query(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  return std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos;
}

std::string compact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '_' && c != '.') out += c;
  }
  return out;
}

std::uint32_t kind_rank(std::string_view kind) {
  if (kind == "app") return 0;
  if (kind == "desktop") return 1;
  if (kind == "folder") return 2;
  return 3;
}

struct Query {
  std::string_view q;
  std::string compact_q;
};

// 0 exact, 10 prefix, 20 contained; -1 no match.
int match_score(std::string_view lower, const Query& query) {
  std::string compact_lower = compact(lower);
  if (lower == query.q || compact_lower == query.compact_q) return 0;
  if (lower.starts_with(query.q)) return 10;
  if (lower.find(query.q) != std::string_view::npos ||
      compact_lower.find(query.compact_q) != std::string::npos) {
    return 20;
  }
  return -1;
}

void walk(const Files& files, Flavour flavour, const std::string& dir, std::uint64_t depth,
          std::string_view kind, const Query& query, std::vector<FoundItem>& found,
          std::uint64_t& budget) {
  (void)files.list_without_sizes(dir, [&](const DirEntry& entry) {
    if (budget == 0) return false;
    --budget;
    const bool folder = entry.directory && !entry.name_surrogate;
    std::string_view raw = folder ? std::string_view(entry.name) : file_stem(entry.name);
    std::string name = is_valid_utf8(raw) ? std::string(raw) : std::string();
    if (name.starts_with('.')) return true;
    std::string lower = to_lower_unicode(name);
    if (!folder && lower == "desktop") return true;

    std::string path = join_path(flavour, dir, entry.name);
    int score = match_score(lower, query);
    if (!(kind == "app" && folder) && score >= 0 && !is_blocked_extension(path, flavour)) {
      bool uninstaller = false;
      for (std::string_view marker : UNINSTALL_MARKERS) {
        uninstaller = uninstaller || lower.find(marker) != std::string::npos;
      }
      if (!uninstaller) {
        std::string_view item_kind = folder ? std::string_view("folder") : kind;
        found.push_back({std::move(name), path, item_kind,
                         static_cast<std::uint32_t>(score) + kind_rank(item_kind)});
      }
    }
    if (folder && depth > 1) walk(files, flavour, path, depth - 1, kind, query, found, budget);
    return true;
  });
}

}  // namespace

void scan_dir(const Files& files, Flavour flavour, const std::string& dir, std::uint64_t depth,
              std::string_view kind, std::string_view q, std::vector<FoundItem>& found,
              std::uint64_t& budget) {
  walk(files, flavour, dir, depth, kind, Query{q, compact(q)}, found, budget);
}

Result<nlohmann::json> find_items(const Environment& env, const Files& files, std::string query) {
  std::string q = to_lower_unicode(trim_white_space(query));
  if (!is_valid_utf8(q)) return error(std::string(BAD_QUERY));
  std::size_t count = count_scalars(q);
  if (count < 2 || count > 60) return error(std::string(BAD_QUERY));
  for (std::size_t pos = 0; pos < q.size();) {
    if (forbidden_in_query(*next_scalar(q, pos))) return error(std::string(BAD_QUERY));
  }

  const Flavour flavour = env.flavour();
  std::vector<FoundItem> found;
  std::uint64_t budget = SEARCH_VISIT_BUDGET;
  for (const ScanRoot& root : scan_roots(env, files)) {
    scan_dir(files, flavour, root.path, root.depth, root.kind, q, found, budget);
  }

  std::stable_sort(found.begin(), found.end(), [](const FoundItem& a, const FoundItem& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.name.size() < b.name.size();
  });
  nlohmann::json answer = nlohmann::json::array();
  std::unordered_set<std::string> seen;
  for (const FoundItem& item : found) {
    if (answer.size() == FIND_RESULT_LIMIT) break;
    if (!seen.insert(to_lower_unicode(item.name) + std::string(item.kind)).second) continue;
    answer.push_back(
        {{"kind", item.kind}, {"name", item.name}, {"path", replace_invalid_utf8(item.path)}});
  }
  return answer;
}

}  // namespace kavren

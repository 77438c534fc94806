#include "pc/list.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/text.h"
#include "core/utf8.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::string_view NO_FOLDER = "Papka topilmadi";
constexpr std::array<std::string_view, 3> THIS_PC_WORDS = {"thispc", "computer", "mycomputer"};
constexpr std::array<std::string_view, 6> THIS_PC_FOLDERS = {"desktop",  "documents", "downloads",
                                                             "pictures", "music",     "videos"};

// Both separators split here: within one listing the paths differ only in
// their last component, so the separator rule never decides an order.
std::vector<std::string_view> raw_components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool is_this_pc_word(std::string_view key) {
  return std::find(THIS_PC_WORDS.begin(), THIS_PC_WORDS.end(), key) != THIS_PC_WORDS.end();
}

nlohmann::json this_pc_view(const Environment& env, const Files& files) {
  nlohmann::json entries = nlohmann::json::array();
  const Flavour flavour = env.flavour();
  for (std::string_view word : THIS_PC_FOLDERS) {
    std::optional<std::string> folder = known_folder(env, files, word);
    if (!folder || files.kind(*folder) != FileKind::directory) continue;
    std::optional<std::string_view> last = final_component(flavour, *folder);
    std::string name = last && is_valid_utf8(*last) ? std::string(*last) : std::string(word);
    entries.push_back(
        {{"kind", "folder"}, {"name", name}, {"path", replace_invalid_utf8(*folder)}});
  }
  if (flavour == Flavour::windows) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string drive = std::string(1, letter) + ":";
      if (files.kind(drive + "\\") != FileKind::directory) continue;
      entries.push_back({{"kind", "drive"}, {"name", drive}, {"path", drive + "\\"}});
    }
  } else if (files.kind("/") == FileKind::directory) {
    entries.push_back({{"kind", "drive"}, {"name", "/"}, {"path", "/"}});
  }
  const std::size_t total = entries.size();
  return {{"entries", std::move(entries)}, {"path", "thispc"}, {"total", total}};
}

bool skipped(const DirEntry& entry, const std::string& name) {
  if (name.starts_with('.') || name.starts_with('$')) return true;
  if (entry.hidden || entry.system) return true;
  return entry.name.size() == 11 && to_lower_ascii(entry.name) == "desktop.ini";
}

}  // namespace

bool list_entry_less(const ListEntry& a, const ListEntry& b) {
  if (a.lower_name != b.lower_name) return a.lower_name < b.lower_name;
  if (a.name != b.name) return a.name < b.name;
  std::vector<std::string_view> pa = raw_components(a.path);
  std::vector<std::string_view> pb = raw_components(b.path);
  if (pa != pb) return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
  return a.size < b.size;
}

Result<nlohmann::json> list_place(const Environment& env, const Files& files, std::string path) {
  const std::string_view trimmed = trim_white_space(path);
  const std::string key = to_lower_unicode(trimmed);
  if (is_this_pc_word(key)) return this_pc_view(env, files);

  const Flavour flavour = env.flavour();
  std::string folder = known_folder(env, files, key).value_or(std::string(trimmed));
  if (!is_absolute_path(flavour, folder) || files.kind(folder) != FileKind::directory) {
    return error(std::string(NO_FOLDER));
  }

  std::vector<ListEntry> folders;
  std::vector<ListEntry> plain_files;
  std::size_t examined = 0;
  Result<void> listed = files.list(folder, [&](const DirEntry& entry) {
    if (examined == LIST_READ_LIMIT) return false;
    ++examined;
    std::string name = replace_invalid_utf8(entry.name);
    if (skipped(entry, name)) return true;
    ListEntry item{to_lower_unicode(name), name, join_path(flavour, folder, entry.name),
                   entry.size};
    (entry.directory && !entry.name_surrogate ? folders : plain_files).push_back(std::move(item));
    return true;
  });
  if (!listed) return error(listed.error());

  std::sort(folders.begin(), folders.end(), list_entry_less);
  std::sort(plain_files.begin(), plain_files.end(), list_entry_less);
  nlohmann::json entries = nlohmann::json::array();
  for (const ListEntry& e : folders) {
    if (entries.size() == LIST_RETURN_LIMIT) break;
    entries.push_back(
        {{"kind", "folder"}, {"name", e.name}, {"path", replace_invalid_utf8(e.path)}});
  }
  for (const ListEntry& e : plain_files) {
    if (entries.size() == LIST_RETURN_LIMIT) break;
    entries.push_back({{"kind", "file"},
                       {"name", e.name},
                       {"path", replace_invalid_utf8(e.path)},
                       {"size", e.size}});
  }
  const std::size_t total = folders.size() + plain_files.size();
  return nlohmann::json{
      {"entries", std::move(entries)}, {"path", replace_invalid_utf8(folder)}, {"total", total}};
}

}  // namespace kavren

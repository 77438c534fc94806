#include "pc/desktop_lookup.h"

#include "core/text.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

struct Candidate {
  std::string id;
  std::string relative;
};

bool better(const Candidate& a, const Candidate& b, std::string_view asked) {
  if ((a.id == asked) != (b.id == asked)) return a.id == asked;
  if (a.id != b.id) return a.id < b.id;
  return a.relative < b.relative;
}

// Looks in `dir` (at `relative` below the applications folder) for entries
// whose names spell `rest`, the lower-cased part of the ID still to match
// (`asked` is the whole ID as asked). A subfolder is entered only when its
// name and a "-" begin `rest`, so the walk never goes deeper than the ID is
// long, links to folders included.
void collect(const Files& files, const std::string& dir, const std::string& relative,
             std::string_view rest, std::string_view asked, std::optional<Candidate>& best) {
  (void)files.list_without_sizes(dir, [&](const DirEntry& entry) {
    const std::string lower = to_lower_ascii(entry.name);
    const std::string path = join_path(Flavour::linux, dir, entry.name);
    const std::string inner = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (lower == rest) {
      Candidate found{desktop_id(inner), inner};
      if (files.kind(path) == FileKind::file && (!best || better(found, *best, asked)))
        best = std::move(found);
    } else if (rest.size() > lower.size() && rest.starts_with(lower) && rest[lower.size()] == '-' &&
               (entry.directory ||
                (entry.name_surrogate && files.kind(path) == FileKind::directory))) {
      collect(files, path, inner, rest.substr(lower.size() + 1), asked, best);
    }
    return true;
  });
}

}  // namespace

std::string desktop_id(std::string_view relative_path) {
  std::string id(relative_path);
  for (char& c : id) {
    if (c == '/') c = '-';
  }
  return id;
}

std::optional<FoundDesktopEntry> find_desktop_entry(const Environment& env, const Files& files,
                                                    std::string_view id) {
  const std::string lower = to_lower_ascii(id);
  for (const std::string& folder : application_folders(env)) {
    // The ID spelt as asked, in the folder itself, beats every other there.
    std::string exact = join_path(Flavour::linux, folder, id);
    if (files.kind(exact) == FileKind::file) return FoundDesktopEntry{exact, std::string(id)};
    std::optional<Candidate> best;
    collect(files, folder, "", lower, id, best);
    if (best) return FoundDesktopEntry{join_path(Flavour::linux, folder, best->relative), best->id};
  }
  return std::nullopt;
}

}  // namespace kavren

#include "pc/launch.h"

#include <array>
#include <optional>

#include "core/text.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::string_view BAD_NAME = "Dastur nomi noto'g'ri";
constexpr std::string_view NOT_INSTALLED = " topilmadi \xE2\x80\x94 bu kompyuterda o'rnatilmagan";

struct ShellTarget {
  std::string_view word;
  std::string_view argument;  // the file manager's argument on Windows
  std::string_view known;     // the known folder on Linux ("" for none)
};
constexpr std::array<ShellTarget, 9> SHELL_FOLDER_TARGETS = {{
    {"music", "shell:My Music", "music"},
    {"videos", "shell:My Video", "videos"},
    {"desktop", "shell:Desktop", "desktop"},
    {"pictures", "shell:My Pictures", "pictures"},
    {"documents", "shell:Personal", "documents"},
    {"downloads", "shell:Downloads", "downloads"},
    {"thispc", "shell:MyComputerFolder", ""},
    {"computer", "shell:MyComputerFolder", ""},
    {"mycomputer", "shell:MyComputerFolder", ""},
}};
constexpr ShellTarget RECYCLE_BIN = {"recyclebin", "shell:RecycleBinFolder", ""};

std::string normalise(std::string_view name) {
  std::string n = to_lower_ascii(trim_white_space(name));
  while (n.ends_with(".exe")) n.resize(n.size() - 4);
  return n;
}

bool valid_name(std::string_view n) {
  if (n.empty() || n.size() > LAUNCH_NAME_MAX_BYTES) return false;
  for (char c : n) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const ShellTarget* shell_target(std::string_view n) {
  if (n == RECYCLE_BIN.word) return &RECYCLE_BIN;
  for (const ShellTarget& t : SHELL_FOLDER_TARGETS) {
    if (t.word == n) return &t;
  }
  return nullptr;
}

// The desktop entry of the folder whose file name is `wanted` without regard
// to ASCII case: reverse-DNS names such as "org.example.Tool.desktop" keep
// their capitals, while the name asked for is lower-cased. The exact name
// wins, then the first in byte order, so that the choice never depends on the
// order of the listing.
std::optional<std::string> find_desktop_entry(const Files& files, const std::string& folder,
                                              const std::string& wanted) {
  std::string exact = join_path(Flavour::linux, folder, wanted);
  if (files.kind(exact) == FileKind::file) return exact;
  std::optional<std::string> found;
  (void)files.list_without_sizes(folder, [&](const DirEntry& entry) {
    if (entry.name.size() != wanted.size() || to_lower_ascii(entry.name) != wanted) return true;
    if (found && entry.name >= *found) return true;
    // A link is followed; a folder with the name is no entry.
    if (files.kind(join_path(Flavour::linux, folder, entry.name)) == FileKind::file)
      found = entry.name;
    return true;
  });
  if (!found) return std::nullopt;
  return join_path(Flavour::linux, folder, *found);
}

Result<void> launch_windows(const Environment& env, const Files& files, const Registry& registry,
                            const Processes& processes, const std::string& n) {
  const Flavour flavour = Flavour::windows;
  const std::string windows = env.get("SystemRoot").value_or("C:\\Windows");
  if (const ShellTarget* target = shell_target(n)) {
    return processes.start(join_path(flavour, windows, "explorer.exe"),
                           {std::string(target->argument)}, false);
  }
  const std::string exe = n + ".exe";
  const std::string app_paths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe;
  const bool installed = files.kind(join_path(flavour, join_path(flavour, windows, "System32"),
                                              exe)) != FileKind::missing ||
                         files.kind(join_path(flavour, windows, exe)) != FileKind::missing ||
                         registry.key_exists(RegistryRoot::local_machine, app_paths) ||
                         registry.key_exists(RegistryRoot::current_user, app_paths);
  if (!installed) return error(exe + std::string(NOT_INSTALLED));
  return processes.start("cmd", {"/C", "start", "", exe}, true);
}

Result<void> launch_linux(const Environment& env, const Files& files, const Processes& processes,
                          const Opener& opener, const std::string& n) {
  if (const ShellTarget* target = shell_target(n)) {
    if (target == &RECYCLE_BIN) return opener.open("trash:///");
    if (target->known.empty()) return opener.open("/");
    std::optional<std::string> folder = known_folder(env, files, target->known);
    if (!folder) return error("Papka topilmadi");
    return opener.open(*folder);
  }
  for (std::string_view bin : {"/usr/bin/", "/usr/local/bin/"}) {
    std::string program = std::string(bin) + n;
    // Only a file: "." and ".." pass the name rule and would name folders.
    if (files.kind(program) == FileKind::file) return processes.start(program, {}, false);
  }
  for (const ScanRoot& root : scan_roots(env, files)) {
    if (root.kind != "app") continue;
    if (auto entry = find_desktop_entry(files, root.path, n + ".desktop"))
      return processes.start_desktop_entry(*entry);
  }
  return error(n + std::string(NOT_INSTALLED));
}

}  // namespace

Result<void> launch_program(const Environment& env, const Files& files, const Registry& registry,
                            const Processes& processes, const Opener& opener, std::string name) {
  const std::string n = normalise(name);
  if (!valid_name(n)) return error(std::string(BAD_NAME));
  if (env.flavour() == Flavour::windows) return launch_windows(env, files, registry, processes, n);
  return launch_linux(env, files, processes, opener, n);
}

}  // namespace kavren

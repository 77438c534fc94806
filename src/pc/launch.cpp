#include "pc/launch.h"

#include <array>
#include <optional>

#include "core/text.h"
#include "pc/desktop_entry.h"
#include "pc/desktop_lookup.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::string_view BAD_NAME = "Dastur nomi noto'g'ri";
constexpr std::string_view NOT_INSTALLED = " topilmadi \xE2\x80\x94 bu kompyuterda o'rnatilmagan";
// A desktop entry that is there but cannot start: the ID, then why.
constexpr std::string_view CANNOT_START = " ishga tushmaydi";
constexpr std::string_view NO_ENTRY = " (yorliq noto'g'ri)";
constexpr std::string_view NO_PROGRAM = " (dastur topilmadi)";
constexpr std::string_view NO_APPLICATION = " (dastur emas)";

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

// Starts the entry of the desktop ID, or says why it cannot. An entry that
// hides the program is as if there were none.
std::optional<Result<void>> start_by_desktop_id(const Environment& env, const Files& files,
                                                const Processes& processes, const std::string& id) {
  std::optional<FoundDesktopEntry> found = find_desktop_entry(env, files, id);
  if (!found) return std::nullopt;
  auto cannot_start = [&](std::string_view why) -> Result<void> {
    return error(found->id + std::string(CANNOT_START) + std::string(why));
  };
  Result<std::string> text = files.read_file(found->path);
  if (!text) return error(text.error());
  std::optional<DesktopEntry> entry = parse_desktop_entry(*text);
  if (!entry) return cannot_start(NO_ENTRY);
  if (entry->hidden) return std::nullopt;
  if (!entry->type) return cannot_start(NO_ENTRY);
  if (*entry->type != "Application") return cannot_start(NO_APPLICATION);
  // TryExec names the program as it is; Exec is a command line.
  if (entry->try_exec && !entry->try_exec->empty() &&
      !processes.desktop_program_exists(*entry->try_exec))
    return cannot_start(NO_PROGRAM);
  if (entry->exec && !entry->exec->empty()) {
    std::optional<std::string> program = exec_program(*entry->exec);
    if (!program) return cannot_start(NO_ENTRY);
    if (!processes.desktop_program_exists(*program)) return cannot_start(NO_PROGRAM);
  } else if (!entry->dbus_activatable) {
    // Only an entry started over D-Bus needs no command.
    return cannot_start(NO_ENTRY);
  }
  return processes.start_desktop_entry(found->path);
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
  if (auto started = start_by_desktop_id(env, files, processes, n + ".desktop")) return *started;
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

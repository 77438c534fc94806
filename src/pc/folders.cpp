#include "pc/folders.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::int64_t LOCAL_UTC_OFFSET_SECS = 18000;
constexpr std::int64_t UNIX_EPOCH_FILE_TIME = 116444736000000000;

constexpr std::array<std::string_view, 21> BLOCKED_EXTENSIONS = {
    "bat", "cmd", "ps1", "psm1", "vbs", "vbe", "js",  "jse", "wsf", "wsh", "msi",
    "msp", "reg", "scr", "com",  "pif", "hta", "cpl", "inf", "dll", "sys"};

struct KnownName {
  std::string_view name;
  std::string_view folder;
};
constexpr std::array<KnownName, 6> KNOWN_FOLDERS = {{{"desktop", "Desktop"},
                                                     {"documents", "Documents"},
                                                     {"downloads", "Downloads"},
                                                     {"pictures", "Pictures"},
                                                     {"music", "Music"},
                                                     {"videos", "Videos"}}};

// The user's profile: USERPROFILE, and on Linux HOME where it is unset.
std::optional<std::string> profile_folder(const Environment& env) {
  std::optional<std::string> profile = env.get("USERPROFILE");
  if (!profile && env.flavour() == Flavour::linux) profile = env.get("HOME");
  return profile;
}

bool is_folder(const Files& files, const std::string& path) {
  return files.kind(path) == FileKind::directory;
}

std::string join_all(Flavour flavour, std::string path,
                     std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) path = join_path(flavour, path, name);
  return path;
}

void add_if_folder(const Files& files, std::vector<ScanRoot>& out, std::string path,
                   std::uint64_t depth, std::string_view kind) {
  if (is_folder(files, path)) out.push_back({std::move(path), depth, kind});
}

// The rows under the user's profile, the same on both platforms.
void add_profile_rows(const Files& files, Flavour flavour, const std::string& profile,
                      std::vector<ScanRoot>& out) {
  add_if_folder(files, out, join_all(flavour, profile, {"Desktop"}), 4, "desktop");
  add_if_folder(files, out, join_all(flavour, profile, {"OneDrive", "Desktop"}), 4, "desktop");
  add_if_folder(files, out, join_all(flavour, profile, {"Documents"}), 6, "file");
  add_if_folder(files, out, join_all(flavour, profile, {"OneDrive", "Documents"}), 6, "file");
  for (std::string_view sub : {"Downloads", "Pictures", "Music", "Videos"}) {
    add_if_folder(files, out, join_all(flavour, profile, {sub}), 4, "file");
  }
}

}  // namespace

std::optional<std::string> known_folder(const Environment& env, const Files& files,
                                        std::string_view name) {
  std::optional<std::string> profile = profile_folder(env);
  if (!profile) return std::nullopt;
  if (name == "home") return profile;
  const KnownName* known = nullptr;
  for (const KnownName& k : KNOWN_FOLDERS) {
    if (k.name == name) known = &k;
  }
  if (known == nullptr) return std::nullopt;
  Flavour flavour = env.flavour();
  std::string candidate = join_path(flavour, *profile, known->folder);
  if (is_folder(files, candidate)) return candidate;
  // The profile is read again: the environment may have changed meanwhile.
  profile = profile_folder(env);
  if (!profile) return std::nullopt;
  std::string fallback = join_all(flavour, *profile, {"OneDrive", known->folder});
  if (is_folder(files, fallback)) return fallback;
  return candidate;
}

std::optional<std::string> xdg_data_home(const Environment& env) {
  std::optional<std::string> value = env.get("XDG_DATA_HOME");
  if (!value || !value->starts_with('/')) return std::nullopt;
  return value;
}

std::vector<std::string> application_folders(const Environment& env) {
  const Flavour flavour = env.flavour();
  std::vector<std::string> out;
  std::optional<std::string> data_home = xdg_data_home(env);
  std::optional<std::string> profile = profile_folder(env);
  if (!data_home && profile) data_home = join_all(flavour, *profile, {".local", "share"});
  if (data_home) out.push_back(join_path(flavour, *data_home, "applications"));
  // An empty value counts as unset.
  std::string data_dirs = env.get("XDG_DATA_DIRS").value_or("");
  if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
  for (std::size_t start = 0; start <= data_dirs.size();) {
    std::size_t end = std::min(data_dirs.find(':', start), data_dirs.size());
    std::string_view dir = std::string_view(data_dirs).substr(start, end - start);
    if (dir.starts_with('/')) out.push_back(join_path(flavour, dir, "applications"));
    start = end + 1;
  }
  return out;
}

std::vector<ScanRoot> scan_roots(const Environment& env, const Files& files) {
  Flavour flavour = env.flavour();
  std::vector<ScanRoot> out;
  if (flavour == Flavour::windows) {
    std::optional<std::string> program_data = env.get("ProgramData");
    std::optional<std::string> app_data = env.get("APPDATA");
    std::optional<std::string> profile = env.get("USERPROFILE");
    std::optional<std::string> public_folder = env.get("PUBLIC");
    for (const std::optional<std::string>* base : {&program_data, &app_data}) {
      if (*base) {
        add_if_folder(files, out,
                      join_all(flavour, **base, {"Microsoft", "Windows", "Start Menu", "Programs"}),
                      4, "app");
      }
    }
    if (profile) add_profile_rows(files, flavour, *profile, out);
    if (public_folder)
      add_if_folder(files, out, join_all(flavour, *public_folder, {"Desktop"}), 1, "desktop");
    return out;
  }

  // Linux: the folders of desktop entries stand in for the two Start menus;
  // there is no public desktop.
  for (std::string& folder : application_folders(env)) add_if_folder(files, out, folder, 4, "app");
  std::optional<std::string> profile = profile_folder(env);
  if (profile) add_profile_rows(files, flavour, *profile, out);
  return out;
}

bool is_blocked_extension(std::string_view path) {
  return is_blocked_extension(path, Flavour::windows);
}

bool is_blocked_extension(std::string_view path, Flavour flavour) {
  std::optional<std::string_view> ext = path_extension(flavour, path);
  if (!ext) return false;
  std::string lower(*ext);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view blocked : BLOCKED_EXTENSIONS) {
    if (lower == blocked) return true;
  }
  return false;
}

CivilDate civil_from_days(std::uint64_t days) {
  const std::uint64_t z = days + 719468;
  const std::uint64_t era = z / 146097;
  const std::uint64_t doe = z - era * 146097;
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = static_cast<std::int64_t>(yoe + era * 400);
  if (month <= 2) ++year;
  return {year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

std::string local_timestamp(const Clock& clock) {
  const std::int64_t now = clock.now_file_time();
  const std::uint64_t seconds =
      now < UNIX_EPOCH_FILE_TIME
          ? 0
          : static_cast<std::uint64_t>((now - UNIX_EPOCH_FILE_TIME) / 10000000);
  const std::uint64_t t = seconds + LOCAL_UTC_OFFSET_SECS;
  const std::uint64_t rest = t % 86400;
  const CivilDate date = civil_from_days(t / 86400);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld%02u%02u-%02u%02u%02u", static_cast<long long>(date.year),
                date.month, date.day, static_cast<unsigned>(rest / 3600),
                static_cast<unsigned>(rest % 3600 / 60), static_cast<unsigned>(rest % 60));
  return text;
}

}  // namespace kavren

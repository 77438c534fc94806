// Known user folders, the places the search walks, blocked file types and the
// time stamps in the names of saved files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"

namespace kavren {

struct ScanRoot {
  std::string path;
  std::uint64_t depth = 0;  // 1: the place's own entries only
  std::string_view kind;    // "app", "desktop" or "file"
};

// "home", "desktop", "documents", "downloads", "pictures", "music", "videos".
std::optional<std::string> known_folder(const Environment& env, const Files& files,
                                        std::string_view name);

// $XDG_DATA_HOME where it names an absolute folder. The XDG rules count an
// empty value as unset and tell to ignore a relative one.
std::optional<std::string> xdg_data_home(const Environment& env);

// The folders of desktop entries in the XDG order, which decides between two
// entries of one desktop ID: "applications" under $XDG_DATA_HOME (else
// ~/.local/share), then under each folder of $XDG_DATA_DIRS (else
// /usr/local/share:/usr/share). Relative folders are left out, as the XDG
// rules say; whether the folders exist is not asked.
std::vector<std::string> application_folders(const Environment& env);

// The places that exist, in table order. On Linux the application folders
// stand in for the two Start menus, in their own order.
std::vector<ScanRoot> scan_roots(const Environment& env, const Files& files);

// Windows path rules; the second form applies the given flavour's separators.
bool is_blocked_extension(std::string_view path);
bool is_blocked_extension(std::string_view path, Flavour flavour);

struct CivilDate {
  std::int64_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
};
CivilDate civil_from_days(std::uint64_t days);

// Now at UTC+5: "YYYYMMDD-HHMMSS".
std::string local_timestamp(const Clock& clock);

}  // namespace kavren

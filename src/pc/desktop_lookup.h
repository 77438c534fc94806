// Desktop entries by desktop ID: how an entry's place below an applications
// folder makes its ID, and which entry of an ID counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/environment.h"
#include "pc/files.h"

namespace kavren {

// "vendor/sub/thing.desktop" (the path below the applications folder) gives
// "vendor-sub-thing.desktop".
std::string desktop_id(std::string_view relative_path);

struct FoundDesktopEntry {
  std::string path;  // the entry's file
  std::string id;    // as its folders and file name spell it
};

// The entry of the ID, compared without regard to ASCII case, from the first
// of `application_folders` that holds one. An entry that hides the program
// counts too: it hides the ones after it. Within one folder the ID spelt as
// asked wins, then the first in byte order of ID and then path, so the
// choice never depends on the order of a listing. Links are followed.
// Blocking: reads the disk.
std::optional<FoundDesktopEntry> find_desktop_entry(const Environment& env, const Files& files,
                                                    std::string_view id);

}  // namespace kavren

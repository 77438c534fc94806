// What a desktop entry (a .desktop file) says about starting it: the keys of
// its "Desktop Entry" group that decide, read as the desktop reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren {

struct DesktopEntry {
  // A key whose value holds a bad escape counts as absent, as for the desktop.
  std::optional<std::string> type;
  std::optional<std::string> try_exec;
  std::optional<std::string> exec;
  bool hidden = false;  // deleted at this level: as if the file were not there
  bool dbus_activatable = false;
};

// None when the text is no key file whose first group is "Desktop Entry": a
// line that is no group, key or comment, a key before the first group or
// with a bad name, or no group at all (an empty file).
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text);

// The program of an Exec or TryExec value: its first word with the shell's
// quoting, which the desktop entry rules narrow; none when the value holds
// no word or leaves a quote open.
std::optional<std::string> exec_program(std::string_view exec);

}  // namespace kavren

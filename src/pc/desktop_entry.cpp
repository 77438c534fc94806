#include "pc/desktop_entry.h"

#include <map>

namespace kavren {
namespace {

constexpr std::string_view GROUP = "Desktop Entry";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A name, optionally followed by one "[locale]" at the end.
bool is_key_name(std::string_view key) {
  std::size_t open = key.find_first_of("[]");
  if (open == 0) return false;
  if (open == std::string_view::npos) return true;
  return key[open] == '[' && key.back() == ']' &&
         key.find_first_of("[]", open + 1) == key.size() - 1;
}

// The escapes of a key file's string values; none for a bad one.
std::optional<std::string> unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    // A list separator stays escaped, for the reader of the list.
    if (value[i] == ';') {
      out += "\\;";
      continue;
    }
    constexpr std::string_view escaped = "sntr\\", meant = " \n\t\r\\";
    std::size_t at = escaped.find(value[i]);
    if (at == std::string_view::npos) return std::nullopt;
    out += meant[at];
  }
  return out;
}

bool is_true(const std::optional<std::string>& value) { return value == "true" || value == "1"; }

}  // namespace

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text) {
  std::map<std::string, std::string, std::less<>> keys;  // of the group; a later key wins
  bool any_group = false;
  bool in_group = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim_left(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      line = trim_right(line);
      if (line.back() != ']') return std::nullopt;
      std::string_view name = line.substr(1, line.size() - 2);
      if (name.empty() || name.find_first_of("[]") != std::string_view::npos) return std::nullopt;
      // The first group must be this one; a later one of the same name adds to it.
      if (!any_group && name != GROUP) return std::nullopt;
      any_group = true;
      in_group = name == GROUP;
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !any_group) return std::nullopt;
    std::string_view key = trim_right(line.substr(0, equals));
    if (key.empty() || !is_key_name(key)) return std::nullopt;
    if (in_group) keys[std::string(key)] = std::string(trim_left(line.substr(equals + 1)));
  }
  if (!any_group) return std::nullopt;

  auto value = [&](std::string_view key) -> std::optional<std::string> {
    auto found = keys.find(key);
    if (found == keys.end()) return std::nullopt;
    return unescape(found->second);
  };
  DesktopEntry entry;
  entry.type = value("Type");
  entry.try_exec = value("TryExec");
  entry.exec = value("Exec");
  entry.hidden = is_true(value("Hidden"));
  entry.dbus_activatable = is_true(value("DBusActivatable"));
  return entry;
}

std::optional<std::string> exec_program(std::string_view exec) {
  std::size_t i = 0;
  while (i < exec.size() && is_space(exec[i])) ++i;
  std::string word;
  while (i < exec.size() && !is_space(exec[i])) {
    const char c = exec[i++];
    if (c == '\'') {
      std::size_t close = exec.find('\'', i);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(exec.substr(i, close - i));
      i = close + 1;
    } else if (c == '"') {
      while (true) {
        if (i == exec.size()) return std::nullopt;
        char d = exec[i++];
        if (d == '"') break;
        // Inside double quotes a backslash escapes only these.
        if (d == '\\' && i < exec.size() &&
            std::string_view("\"\\$`\n").find(exec[i]) != std::string_view::npos) {
          d = exec[i++];
        }
        word += d;
      }
    } else if (c == '\\') {
      if (i == exec.size()) return std::nullopt;
      word += exec[i++];
    } else {
      word += c;
    }
  }
  if (word.empty()) return std::nullopt;
  return word;
}

}  // namespace kavren

#include "pc/paths.h"

namespace kavren {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_sep(char c, bool slash_too) { return c == '\\' || (slash_too && c == '/'); }

// Index of the next separator at or after `from`, or the text's length.
std::size_t next_sep(std::string_view p, std::size_t from, bool slash_too) {
  while (from < p.size() && !is_sep(p[from], slash_too)) ++from;
  return from;
}

struct WindowsPrefix {
  std::size_t length = 0;
  bool verbatim = false;  // after "\\?\" only the backslash separates
};

// The drive, share or device part that comes before the root.
WindowsPrefix windows_prefix(std::string_view p) {
  if (p.size() >= 4 && p.substr(0, 4) == "\\\\?\\") {
    std::string_view rest = p.substr(4);
    if (rest.size() >= 4 && (rest.substr(0, 4) == "UNC\\")) {
      std::size_t server_end = next_sep(p, 8, false);
      std::size_t share_end =
          server_end < p.size() ? next_sep(p, server_end + 1, false) : server_end;
      return {share_end, true};
    }
    if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') return {6, true};
    return {next_sep(p, 4, false), true};
  }
  if (p.size() >= 4 && is_sep(p[0], true) && is_sep(p[1], true) && p[2] == '.' &&
      is_sep(p[3], true)) {
    return {next_sep(p, 4, true), false};
  }
  if (p.size() >= 2 && is_sep(p[0], true) && is_sep(p[1], true)) {
    std::size_t server_end = next_sep(p, 2, true);
    std::size_t share_end = server_end < p.size() ? next_sep(p, server_end + 1, true) : server_end;
    return {share_end, false};
  }
  if (p.size() >= 2 && is_ascii_letter(p[0]) && p[1] == ':') return {2, false};
  return {};
}

}  // namespace

bool is_path_separator(Flavour flavour, char c) {
  return flavour == Flavour::windows ? is_sep(c, true) : c == '/';
}

std::string join_path(Flavour flavour, std::string_view base, std::string_view name) {
  std::string out(base);
  if (out.empty() || !is_path_separator(flavour, out.back()))
    out += flavour == Flavour::windows ? '\\' : '/';
  out += name;
  return out;
}

bool is_absolute_path(Flavour flavour, std::string_view p) {
  if (flavour == Flavour::linux) return !p.empty() && p[0] == '/';
  if (p.size() >= 3 && is_ascii_letter(p[0]) && p[1] == ':' && is_sep(p[2], true)) return true;
  return p.size() >= 2 && is_sep(p[0], true) && is_sep(p[1], true);
}

std::vector<std::string_view> path_components(Flavour flavour, std::string_view p) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  bool slash_too = flavour == Flavour::windows;
  if (flavour == Flavour::windows) {
    WindowsPrefix prefix = windows_prefix(p);
    if (prefix.length > 0) out.push_back(p.substr(0, prefix.length));
    slash_too = !prefix.verbatim;
    i = prefix.length;
  } else if (!p.empty() && p[0] == '/') {
    out.push_back(p.substr(0, 1));
  }
  while (i < p.size()) {
    std::size_t end = next_sep(p, i, slash_too);
    if (flavour == Flavour::linux) {
      end = i;
      while (end < p.size() && p[end] != '/') ++end;
    }
    std::string_view part = p.substr(i, end - i);
    if (!part.empty() && part != ".") out.push_back(part);
    i = end + 1;
  }
  return out;
}

std::optional<std::string_view> final_component(Flavour flavour, std::string_view p) {
  std::vector<std::string_view> parts = path_components(flavour, p);
  if (parts.empty()) return std::nullopt;
  std::string_view last = parts.back();
  // A prefix or root alone names no file.
  if (parts.size() == 1 && last.data() == p.data() &&
      (flavour == Flavour::linux ? last == "/" : windows_prefix(p).length == last.size())) {
    return std::nullopt;
  }
  return last;
}

std::optional<std::string_view> path_extension(Flavour flavour, std::string_view p) {
  std::optional<std::string_view> name = final_component(flavour, p);
  if (!name || *name == "..") return std::nullopt;
  std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::string_view file_stem(std::string_view component) {
  if (component == "..") return component;
  std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return component;
  return component.substr(0, dot);
}

bool path_starts_with(Flavour flavour, std::string_view path, std::string_view root) {
  std::vector<std::string_view> whole = path_components(flavour, path);
  std::vector<std::string_view> head = path_components(flavour, root);
  if (head.size() > whole.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (whole[i] != head[i]) return false;
  }
  return true;
}

}  // namespace kavren

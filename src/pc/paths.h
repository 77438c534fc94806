// Path texts under either flavour's rules: separators, joining, absolute
// paths, components and extensions. Nothing here touches the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/environment.h"

namespace kavren {

// Backslash and slash on Windows; slash alone on Linux.
bool is_path_separator(Flavour flavour, char c);

// One separator between the two unless `base` already ends with one.
std::string join_path(Flavour flavour, std::string_view base, std::string_view name);

// Windows: a drive letter, a colon and a separator, or two separators at the
// start (network, extended-length and device forms). Linux: a leading "/".
bool is_absolute_path(Flavour flavour, std::string_view path);

// The named components after the prefix and root, "." dropped; empty for a
// drive, share or root alone. On Windows the prefix itself ("C:", the server
// and share, "\\?\C:") is the first component when there is one.
std::vector<std::string_view> path_components(Flavour flavour, std::string_view path);

// The last named component, trailing separators ignored; none for a prefix
// or root alone.
std::optional<std::string_view> final_component(Flavour flavour, std::string_view path);

// The part of the final component after its last "."; none when the component
// has no ".", its only "." is the first character, or it is "..". A component
// ending in "." has an empty extension.
std::optional<std::string_view> path_extension(Flavour flavour, std::string_view path);

// The component without its extension (the whole component when it has none).
std::string_view file_stem(std::string_view component);

// True when every component of `root` is, byte for byte, the same leading
// component of `path`.
bool path_starts_with(Flavour flavour, std::string_view path, std::string_view root);

}  // namespace kavren

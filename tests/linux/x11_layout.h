// The keyboard layout and options that setxkbmap reports, for tests that
// switch them and put back what they found.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kavren::test {

// The value of a line of `setxkbmap -query` ("layout", "options"), empty
// when it has none.
inline std::string setxkbmap_query(std::string_view field) {
  std::string value;
  if (FILE* query = popen("setxkbmap -query", "r")) {
    char line[256];
    const std::string head = std::string(field) + ":";
    while (std::fgets(line, sizeof line, query)) {
      std::string text = line;
      if (text.starts_with(head)) {
        value = text.substr(text.find_first_not_of(' ', head.size()));
        value.erase(value.find_last_not_of("\n") + 1);
      }
    }
    pclose(query);
  }
  return value;
}

inline std::string current_layout() {
  const std::string layout = setxkbmap_query("layout");
  return layout.empty() ? "us" : layout;
}

}  // namespace kavren::test

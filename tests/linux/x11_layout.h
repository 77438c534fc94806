// The keyboard layout that setxkbmap reports, for tests that switch layouts
// and put the one they found back.
#pragma once

#include <cstdio>
#include <string>

namespace kavren::test {

inline std::string current_layout() {
  std::string layout = "us";
  if (FILE* query = popen("setxkbmap -query", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, query)) {
      std::string text = line;
      if (text.starts_with("layout:")) {
        layout = text.substr(text.find_first_not_of(' ', 7));
        layout.erase(layout.find_last_not_of("\n") + 1);
      }
    }
    pclose(query);
  }
  return layout;
}

}  // namespace kavren::test

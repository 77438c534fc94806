/*
 * Matches the whole text against the pattern, backtracking only to the most recent "*". On a
 * mismatch, that star takes one more text character and matching resumes just after it.
 * match_class tests one text character against one bracketed class.
 */
#include "shell/glob.h"

#include <cstddef>

namespace kavren {
namespace {

// Matches one bracketed class at pattern[p] ("[" already seen at p) against c.
// Returns the index after "]" or npos when the class is not closed.
std::size_t match_class(std::string_view pattern, std::size_t p, char c, bool& matched) {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  // A "]" directly after "[" or "[!" is a member, not the end of the class.
  while (i < pattern.size() && (pattern[i] != ']' || first)) {
    first = false;
    char lo = pattern[i];
    char hi = lo;
    // "a-c" is a range; a "-" just before "]" is a plain member.
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      hi = pattern[i + 2];
      i += 2;
    }
    if (lo <= c && c <= hi) hit = true;
    ++i;
  }
  if (i >= pattern.size()) return std::string_view::npos;
  matched = hit != negate;
  return i + 1;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      // Example: "a*c" on "abc". The star records p=2 and t=1. "c" fails against "b", so t becomes
      // 2, and then "c" matches "c".
      if (pc == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++t;
        continue;
      }
      if (pc == '[') {
        bool matched = false;
        const std::size_t next = match_class(pattern, p, text[t], matched);
        if (next == std::string_view::npos) {
          // An unclosed "[" is an ordinary character.
          if (text[t] == '[') {
            ++p;
            ++t;
            continue;
          }
        } else if (matched) {
          p = next;
          ++t;
          continue;
        }
      } else if (pc == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace kavren

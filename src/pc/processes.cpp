#include "pc/processes.h"

namespace kavren {
namespace {

void append_word(std::string& out, const std::string& word) {
  bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
  if (!quote && word.find('"') == std::string::npos) {
    out += word;
    return;
  }
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Each backslash before a quote doubles, and the quote is escaped.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Before the closing quote, trailing backslashes double so it stays a quote.
  out.append(quote ? backslashes * 2 : backslashes, '\\');
  if (quote) out += '"';
}

}  // namespace

std::string join_command_line(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    append_word(out, words[i]);
  }
  return out;
}

}  // namespace kavren

#include "core/os_error.h"

namespace kavren {

std::string os_error_text(std::string_view message, long long code) {
  while (!message.empty()) {
    const char c = message.back();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') break;
    message.remove_suffix(1);
  }
  std::string text(message);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace kavren

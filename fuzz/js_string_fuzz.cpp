// js_string: for UTF-8 text, the literal read back as JSON is the text again;
// for any bytes, the literal stays one string (nothing escapes its quotes).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/text.h"
#include "core/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string literal = js_string(text);
  FUZZ_CHECK(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"');
  FUZZ_CHECK(literal.find('\n') == std::string::npos && literal.find('\r') == std::string::npos);

  // Every quote inside is escaped by an odd run of backslashes.
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '"') continue;
    std::size_t slashes = 0;
    while (slashes < i - 1 && literal[i - 1 - slashes] == '\\') ++slashes;
    FUZZ_CHECK(slashes % 2 == 1);
  }

  if (is_valid_utf8(text)) {
    const nlohmann::json back = nlohmann::json::parse(literal, nullptr, false);
    FUZZ_CHECK(back.is_string());
    FUZZ_CHECK(back.get<std::string>() == text);
  }
  return 0;
}

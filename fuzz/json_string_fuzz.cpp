// read_json_string: it reads every literal that nlohmann reads to the same
// text, reads more only for lone surrogates, and what it reads is shown as
// valid UTF-8 and comes back through js_string unchanged.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/json_string.h"
#include "core/text.h"
#include "core/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  const std::string literal(reinterpret_cast<const char*>(data), size);
  const auto text = read_json_string(literal);
  const auto json = nlohmann::json::parse(literal, nullptr, false);
  // nlohmann also takes white space around the literal, and ends its input
  // at a NUL byte.
  const bool quoted = size >= 2 && literal.front() == '"' && literal.back() == '"' &&
                      literal.find('\0') == std::string::npos;
  if (quoted && json.is_string()) FUZZ_CHECK(text && *text == json.get<std::string>());
  if (!text) return 0;
  const std::string shown = show_lone_surrogates(*text);
  FUZZ_CHECK(is_valid_utf8(shown));
  FUZZ_CHECK((shown == *text) == is_valid_utf8(*text));
  if (!json.is_string()) FUZZ_CHECK(shown != *text);
  FUZZ_CHECK(read_json_string(js_string(shown)) == shown);
  return 0;
}

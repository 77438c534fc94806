// Reading a command's arguments by key, with the error texts the page sees.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "main/call.h"

namespace kavren {

// How a JSON value that was found is written in a reading error: null,
// boolean `true`, integer `-1`, floating point `1.5`, string "a\"b",
// sequence, map.
std::string found_text(const nlohmann::json& value);

// The shortest text that reads back as the same double, always with a decimal
// point or an exponent: 1.5, 2.0, 1e21, 1e-7, -0.0.
std::string shortest_double(double value);

// "invalid type: FOUND, expected EXPECTED".
std::string invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: FOUND, expected EXPECTED".
std::string invalid_value(const nlohmann::json& found, std::string_view expected);

// "invalid args `KEY` for command `COMMAND`: REASON".
std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);

// The value under the key, or the missing-key or bytes-payload argument error.
// A JSON null counts as found here.
Result<const nlohmann::json*> read_value(const Arguments& arguments, std::string_view command,
                                         std::string_view key);

// A required text: a JSON string, taken exactly as received.
Result<std::string> read_text(const Arguments& arguments, std::string_view command,
                              std::string_view key);

// An optional text: missing or null is absent, any other value must be a string.
Result<std::optional<std::string>> read_optional_text(const Arguments& arguments,
                                                      std::string_view command,
                                                      std::string_view key);

// A required unsigned 64-bit integer. A negative integer is an invalid value;
// a fraction, or an integer too large for 64 bits, an invalid type.
Result<std::uint64_t> read_u64(const Arguments& arguments, std::string_view command,
                               std::string_view key);

}  // namespace kavren

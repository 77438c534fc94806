// Reading the JSON text of a call's arguments as the page sent it.
#pragma once

#include <string_view>

#include "core/result.h"
#include "main/call.h"

namespace kavren {

// Parses the arguments' JSON text. Objects keep their keys in ascending byte
// order; where an object repeats a key, the first value is kept and the key is
// recorded in `repeated`, so that records which refuse a repeated key can.
// An error text when the text is not JSON.
Result<JsonArguments> parse_call_arguments(std::string_view text);

}  // namespace kavren

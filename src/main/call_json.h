// Reading the JSON text of a call's arguments as the page sent it.
#pragma once

#include <string_view>

#include "core/result.h"
#include "main/call.h"

namespace kavren {

// Parses the arguments' JSON text. Objects keep their keys in ascending byte
// order; where an object repeats a key, the first value is kept and the key is
// recorded in `repeated`, so that records which refuse a repeated key can.
// Text that is not JSON, or holds a \u escape of half a surrogate pair, which
// no UTF-8 text can hold, comes back `malformed` with a reason in the
// program's own words: "the arguments are not valid JSON: ..." and where.
JsonArguments parse_call_arguments(std::string_view text);

}  // namespace kavren

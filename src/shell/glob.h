// Glob matching of window labels: "*", "?" and bracketed classes, whole text,
// case counted.
#pragma once

#include <string_view>

namespace kavren {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace kavren

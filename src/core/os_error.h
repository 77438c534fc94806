// The form in which an operating-system failure reaches the page.
#pragma once

#include <string>
#include <string_view>

namespace kavren {

// "MESSAGE (os error N)": the system's message for the code with trailing
// white space removed (Windows messages end in CR LF), then the code in decimal.
std::string os_error_text(std::string_view message, long long code);

}  // namespace kavren

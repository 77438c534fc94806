// The system's error for an errno value, in the form pages see:
// "MESSAGE (os error N)".
#pragma once

#include "core/result.h"

namespace kavren::posix {

Error errno_error(int code);

}  // namespace kavren::posix

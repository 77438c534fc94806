#include "platform/linux/posix_error.h"

#include <cstring>

#include "core/os_error.h"

namespace kavren::posix {

Error errno_error(int code) { return Error{os_error_text(std::strerror(code), code)}; }

}  // namespace kavren::posix

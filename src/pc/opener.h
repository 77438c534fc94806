// The opener facility: hands a link or a path to the system's default handler.
#pragma once

#include <string>

#include "core/result.h"

namespace kavren {

struct Opener {
  virtual ~Opener() = default;
  // Opens the text with the system's default handler, no program named. An
  // existing folder is shown in the file manager. Errors in the OS text form.
  // Any thread.
  virtual Result<void> open(const std::string& target) const = 0;
};

}  // namespace kavren

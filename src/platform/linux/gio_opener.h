// The opener on GIO: the desktop's default handler for a link or a path.
#pragma once

#include "pc/opener.h"

namespace kavren::gtk {

class GioOpener final : public Opener {
 public:
  // A text beginning with "/" is a path and goes as a file:// address; a text
  // with a scheme goes as it is; anything else is not found. Errors are
  // "MESSAGE (os error N)" with GIO's message and code. Any thread.
  Result<void> open(const std::string& target) const override;
};

}  // namespace kavren::gtk

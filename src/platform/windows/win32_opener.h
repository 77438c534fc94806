// Hands a link or a path to the shell's default handler.
#pragma once

#include "pc/opener.h"

namespace kavren::win32 {

struct Win32Opener final : Opener {
  // An existing folder is shown with SHOpenFolderAndSelectItems; anything
  // else, or a folder for which that fails, goes to ShellExecuteExW with the
  // default verb. Any thread (COM is set up for the call when needed).
  Result<void> open(const std::string& target) const override;
};

}  // namespace kavren::win32

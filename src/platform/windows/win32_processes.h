// Starting programs with CreateProcessW; nothing started is waited for.
#pragma once

#include "pc/processes.h"

namespace kavren::win32 {

struct Win32Processes final : Processes {
  // The program is looked up as CreateProcessW does for the first word of
  // its command line (application folder, system folders, PATH). Any thread.
  Result<void> start(const std::string& program, const std::vector<std::string>& args,
                     bool no_window) const override;
  // Windows has no desktop entries: always the "not supported" OS error.
  Result<void> start_desktop_entry(const std::string& path) const override;
  // Windows has no desktop entries: false.
  bool desktop_program_exists(const std::string& program) const override;
};

}  // namespace kavren::win32

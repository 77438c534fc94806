// The process facility on POSIX: programs started detached with posix_spawn
// through a short-lived intermediate, so the program is the init process's
// child, never ours: nothing waits for it and it leaves no zombie.
#pragma once

#include "pc/processes.h"

namespace kavren::posix {

class PosixProcesses final : public Processes {
 public:
  // `program` is looked up in PATH unless it holds a "/". The program gets a
  // session of its own and default signal handling. Errors are
  // "MESSAGE (os error N)" of the errno. Any thread.
  Result<void> start(const std::string& program, const std::vector<std::string>& args,
                     bool no_window) const override;
  // Through GIO, as the desktop's menus start it. Any thread.
  Result<void> start_desktop_entry(const std::string& path) const override;
  // GLib's lookup, the one GIO applies before it starts an entry. Any thread.
  bool desktop_program_exists(const std::string& program) const override;
};

}  // namespace kavren::posix

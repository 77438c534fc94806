// The process facility: starts programs with a list of arguments and never
// waits for them.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace kavren {

struct Processes {
  virtual ~Processes() = default;
  // Starts `program` (a file name the system looks up, or a full path) with
  // the arguments. `no_window` keeps a console program from opening a window
  // (CREATE_NO_WINDOW); elsewhere it changes nothing. Returns once the process
  // has started; it is never waited for and leaves nothing behind. Errors in
  // the OS text form. Any thread.
  virtual Result<void> start(const std::string& program, const std::vector<std::string>& args,
                             bool no_window) const = 0;
  // Starts a desktop entry (a .desktop file) the way the desktop's menus do.
  // Only the Linux layer has desktop entries. Any thread.
  virtual Result<void> start_desktop_entry(const std::string& path) const = 0;
  // Whether the program of a desktop entry's Exec or TryExec is there, found
  // as starting the entry finds it: a name holding "/" names an executable
  // file, another name is looked up in PATH. False where there are no desktop
  // entries. Any thread.
  virtual bool desktop_program_exists(const std::string& program) const = 0;
};

// One command line from the words (program first): single spaces between
// them; a word that is empty or holds a space or tab goes in double quotes.
// Double quotes inside a word, and backslashes before them or before the
// closing quote, are escaped so the program reads back the same words.
std::string join_command_line(const std::vector<std::string>& words);

}  // namespace kavren

#include "platform/windows/win32_processes.h"

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

Result<void> Win32Processes::start(const std::string& program, const std::vector<std::string>& args,
                                   bool no_window) const {
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  auto command_line = to_utf16(join_command_line(words));
  if (!command_line || command_line->find(L'\0') != std::wstring::npos) {
    return error(os_error(ERROR_INVALID_PARAMETER));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets its own copy.
  if (!CreateProcessW(nullptr, command_line->data(), nullptr, nullptr, FALSE,
                      no_window ? CREATE_NO_WINDOW : 0, nullptr, nullptr, &startup, &started)) {
    return error(last_os_error());
  }
  const Handle process(started.hProcess);
  const Handle thread(started.hThread);
  return {};
}

Result<void> Win32Processes::start_desktop_entry(const std::string&) const {
  return error(os_error(ERROR_NOT_SUPPORTED));
}

bool Win32Processes::desktop_program_exists(const std::string&) const { return false; }

}  // namespace kavren::win32

// pc_find's query and pc_launch's name, both as the page sends them, over a
// small fake computer in each flavour. The answer must be writable JSON and
// nothing started may carry more than the name rule lets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "pc/find.h"
#include "pc/launch.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"

namespace {

using namespace kavren;
using namespace kavren::fake;

// Lower-case letters, digits, dot, underscore and hyphen only, so no capitals, spaces or path
// separators.
bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// A started program name must be non-empty and made only of these characters.
void check_started_name(std::string_view name) {
  FUZZ_CHECK(!name.empty());
  for (char c : name) FUZZ_CHECK(name_character(c));
}

// A fake computer of one flavour, with a few desktop files (a name that is not ASCII on Windows, a
// name with an invalid UTF-8 byte on Linux) and one program each.
struct Computer {
  FakeEnvironment env;
  FakeFiles files;
  FakeRegistry registry;
  FakeProcesses processes;
  FakeOpener opener;

  // USERPROFILE and SystemRoot on Windows, and HOME on Linux, give the fakes their user and system
  // folders.
  explicit Computer(Flavour flavour) : env(flavour), files(flavour) {
    if (flavour == Flavour::windows) {
      env.vars = {{"USERPROFILE", "C:\\Users\\a"}, {"SystemRoot", "C:\\Windows"}};
      files.add_dir("C:\\Users\\a\\Desktop");
      files.add_file("C:\\Users\\a\\Desktop\\Notes.lnk");
      files.add_file("C:\\Users\\a\\Desktop\\\xD0\x9E\xD1\x82\xD1\x87\xD0\xB5\xD1\x82.docx");
      files.add_dir("C:\\Users\\a\\Documents\\Reports 2024");
      files.add_file("C:\\Windows\\System32\\notepad.exe");
    } else {
      env.vars = {{"HOME", "/home/a"}};
      files.add_dir("/home/a/Desktop");
      files.add_file("/home/a/Desktop/notes.txt");
      files.add_file("/home/a/Desktop/bad\xFF name.txt");
      files.add_file("/usr/bin/gedit");
      // A desktop entry whose Exec is files, with files registered as a program, so a launch can
      // go through the entry.
      files.add_text_file("/usr/share/applications/files.desktop",
                          "[Desktop Entry]\nType=Application\nExec=files\n");
      processes.add_program("files");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Each input runs on both flavours, each time on a fresh computer, so nothing started carries
  // over between them.
  for (Flavour flavour : {Flavour::windows, Flavour::linux}) {
    Computer pc(flavour);
    Result<nlohmann::json> found = find_items(pc.env, pc.files, text);
    if (found) {
      // A found answer is an array of at most FIND_RESULT_LIMIT items; dumping it checks that
      // every string is UTF-8, which the file with the invalid byte tests.
      FUZZ_CHECK(found->is_array() && found->size() <= FIND_RESULT_LIMIT);
      (void)found->dump();  // throws on text that is not UTF-8
    } else {
      // A refused query must give exactly the program's fixed error text.
      FUZZ_CHECK(found.error() == "Qidiruv so'zi noto'g'ri");
    }

    (void)launch_program(pc.env, pc.files, pc.registry, pc.processes, pc.opener, text);
    // The launch result is ignored; only what was started is checked.
    for (const auto& started : pc.processes.started()) {
      // On Windows a cmd start must have four arguments, and the fourth must be an .exe name that
      // passes the name rule.
      if (flavour == Flavour::windows && started.program == "cmd") {
        FUZZ_CHECK(started.args.size() == 4 && started.args[3].ends_with(".exe"));
        check_started_name(started.args[3]);
      } else if (flavour == Flavour::linux && !started.desktop_entry) {
        const std::string_view program = started.program;
        FUZZ_CHECK(program.starts_with("/usr/bin/") || program.starts_with("/usr/local/bin/"));
        check_started_name(program.substr(program.rfind('/') + 1));
      }
    }
  }
  return 0;
}

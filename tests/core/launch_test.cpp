/*
 * Tests launch_program through fake environment, files, registry, processes and opener to fix how
 * a typed program name is cleaned, checked and started on Windows and on Linux. On Windows a name
 * is trimmed, lower-cased and given one .exe suffix. It is then looked for in the Windows folder,
 * its System32 and the App Paths registry keys, and started through cmd with no window, while
 * shell words go to explorer instead. On Linux the tests look for binaries in bin folders, then
 * desktop entries by desktop ID in XDG order, and send shell words to the opener. Within one test,
 * started() and asked() keep adding up across calls, so counts are compared with earlier values.
 */
#include "pc/launch.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"

namespace kavren {
namespace {

using namespace kavren::fake;

// End of the not-installed error. Tests put the cleaned name in front of it, such as "home.exe" on
// Windows or "nothing" on Linux, where no .exe is added.
const std::string NOT_INSTALLED = " topilmadi \xE2\x80\x94 bu kompyuterda o'rnatilmagan";
// Registry path for App Paths lookups. Tests add a file name to it, and the lookups ask with the
// lower-cased name.
const std::string APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Windows fixture. SystemRoot points at D:\Win rather than a usual folder, so a test can tell the
// variable is read, and notepad.exe in its System32 is the one program SetUp installs.
struct Launch : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  FakeRegistry registry;
  FakeProcesses processes;
  FakeOpener opener;
  void SetUp() override {
    env.vars["SystemRoot"] = "D:\\Win";
    files.add_file("D:\\Win\\System32\\notepad.exe");
  }
  // Passes every fake to launch_program, so each test names only the program.
  Result<void> launch(const std::string& name) {
    return launch_program(env, files, registry, processes, opener, name);
  }
};

// All five spellings, which differ in case, white space around and a doubled .exe, reduce to
// notepad.exe. The empty third argument of start is the window title, so the program name that
// follows is never taken as the title.
TEST_F(Launch, StartsThroughTheInterpreterWithoutAWindow) {
  for (const char* name :
       {"Notepad", "notepad.exe", " NOTEPAD.EXE\n", "notepad.exe.exe", "NotePad.EXE.exe"}) {
    EXPECT_TRUE(launch(name).ok()) << name;
  }
  std::vector<StartedProcess> started = processes.started();
  ASSERT_EQ(started.size(), 5u);
  for (const StartedProcess& p : started) {
    EXPECT_EQ(p.program, "cmd");
    EXPECT_EQ(p.args, (std::vector<std::string>{"/C", "start", "", "notepad.exe"}));
    EXPECT_TRUE(p.no_window);
  }
  // Joining cmd with its arguments shows that the empty title is written as a pair of quotes on
  // the command line.
  std::vector<std::string> words{"cmd"};
  words.insert(words.end(), started[0].args.begin(), started[0].args.end());
  EXPECT_EQ(join_command_line(words), "cmd /C start \"\" notepad.exe");
}

// Each shell word, in any case and even with .exe, starts explorer from the Windows folder with
// one shell: argument and a visible window. An empty registry.asked() shows that these words are
// matched before any installed test runs.
TEST_F(Launch, ShellWordsOpenTheFileManagerWithoutInstalledTests) {
  struct Case {
    const char* name;
    const char* argument;
  };
  const Case cases[] = {{"Desktop", "shell:Desktop"},
                        {"desktop.exe", "shell:Desktop"},
                        {"music", "shell:My Music"},
                        {"videos", "shell:My Video"},
                        {"pictures", "shell:My Pictures"},
                        {"documents", "shell:Personal"},
                        {"downloads", "shell:Downloads"},
                        {"thispc", "shell:MyComputerFolder"},
                        {"computer", "shell:MyComputerFolder"},
                        {"mycomputer", "shell:MyComputerFolder"},
                        {"recyclebin", "shell:RecycleBinFolder"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(launch(c.name).ok()) << c.name;
    // back() is the process started by this pass's launch.
    StartedProcess p = processes.started().back();
    EXPECT_EQ(p.program, "D:\\Win\\explorer.exe") << c.name;
    EXPECT_EQ(p.args, std::vector<std::string>{c.argument}) << c.name;
    EXPECT_FALSE(p.no_window);
  }
  EXPECT_TRUE(registry.asked().empty());
}

// A space, a drive path, a non-ASCII letter, 41 characters, an empty or white-space-only name, a
// bare suffix, a slash or a semicolon all get the same bad-name text and start nothing.
TEST_F(Launch, BadNames) {
  for (std::string name :
       {std::string("my app"), std::string("D:\\Tools\\x.exe"), std::string("caf\xC3\xA9"),
        std::string(41, 'a'), std::string(""), std::string("  \t"), std::string(".exe"),
        std::string("a/b"), std::string("x;y")}) {
    Result<void> r = launch(name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error(), "Dastur nomi noto'g'ri") << name;
  }
  // Exactly 40 letters pass the name check and then fail as not installed, so 40 is the longest
  // accepted name.
  EXPECT_TRUE(launch(std::string(40, 'a')).error().starts_with(std::string(40, 'a') + ".exe"));
  EXPECT_TRUE(processes.started().empty());
}

// File tests come before the registry, and within the registry local machine is asked before
// current user.
TEST_F(Launch, InstalledTestsInOrder) {
  files.add_dir("D:\\Win\\regedit.exe");  // any kind of entry counts
  registry.add_key(RegistryRoot::current_user, APP_PATHS + "CODE.EXE");
  registry.add_key(RegistryRoot::local_machine, APP_PATHS + "winword.exe");
  EXPECT_TRUE(launch("regedit").ok());
  EXPECT_TRUE(registry.asked().empty());  // the file tests decided
  // winword is not a file, so it takes exactly one registry question, answered under local
  // machine.
  EXPECT_TRUE(launch("winword").ok());
  EXPECT_EQ(registry.asked().size(), 1u);
  EXPECT_TRUE(launch("code").ok());
  auto asked = registry.asked();
  ASSERT_EQ(asked.size(), 3u);
  // code costs two questions, local machine then current user, both asked with the lower-cased
  // code.exe, and it is found although the key was added as CODE.EXE.
  EXPECT_EQ(asked[1], std::make_pair(RegistryRoot::local_machine, APP_PATHS + "code.exe"));
  EXPECT_EQ(asked[2], std::make_pair(RegistryRoot::current_user, APP_PATHS + "code.exe"));
  EXPECT_EQ(processes.started().size(), 3u);

  // home exists nowhere, so the error carries its .exe name and the count of started processes
  // stays at three.
  Result<void> r = launch("home");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "home.exe" + NOT_INSTALLED);
  EXPECT_EQ(processes.started().size(), 3u);
}

// Without SystemRoot, C:\Windows serves both the System32 check and explorer's path, so D:\Win's
// notepad is no longer found.
TEST_F(Launch, WindowsFolderDefaultsAndStartFailures) {
  env.vars.erase("SystemRoot");
  files.add_file("C:\\Windows\\System32\\calc.exe");
  EXPECT_TRUE(launch("calc").ok());
  EXPECT_EQ(launch("notepad").error(), "notepad.exe" + NOT_INSTALLED);
  EXPECT_TRUE(launch("music").ok());
  EXPECT_EQ(processes.started().back().program, "C:\\Windows\\explorer.exe");

  // A failed start returns the process's own text unchanged. Failing cmd affects normal programs,
  // and failing explorer affects shell words.
  processes.fail("cmd", "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(launch("calc").error(), "The system cannot find the file specified. (os error 2)");
  processes.fail("C:\\Windows\\explorer.exe", "Access is denied. (os error 5)");
  EXPECT_EQ(launch("desktop").error(), "Access is denied. (os error 5)");
}

// Smallest entry that starts: an Application with an Exec naming prog, which SetUp registers as
// runnable.
const char* const APP_ENTRY = "[Desktop Entry]\nType=Application\nName=App\nExec=prog %U\n";

// Linux fixture. HOME puts the user's applications folder at /home/a/.local/share/applications;
// user and usr are the two folders the tests write entries into.
struct LaunchLinux : ::testing::Test {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  FakeRegistry registry;
  FakeProcesses processes;
  FakeOpener opener;
  const std::string user = "/home/a/.local/share/applications/";
  const std::string usr = "/usr/share/applications/";
  void SetUp() override {
    env.vars["HOME"] = "/home/a";
    processes.add_program("prog");
  }
  Result<void> launch(const std::string& name) {
    return launch_program(env, files, registry, processes, opener, name);
  }
  // The entries started so far.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (const auto& start : processes.started()) {
      // Only desktop-entry starts are kept, and their program field holds the entry's path.
      if (start.desktop_entry) out.push_back(start.program);
    }
    return out;
  }
};

// Binaries in /usr/bin and /usr/local/bin start with no arguments, even when named with .exe in
// any case, and a user entry starts by its path. Shell words go to the opener and start no
// process.
TEST_F(LaunchLinux, BinariesDesktopEntriesAndShellWords) {
  files.add_file("/usr/bin/gedit");
  files.add_file("/usr/local/bin/tool");
  files.add_text_file(user + "mine.desktop", APP_ENTRY);
  files.add_dir("/home/a/Music");
  EXPECT_TRUE(launch("GEdit.exe").ok());
  EXPECT_TRUE(launch("tool").ok());
  EXPECT_TRUE(launch("mine").ok());
  auto started = processes.started();
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].program, "/usr/bin/gedit");
  EXPECT_TRUE(started[0].args.empty());
  EXPECT_EQ(started[1].program, "/usr/local/bin/tool");
  EXPECT_EQ(started[2].program, user + "mine.desktop");
  EXPECT_TRUE(started[2].desktop_entry);

  // On Linux the not-installed text uses the lower-cased name with .exe removed.
  EXPECT_EQ(launch("Nothing.EXE").error(), "nothing" + NOT_INSTALLED);
  EXPECT_EQ(launch("..").error(), ".." + NOT_INSTALLED);  // names a folder, not a program

  // thispc opens the root, recyclebin the trash address and music the Music folder under HOME.
  EXPECT_TRUE(launch("thispc").ok());
  EXPECT_TRUE(launch("recyclebin").ok());
  EXPECT_TRUE(launch("music").ok());
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"/", "trash:///", "/home/a/Music"}));
  EXPECT_EQ(processes.started().size(), 3u);
}

// Desktop IDs follow XDG order: the user folder beats /usr/local/share, which beats /usr/share.
// Matching ignores letter case and the white space and .exe around the name. A subfolder path
// becomes a dash-joined ID, so vendor/sub/thing.desktop answers to vendor-sub-thing but not to
// thing.
TEST_F(LaunchLinux, DesktopEntriesInXdgOrderByDesktopId) {
  files.add_text_file(usr + "debian-uxterm.desktop", APP_ENTRY);
  files.add_text_file(user + "debian-uxterm.desktop", APP_ENTRY);
  files.add_text_file("/usr/local/share/applications/org.qv.Tool.desktop", APP_ENTRY);
  files.add_text_file(usr + "org.qv.Tool.desktop", APP_ENTRY);
  files.add_text_file(usr + "vendor/sub/thing.desktop", APP_ENTRY);
  files.add_text_file(usr + "Org.Qv.Tool.desktop", APP_ENTRY);
  files.add_text_file("/home/a/Desktop/elsewhere.desktop",
                      APP_ENTRY);  // not an applications folder
  EXPECT_TRUE(launch("debian-uxterm").ok());
  EXPECT_TRUE(launch(" ORG.QV.TOOL.exe ").ok());
  EXPECT_TRUE(launch("vendor-sub-thing").ok());
  EXPECT_EQ(launch("thing").error(), "thing" + NOT_INSTALLED);
  EXPECT_EQ(launch("elsewhere").error(), "elsewhere" + NOT_INSTALLED);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{user + "debian-uxterm.desktop",
                                      "/usr/local/share/applications/org.qv.Tool.desktop",
                                      usr + "vendor/sub/thing.desktop"}));
}

// The same kvx.desktop file is rewritten for each row and launched. DBusActivatable stands in for
// a missing Exec. An empty or unreadable text, a missing Type or Exec, or an unclosed quote counts
// as a bad entry. A program missing from Exec or TryExec gets its own reason, and non-Application
// types are refused.
TEST_F(LaunchLinux, EntriesThatCannotStartSayWhy) {
  processes.add_program("/opt/tool/run");
  struct Case {
    const char* entry;
    std::string answer;  // "" when it starts
  };
  // Every refusal starts with the entry's file name, followed by a reason in brackets.
  const std::string cannot = "kvx.desktop ishga tushmaydi";
  const Case cases[] = {
      {APP_ENTRY, ""},
      {"[Desktop Entry]\nType=Application\nExec=\"/opt/tool/run\" --x\nTryExec=prog\n", ""},
      {"[Desktop Entry]\nType=Application\nNoDisplay=true\nExec=prog\n", ""},
      {"[Desktop Entry]\nType=Application\nDBusActivatable=true\n", ""},
      {"", cannot + " (yorliq noto'g'ri)"},
      {"not a desktop entry\n", cannot + " (yorliq noto'g'ri)"},
      {"[Desktop Entry]\nName=x\nExec=prog\n", cannot + " (yorliq noto'g'ri)"},
      {"[Desktop Entry]\nType=Application\nName=x\n", cannot + " (yorliq noto'g'ri)"},
      {"[Desktop Entry]\nType=Application\nExec=\"prog\n", cannot + " (yorliq noto'g'ri)"},
      {"[Desktop Entry]\nType=Application\nExec=kv-missing\n", cannot + " (dastur topilmadi)"},
      {"[Desktop Entry]\nType=Application\nExec=prog\nTryExec=/opt/none\n",
       cannot + " (dastur topilmadi)"},
      {"[Desktop Entry]\nType=Application\nExec=/opt/tool/run x\nTryExec=/opt/tool\n",
       cannot + " (dastur topilmadi)"},
      {"[Desktop Entry]\nType=Link\nURL=https://example.org\n", cannot + " (dastur emas)"},
      {"[Desktop Entry]\nType=Directory\n", cannot + " (dastur emas)"},
      // Hidden: as if there were no entry at all.
      {"[Desktop Entry]\nType=Application\nExec=prog\nHidden=true\n", "kvx" + NOT_INSTALLED},
  };
  for (const Case& c : cases) {
    files.add_text_file(usr + "kvx.desktop", c.entry);
    // Comparing the count before and after shows that a refused entry starts nothing.
    const std::size_t before = processes.started().size();
    Result<void> r = launch("kvx");
    if (c.answer.empty()) {
      EXPECT_TRUE(r.ok()) << c.entry << r.error();
      EXPECT_EQ(processes.started().size(), before + 1) << c.entry;
    } else {
      ASSERT_FALSE(r.ok()) << c.entry;
      EXPECT_EQ(r.error(), c.answer) << c.entry;
      EXPECT_EQ(processes.started().size(), before) << c.entry;
    }
  }
  // An entry that GIO fails to start answers GIO's own text.
  files.add_text_file(usr + "kvx.desktop", APP_ENTRY);
  // The fake fails by program field, which for an entry start is the entry's path.
  processes.fail(usr + "kvx.desktop", "Failed to execute child process (os error 2)");
  EXPECT_EQ(launch("kvx").error(), "Failed to execute child process (os error 2)");
}

// The first entry found for a desktop ID decides alone. A hidden or Link user entry hides a good
// one in /usr/share, and the user's kv/vendor.desktop, with the ID kv-vendor, beats a Link of that
// same ID in /usr/share.
TEST_F(LaunchLinux, TheFirstEntryWinsEvenWhenItCannotStartOrHides) {
  files.add_text_file(usr + "kvhidden.desktop", APP_ENTRY);
  files.add_text_file(user + "kvhidden.desktop", "[Desktop Entry]\nType=Application\nHidden=1\n");
  files.add_text_file(usr + "kvlink.desktop", APP_ENTRY);
  files.add_text_file(user + "kvlink.desktop", "[Desktop Entry]\nType=Link\nURL=x\n");
  files.add_text_file(usr + "kvvendor.desktop", "[Desktop Entry]\nType=Link\nURL=x\n");
  files.add_text_file(user + "kv/vendor.desktop", APP_ENTRY);
  EXPECT_EQ(launch("kvhidden").error(), "kvhidden" + NOT_INSTALLED);
  EXPECT_EQ(launch("kvlink").error(), "kvlink.desktop ishga tushmaydi (dastur emas)");
  EXPECT_TRUE(launch("kv-vendor").ok());
  EXPECT_EQ(entries(), std::vector<std::string>{user + "kv/vendor.desktop"});
  // The name of the entry is the one on the disk.
  files.add_text_file(usr + "Org.Kv.Bad.desktop", "");
  EXPECT_EQ(launch("org.kv.bad").error(), "Org.Kv.Bad.desktop ishga tushmaydi (yorliq noto'g'ri)");
}

}  // namespace
}  // namespace kavren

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

const std::string NOT_INSTALLED = " topilmadi \xE2\x80\x94 bu kompyuterda o'rnatilmagan";
const std::string APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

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
  Result<void> launch(const std::string& name) {
    return launch_program(env, files, registry, processes, opener, name);
  }
};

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
  std::vector<std::string> words{"cmd"};
  words.insert(words.end(), started[0].args.begin(), started[0].args.end());
  EXPECT_EQ(join_command_line(words), "cmd /C start \"\" notepad.exe");
}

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
    StartedProcess p = processes.started().back();
    EXPECT_EQ(p.program, "D:\\Win\\explorer.exe") << c.name;
    EXPECT_EQ(p.args, std::vector<std::string>{c.argument}) << c.name;
    EXPECT_FALSE(p.no_window);
  }
  EXPECT_TRUE(registry.asked().empty());
}

TEST_F(Launch, BadNames) {
  for (std::string name :
       {std::string("my app"), std::string("D:\\Tools\\x.exe"), std::string("caf\xC3\xA9"),
        std::string(41, 'a'), std::string(""), std::string("  \t"), std::string(".exe"),
        std::string("a/b"), std::string("x;y")}) {
    Result<void> r = launch(name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error(), "Dastur nomi noto'g'ri") << name;
  }
  EXPECT_TRUE(launch(std::string(40, 'a')).error().starts_with(std::string(40, 'a') + ".exe"));
  EXPECT_TRUE(processes.started().empty());
}

TEST_F(Launch, InstalledTestsInOrder) {
  files.add_dir("D:\\Win\\regedit.exe");  // any kind of entry counts
  registry.add_key(RegistryRoot::current_user, APP_PATHS + "CODE.EXE");
  registry.add_key(RegistryRoot::local_machine, APP_PATHS + "winword.exe");
  EXPECT_TRUE(launch("regedit").ok());
  EXPECT_TRUE(registry.asked().empty());  // the file tests decided
  EXPECT_TRUE(launch("winword").ok());
  EXPECT_EQ(registry.asked().size(), 1u);
  EXPECT_TRUE(launch("code").ok());
  auto asked = registry.asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], std::make_pair(RegistryRoot::local_machine, APP_PATHS + "code.exe"));
  EXPECT_EQ(asked[2], std::make_pair(RegistryRoot::current_user, APP_PATHS + "code.exe"));
  EXPECT_EQ(processes.started().size(), 3u);

  Result<void> r = launch("home");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "home.exe" + NOT_INSTALLED);
  EXPECT_EQ(processes.started().size(), 3u);
}

TEST_F(Launch, WindowsFolderDefaultsAndStartFailures) {
  env.vars.erase("SystemRoot");
  files.add_file("C:\\Windows\\System32\\calc.exe");
  EXPECT_TRUE(launch("calc").ok());
  EXPECT_EQ(launch("notepad").error(), "notepad.exe" + NOT_INSTALLED);
  EXPECT_TRUE(launch("music").ok());
  EXPECT_EQ(processes.started().back().program, "C:\\Windows\\explorer.exe");

  processes.fail("cmd", "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(launch("calc").error(), "The system cannot find the file specified. (os error 2)");
  processes.fail("C:\\Windows\\explorer.exe", "Access is denied. (os error 5)");
  EXPECT_EQ(launch("desktop").error(), "Access is denied. (os error 5)");
}

TEST(LaunchLinux, BinariesDesktopEntriesAndShellWords) {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  FakeRegistry registry;
  FakeProcesses processes;
  FakeOpener opener;
  env.vars["HOME"] = "/home/a";
  files.add_file("/usr/bin/gedit");
  files.add_file("/usr/local/bin/tool");
  files.add_file("/home/a/.local/share/applications/mine.desktop");
  files.add_dir("/home/a/Music");
  auto launch = [&](const std::string& n) {
    return launch_program(env, files, registry, processes, opener, n);
  };
  EXPECT_TRUE(launch("GEdit.exe").ok());
  EXPECT_TRUE(launch("tool").ok());
  EXPECT_TRUE(launch("mine").ok());
  auto started = processes.started();
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].program, "/usr/bin/gedit");
  EXPECT_TRUE(started[0].args.empty());
  EXPECT_EQ(started[1].program, "/usr/local/bin/tool");
  EXPECT_EQ(started[2].program, "/home/a/.local/share/applications/mine.desktop");
  EXPECT_TRUE(started[2].desktop_entry);

  EXPECT_EQ(launch("Nothing.EXE").error(), "nothing" + NOT_INSTALLED);
  EXPECT_EQ(launch("..").error(), ".." + NOT_INSTALLED);  // names a folder, not a program

  EXPECT_TRUE(launch("thispc").ok());
  EXPECT_TRUE(launch("recyclebin").ok());
  EXPECT_TRUE(launch("music").ok());
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"/", "trash:///", "/home/a/Music"}));
  EXPECT_EQ(processes.started().size(), 3u);
}

TEST(LaunchLinux, DesktopEntriesMatchWithoutRegardToCase) {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  FakeRegistry registry;
  FakeProcesses processes;
  FakeOpener opener;
  env.vars["HOME"] = "/home/a";
  const std::string system = "/usr/share/applications/";
  const std::string user = "/home/a/.local/share/applications/";
  files.add_file(system + "org.qv.Tool.desktop");
  files.add_file(system + "Org.Qv.Tool.desktop");  // same name but for case: byte order decides
  files.add_file(system + "exact.desktop");
  files.add_file(system + "EXACT.desktop");             // the exact name wins over byte order
  files.add_dir(system + "Folder.desktop");             // a folder is no entry
  files.add_file(user + "Folder.DESKTOP");              // the suffix is matched without case too
  files.add_file("/home/a/Desktop/Elsewhere.desktop");  // only the applications folders count
  auto launch = [&](const std::string& n) {
    return launch_program(env, files, registry, processes, opener, n);
  };
  EXPECT_TRUE(launch("org.qv.Tool").ok());
  EXPECT_TRUE(launch(" ORG.QV.TOOL.exe ").ok());
  EXPECT_TRUE(launch("Exact").ok());
  EXPECT_TRUE(launch("folder").ok());
  EXPECT_EQ(launch("elsewhere").error(), "elsewhere" + NOT_INSTALLED);
  std::vector<std::string> entries;
  for (const auto& start : processes.started()) {
    EXPECT_TRUE(start.desktop_entry) << start.program;
    entries.push_back(start.program);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{system + "Org.Qv.Tool.desktop",
                                               system + "Org.Qv.Tool.desktop",
                                               system + "exact.desktop", user + "Folder.DESKTOP"}));
}

}  // namespace
}  // namespace kavren

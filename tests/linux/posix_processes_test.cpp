#include "platform/linux/posix_processes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/gtk_backend.h"

namespace kavren {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PosixProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavren-processes-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The file's text once it is complete (the writer renames it into place).
  static std::optional<std::string> wait_for_file(const fs::path& path) {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(path)) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  fs::path dir;
  posix::PosixProcesses processes;
};

TEST_F(PosixProcessesTest, StartedProgramRunsWithItsArgumentsAndLeavesNoChild) {
  const fs::path out = dir / "args";
  // The words come back one per line exactly, spaces, quotes and empty ones too.
  const std::string script = "printf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0\"";
  auto started =
      processes.start("sh", {"-c", script, out.string(), "a b", "", "say \"hi\"", "\\"}, false);
  ASSERT_TRUE(started.ok()) << started.error();
  auto text = wait_for_file(out);
  ASSERT_TRUE(text.has_value()) << "the program never ran";
  EXPECT_EQ(*text, "a b\n\nsay \"hi\"\n\\\n");
  // Neither the intermediate nor the program is our child: nothing to reap,
  // so no zombie can be left.
  std::this_thread::sleep_for(100ms);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(PosixProcessesTest, ProgramOutlivesTheCallAndGetsItsOwnSession) {
  const fs::path out = dir / "session";
  const std::string script = "sleep 0.3; ps -o sid= -p $$ > \"$0.part\" && mv \"$0.part\" \"$0\"";
  ASSERT_TRUE(processes.start("/bin/sh", {"-c", script, out.string()}, true).ok());
  auto text = wait_for_file(out);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(std::atoi(text->c_str()), getsid(0));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(PosixProcessesTest, FailuresCarryTheSystemsText) {
  const fs::path plain = dir / "plain.txt";
  std::ofstream(plain) << "not a program";
  chmod(plain.c_str(), 0644);
  struct Case {
    std::string program;
    std::string text;
  };
  const Case cases[] = {
      {"/nonexistent/kavren-program", "No such file or directory (os error 2)"},
      {"kavren-no-such-program-anywhere", "No such file or directory (os error 2)"},
      {plain.string(), "Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    auto started = processes.start(c.program, {}, false);
    ASSERT_FALSE(started.ok()) << c.program;
    EXPECT_EQ(started.error(), c.text);
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(PosixProcessesTest, DesktopEntryStartsItsCommand) {
  const fs::path out = dir / "entry";
  const fs::path entry = dir / "kavren-test.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Kavren test\n"
                       << "Exec=sh -c \"echo started > " << out.string() << ".part && mv "
                       << out.string() << ".part " << out.string() << "\"\n";
  auto started = processes.start_desktop_entry(entry.string());
  ASSERT_TRUE(started.ok()) << started.error();
  auto text = wait_for_file(out);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "started\n");

  auto missing = processes.start_desktop_entry((dir / "missing.desktop").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST_F(PosixProcessesTest, DesktopProgramsAreFoundAsGioFindsThem) {
  const fs::path tool = dir / "bin" / "kavren-tool";
  fs::create_directories(tool.parent_path());
  std::ofstream(tool) << "#!/bin/sh\n";
  chmod(tool.c_str(), 0755);
  const fs::path plain = dir / "bin" / "kavren-plain";
  std::ofstream(plain) << "not a program";
  chmod(plain.c_str(), 0644);
  const char* before = std::getenv("PATH");
  const std::string saved = before ? before : "";
  setenv("PATH", ("/nonexistent:" + (dir / "bin").string()).c_str(), 1);
  EXPECT_TRUE(processes.desktop_program_exists("kavren-tool"));
  EXPECT_TRUE(processes.desktop_program_exists(tool.string()));
  EXPECT_FALSE(processes.desktop_program_exists("kavren-plain"));  // not executable
  EXPECT_FALSE(processes.desktop_program_exists(plain.string()));
  EXPECT_FALSE(processes.desktop_program_exists((dir / "bin").string()));  // a folder
  EXPECT_FALSE(processes.desktop_program_exists("kavren-no-such-program-anywhere"));
  EXPECT_FALSE(processes.desktop_program_exists("/nonexistent/kavren-tool"));
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(processes.desktop_program_exists("kavren-tool"));
}

TEST_F(PosixProcessesTest, ProgramsGetTheUsersGdkBackend) {
  // The program itself runs on X11; what the user starts runs where the user
  // had it run. Both ways of starting carry that.
  const char* before = std::getenv("GDK_BACKEND");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  setenv("GDK_BACKEND", "users-choice", 1);
  gtk::use_x11_backend();
  EXPECT_STREQ(std::getenv("GDK_BACKEND"), "x11");

  const fs::path spawned = dir / "spawned";
  const std::string script =
      "printf %s \"${GDK_BACKEND-unset}\" > \"$0.part\" && mv \"$0.part\" \"$0\"";
  ASSERT_TRUE(processes.start("sh", {"-c", script, spawned.string()}, false).ok());
  const fs::path launched = dir / "launched";
  const fs::path entry = dir / "kavren-backend.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Kavren backend\n"
                       << "Exec=sh -c \"printf %s \\\"\\$GDK_BACKEND\\\" > " << launched.string()
                       << ".part && mv " << launched.string() << ".part " << launched.string()
                       << "\"\n";
  ASSERT_TRUE(processes.start_desktop_entry(entry.string()).ok());
  EXPECT_EQ(wait_for_file(spawned), "users-choice");
  EXPECT_EQ(wait_for_file(launched), "users-choice");

  if (saved) {
    setenv("GDK_BACKEND", saved->c_str(), 1);
  } else {
    unsetenv("GDK_BACKEND");
  }
}

}  // namespace
}  // namespace kavren

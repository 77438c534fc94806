/*
 * Checks that the GIO opener hands links and absolute file paths to the default handler and
 * reports failures as text ending in an OS error code. Each opening runs in a forked child whose
 * XDG folders point at a throwaway directory, and the child writes its result to a pipe. The
 * parent then polls for the file that the recording handler writes.
 */
#include "platform/linux/gio_opener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kavren {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// GIO reads the XDG folders once per process, so each opening runs in a
// child process whose folders hold a recording handler for a scheme of its
// own and for plain text.
class GioOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavren-opener-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    fs::create_directories(dir / "data/applications");
    fs::create_directories(dir / "config");
    // The shell gets the output path as $0 and the opened target as $1. It writes to a .part file
    // and then renames it, so recorded() never reads a half-written file.
    std::ofstream(dir / "data/applications/kavren-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\n"
        << "MimeType=text/plain;x-scheme-handler/kavren-test;\n"
        << "Exec=sh -c 'printf %s \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0\"' "
        << (dir / "opened").string() << " %u\n";
    // Makes the recorder the default handler for both the test scheme and plain text.
    std::ofstream(dir / "config/mimeapps.list")
        << "[Default Applications]\ntext/plain=kavren-recorder.desktop\n"
        << "x-scheme-handler/kavren-test=kavren-recorder.desktop\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The opener's result in a child with the test's folders.
  std::string open_in_child(const std::string& target) {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_ends[0]);
      setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
      // A folder that does not exist leaves only the test's data folder, so no handler installed
      // on the machine can answer.
      setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      auto opened = gtk::GioOpener().open(target);
      const std::string answer = opened.ok() ? "ok" : opened.error();
      (void)!write(pipe_ends[1], answer.data(), answer.size());
      // _exit skips the static destructors and exit handlers of the forked copy of the test
      // process.
      _exit(0);
    }
    // The parent closes its write end so that read returns 0 once the child exits.
    close(pipe_ends[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      answer.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return answer;
  }

  // Polls every 10 ms, so the default of 500 tries waits up to 5 s. It deletes the file after
  // reading it, so the next opening starts from nothing.
  std::optional<std::string> recorded(int tries = 500) {
    for (int i = 0; i < tries; ++i) {
      if (fs::exists(dir / "opened")) {
        std::ifstream in(dir / "opened");
        std::stringstream text;
        text << in.rdbuf();
        fs::remove(dir / "opened");
        return text.str();
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  fs::path dir;
};

TEST_F(GioOpenerTest, LinksAndPathsGoToTheDefaultHandler) {
  EXPECT_EQ(open_in_child("kavren-test://host/page?q=1"), "ok");
  EXPECT_EQ(recorded(), "kavren-test://host/page?q=1");

  const fs::path file = dir / "a note.txt";
  std::ofstream(file) << "some text\n";
  EXPECT_EQ(open_in_child(file.string()), "ok");
  // GIO hands a local file to the handler as its path.
  EXPECT_EQ(recorded(), file.string());
}

TEST_F(GioOpenerTest, RelativeTextsAndUnhandledOnesFail) {
  EXPECT_EQ(open_in_child("notes.txt"), "No such file or directory (os error 2)");
  EXPECT_EQ(open_in_child(""), "No such file or directory (os error 2)");
  const std::string unhandled = open_in_child("kavren-nobody://x");
  EXPECT_NE(unhandled, "ok");
  EXPECT_NE(unhandled.find(" (os error "), std::string::npos) << unhandled;
  // 30 tries wait 0.3 s to confirm that none of the three failed openings launched the handler.
  EXPECT_EQ(recorded(30), std::nullopt);
}

}  // namespace
}  // namespace kavren

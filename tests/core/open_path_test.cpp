/*
 * Tests open_path over fake environment, files and host to fix the order of its checks: absolute
 * path, existence, blocked file type, then the place a program may open from. Program-like files
 * open only under the profile's Desktop, Downloads or Documents or the public Desktop, judged
 * after links and .. are resolved. On success, a caption is sent to a pc-overlay window if one
 * exists, before the opener runs, and the opener gets the trimmed path as typed.
 */
#include "main/open_path.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_host.h"

namespace kavren {
namespace {

using namespace kavren::fake;

// Expected error texts, one for each refusal rule.
const std::string kNotAbsolute = "To'liq yo'l kerak";
const std::string kMissing = "Fayl yoki papka topilmadi";
const std::string kBlocked = "Bu turdagi faylni ochishga ruxsat yo'q";
const std::string kOutside = "Bu joydagi dasturni ochishga ruxsat yo'q";

// Documents is a link to D:\Docs, and two Desktop links lead to a .cmd file and to notepad outside
// the allowed places, so each rule can be reached through a link.
struct OpenPath : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  FakeHost host;
  void SetUp() override {
    env.vars = {{"USERPROFILE", "E:\\Users\\a"},
                {"PUBLIC", "E:\\Users\\Public"},
                {"SystemRoot", "C:\\Windows"}};
    files.add_file("E:\\Users\\a\\Desktop\\Tool.LNK");
    files.add_file("E:\\Users\\a\\Desktop2\\x.exe");
    files.add_file("E:\\Users\\a\\Downloads\\setup.exe");
    files.add_file("E:\\Users\\a\\Downloads\\run.bat");
    files.add_file("E:\\Users\\Public\\Desktop\\Sub\\deep\\Shared.lnk");
    files.add_file("C:\\Windows\\notepad.exe");
    files.add_file("C:\\Windows\\win.ini");
    files.add_file("C:\\Data\\a b\\file.txt");
    files.add_dir("C:\\Data\\folder.exe");
    files.add_dir("C:\\Data\\folder.bat");
    files.add_file("C:\\Data\\real.cmd");
    files.add_link("E:\\Users\\a\\Desktop\\notes.txt", "C:\\Data\\real.cmd");
    files.add_link("E:\\Users\\a\\Desktop\\win.lnk", "C:\\Windows\\notepad.exe");
    files.add_link("E:\\Users\\a\\Documents", "D:\\Docs");
    files.add_file("D:\\Docs\\inside.url");
  }
  Result<void> open(const std::string& path, std::optional<std::string> name = std::nullopt) {
    return open_path(env, files, host, path, std::move(name));
  }
};

TEST_F(OpenPath, RulesInOrder) {
  struct Case {
    std::string path;
    std::string error;  // "" when it opens
  };
  const Case cases[] = {
      {"Documents\\a.txt", kNotAbsolute},
      {"\\Users\\a\\file.txt", kNotAbsolute},
      {"E:", kNotAbsolute},
      {"E:file.txt", kNotAbsolute},
      {"", kNotAbsolute},
      {" \n\t ", kNotAbsolute},
      {"C:\\Data\\missing.txt", kMissing},
      {"\\\\server\\share\\x.txt", kMissing},
      {"C:\\Data\\a b\\file.txt", ""},
      {"C:/Data/a b/file.txt", ""},
      {"C:\\Windows\\win.ini", ""},
      {"C:\\Data\\folder.exe", ""},
      {"C:\\Data\\folder.bat\\", ""},
      {"E:\\Users\\a\\Downloads\\run.bat", kBlocked},
      {"E:\\Users\\a\\Desktop\\notes.txt", kBlocked},  // a link to a .cmd file
      {"C:\\Windows\\notepad.exe", kOutside},
      {"E:\\Users\\a\\Desktop\\win.lnk", kOutside},  // the link leads outside
      {"E:\\Users\\a\\Desktop2\\x.exe", kOutside},   // Desktop2 is not Desktop
      {"E:\\Users\\a\\Downloads\\setup.exe", ""},
      {"E:\\Users\\a\\Desktop\\Tool.LNK", ""},
      {"E:\\Users\\a\\Desktop\\..\\Downloads\\setup.exe", ""},
      {"E:\\Users\\Public\\Desktop\\Sub\\deep\\Shared.lnk", ""},  // depth plays no role
      {"D:\\Docs\\inside.url", ""},                               // the root is canonicalised too
      {"\\\\?\\E:\\Users\\a\\Downloads\\setup.exe", ""},
  };
  for (const Case& c : cases) {
    Result<void> r = open(c.path);
    // Folds the result into one string, so a row shows the full error or empty for success.
    EXPECT_EQ(r.ok() ? std::string() : r.error(), c.error) << c.path;
  }
}

// The caption is written as a JSON string with its quotes escaped, or as an empty string when none
// is given. It is sent even when the opener then fails.
TEST_F(OpenPath, OpenerGetsTheTrimmedPathAndCaptionComesFirst) {
  host.add_window("pc-overlay");
  ASSERT_TRUE(open("  C:/Data/a b/file.txt \n", "My \"file\"").ok());
  ASSERT_TRUE(open("C:\\Data\\folder.exe", std::nullopt).ok());
  EXPECT_EQ(host.fake_opener().opened(),
            (std::vector<std::string>{"C:/Data/a b/file.txt", "C:\\Data\\folder.exe"}));
  EXPECT_EQ(host.scripts_in("pc-overlay"),
            (std::vector<std::string>{"window.aiAct && aiAct(-1,-1,'launch',\"My \\\"file\\\"\")",
                                      "window.aiAct && aiAct(-1,-1,'launch',\"\")"}));

  host.fake_opener().fail_with("Application not found (os error 1155)");
  Result<void> r = open("C:\\Windows\\win.ini", "ini");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Application not found (os error 1155)");
  EXPECT_EQ(host.scripts_in("pc-overlay").size(), 3u);  // shown although the opening failed
}

// Refusals stop before both the caption and the opener.
TEST_F(OpenPath, RefusedPathsShowNothingAndOpenNothing) {
  host.add_window("pc-overlay");
  for (const char* path : {"rel.txt", "C:\\nope.txt", "E:\\Users\\a\\Downloads\\run.bat",
                           "C:\\Windows\\notepad.exe"}) {
    EXPECT_FALSE(open(path, "x").ok()) << path;
  }
  EXPECT_TRUE(host.fake_opener().opened().empty());
  EXPECT_TRUE(host.scripts().empty());
}

// Without an overlay window no script runs, but opening still succeeds.
TEST_F(OpenPath, NoOverlayNoCaption) {
  ASSERT_TRUE(open("C:\\Windows\\win.ini", "ini").ok());
  EXPECT_TRUE(host.scripts().empty());
  EXPECT_EQ(host.fake_opener().opened().size(), 1u);
}

}  // namespace
}  // namespace kavren

/*
 * Tests list_place over fake environment and files to fix what a folder listing answers: a JSON
 * object with the path, a total and at most 80 entries. Folders come before files, and each group
 * is sorted by lower-cased name. A place may be an absolute path, a known-folder word such as
 * desktop or home, or a this-PC word that lists existing known folders, then drives. Skipped names
 * and hidden or system entries are left out of both entries and total. A place that is not an
 * existing folder gives one fixed text, while a failed listing passes the system's text through.
 */
#include "pc/list.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"

namespace kavren {
namespace {

using fake::FakeEnvironment;
using fake::FakeFiles;
using nlohmann::json;

// Windows fixture with a user profile and its Desktop, so the desktop and home words resolve.
struct List : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  void SetUp() override {
    env.vars["USERPROFILE"] = "C:\\Users\\a";
    files.add_dir("C:\\Users\\a\\Desktop");
  }
  // Collects only the names, so the order can be compared in one line.
  json names(const json& answer) {
    json out = json::array();
    for (const json& e : answer["entries"]) out.push_back(e["name"]);
    return out;
  }
};

// Accepted: drive roots with a separator, shares, forward slashes and padded input. Refused: a
// bare drive, drive-relative and root-relative paths, relative names, files, missing folders and
// "this pc" with a space. The echoed path is the trimmed argument as typed.
TEST_F(List, PathRules) {
  files.add_dir("D:\\Users");
  files.add_file("D:\\Users\\file.txt", 5);
  files.add_dir("\\\\server\\share\\x");
  struct Case {
    const char* arg;
    const char* path;  // nullptr: "Papka topilmadi"
  };
  const Case cases[] = {
      {"D:\\Users", "D:\\Users"},
      {"  D:/Users \n", "D:/Users"},
      {"D:\\", "D:\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"D:", nullptr},
      {"D:Users", nullptr},
      {"\\Users", nullptr},
      {"Users", nullptr},
      {"D:\\Users\\file.txt", nullptr},
      {"D:\\Missing", nullptr},
      {"this pc", nullptr},
      {"  DESKTOP ", "C:\\Users\\a\\Desktop"},
      {"home", "C:\\Users\\a"},
      {"Pictures", nullptr},  // the known folder does not exist
  };
  for (const Case& c : cases) {
    Result<json> r = list_place(env, files, c.arg);
    if (c.path == nullptr) {
      EXPECT_FALSE(r.ok()) << c.arg;
      // Guarded so that a wrong success does not read error().
      if (!r.ok()) {
        EXPECT_EQ(r.error(), "Papka topilmadi") << c.arg;
      }
    } else {
      ASSERT_TRUE(r.ok()) << c.arg << ": " << r.error();
      EXPECT_EQ((*r)["path"], c.path) << c.arg;
    }
  }
}

// Folders are added in reverse, so the result shows sorting rather than insertion order. total
// counts all 110, while entries stop at 80, all folders because folders come first.
TEST_F(List, HundredFoldersAndTenFiles) {
  for (int i = 99; i >= 0; --i) files.add_dir("D:\\big\\dir" + std::to_string(1000 + i));
  for (int i = 0; i < 10; ++i) files.add_file("D:\\big\\file" + std::to_string(i), 1);
  Result<json> r = list_place(env, files, "D:\\big");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["total"], 110);
  ASSERT_EQ((*r)["entries"].size(), 80u);
  EXPECT_EQ((*r)["entries"][0],
            (json{{"kind", "folder"}, {"name", "dir1000"}, {"path", "D:\\big\\dir1000"}}));
  // dir1079 is the 80th folder by name.
  EXPECT_EQ((*r)["entries"][79]["name"], "dir1079");
  for (const json& e : (*r)["entries"]) EXPECT_EQ(e["kind"], "folder");
}

// Folders come first, then files by lower-cased name, so Zulu leads and Banana falls between apple
// and cherry. Folders carry no size and files do.
TEST_F(List, SortsFoldersThenFilesByLowerCasedName) {
  files.add_file("D:\\m\\cherry", 3);
  files.add_file("D:\\m\\Banana", 2);
  files.add_file("D:\\m\\Zeta", 1);
  files.add_dir("D:\\m\\Zulu");
  files.add_file("D:\\m\\apple", 1);
  files.add_link("D:\\m\\alink", "D:\\m\\Zulu");  // a link to a folder lists as a file
  Result<json> r = list_place(env, files, "D:\\m");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(names(*r), json::array({"Zulu", "alink", "apple", "Banana", "cherry", "Zeta"}));
  EXPECT_EQ((*r)["entries"][1]["kind"], "file");
  EXPECT_EQ((*r)["entries"][3],
            (json{{"kind", "file"}, {"name", "Banana"}, {"path", "D:\\m\\Banana"}, {"size", 2}}));
  EXPECT_FALSE((*r)["entries"][0].contains("size"));
}

// .git, $Recycle.Bin, desktop.ini in any case, and hidden and system entries are dropped, but
// desktop.ini.bak is kept. Of the 5001 entries in the second folder, the total is only 4990, so
// reading stops after 5000 entries and skipped ones count towards that limit.
TEST_F(List, SkippedEntriesCountTowardsTheReadLimitOnly) {
  files.add_dir("D:\\s\\.git");
  files.add_dir("D:\\s\\$Recycle.Bin");
  files.add_file("D:\\s\\Desktop.INI");
  files.add_file("D:\\s\\h.txt", 0, {.hidden = true});
  files.add_file("D:\\s\\s.sys", 0, {.system = true});
  files.add_file("D:\\s\\desktop.ini.bak");
  files.add_file("D:\\s\\kept.txt");
  Result<json> r = list_place(env, files, "D:\\s");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(names(*r), json::array({"desktop.ini.bak", "kept.txt"}));
  EXPECT_EQ((*r)["total"], 2);

  for (int i = 0; i < 5000; ++i)
    files.add_file("D:\\many\\" + std::string(i < 10 ? ".x" : "f") + std::to_string(i));
  files.add_file("D:\\many\\after");
  r = list_place(env, files, "D:\\many");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["total"], 4990);
}

// A listing failure returns the system's text, not the not-found text.
TEST_F(List, UnlistableFolderGivesTheSystemText) {
  files.fail_listing("D:\\locked", "Access is denied. (os error 5)");
  Result<json> r = list_place(env, files, "D:\\locked");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Access is denied. (os error 5)");
}

// The three spellings are trimmed and compared ignoring case. Documents is found at its nested
// path under the profile, and absent known folders are left out. Drives follow, each named by its
// letter and colon.
TEST_F(List, ThisPcViewShowsExistingKnownFoldersThenDrives) {
  env.vars["USERPROFILE"] = "C:\\Users\\a";
  files.add_dir("C:\\Users\\a\\OneDrive\\Documents");
  files.add_dir("C:\\Users\\a\\Videos");
  files.add_dir("E:\\");
  for (const char* word : {"ThisPC", "  computer ", "MYCOMPUTER"}) {
    Result<json> r = list_place(env, files, word);
    ASSERT_TRUE(r.ok()) << word;
    EXPECT_EQ(*r,
              (json{{"path", "thispc"},
                    {"total", 5},
                    {"entries",
                     {{{"kind", "folder"}, {"name", "Desktop"}, {"path", "C:\\Users\\a\\Desktop"}},
                      {{"kind", "folder"},
                       {"name", "Documents"},
                       {"path", "C:\\Users\\a\\OneDrive\\Documents"}},
                      {{"kind", "folder"}, {"name", "Videos"}, {"path", "C:\\Users\\a\\Videos"}},
                      {{"kind", "drive"}, {"name", "C:"}, {"path", "C:\\"}},
                      {{"kind", "drive"}, {"name", "E:"}, {"path", "E:\\"}}}}}));
  }
}

// On Linux, this-PC lists existing folders under HOME, then / as the only drive. Relative and
// Windows-style paths are not found, and a trailing slash does not double the separator in entry
// paths.
TEST(ListLinux, ThisPcViewAndAbsolutePaths) {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  env.vars["HOME"] = "/home/a";
  files.add_dir("/home/a/Music");
  files.add_file("/home/a/Music/song.ogg", 7);
  files.add_file("/home/a/Music/zeta");
  files.add_file("/home/a/Music/Zeta");
  Result<json> r = list_place(env, files, "thispc");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["entries"],
            (json{{{"kind", "folder"}, {"name", "Music"}, {"path", "/home/a/Music"}},
                  {{"kind", "drive"}, {"name", "/"}, {"path", "/"}}}));
  EXPECT_EQ(list_place(env, files, "home/a").error(), "Papka topilmadi");
  EXPECT_EQ(list_place(env, files, "C:\\").error(), "Papka topilmadi");
  r = list_place(env, files, "/home/a/Music/");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["entries"][0]["path"], "/home/a/Music/song.ogg");
  // Names equal when lower-cased: the capital first.
  EXPECT_EQ((*r)["entries"][1]["name"], "Zeta");
  EXPECT_EQ((*r)["entries"][2]["name"], "zeta");
}

// Compares the lower-cased name, then the name, then the path component by component, then the
// size. By component, C:\a\x comes before C:\a b\x even though a space is the smaller byte. Equal
// entries are not less.
TEST(ListEntryLess, FieldByField) {
  auto e = [](std::string lower, std::string name, std::string path, std::uint64_t size) {
    return ListEntry{std::move(lower), std::move(name), std::move(path), size};
  };
  EXPECT_TRUE(list_entry_less(e("ab", "ab", "z", 9), e("abc", "abc", "a", 0)));  // prefix first
  EXPECT_TRUE(list_entry_less(e("zeta", "Zeta", "b", 0), e("zeta", "zeta", "a", 0)));
  EXPECT_TRUE(
      list_entry_less(e("x", "x", "C:\\a\\x", 0), e("x", "x", "C:\\a b\\x", 0)));  // by component
  EXPECT_TRUE(list_entry_less(e("x", "x", "p", 1), e("x", "x", "p", 2)));
  EXPECT_FALSE(list_entry_less(e("x", "x", "p", 2), e("x", "x", "p", 2)));
}

}  // namespace
}  // namespace kavren

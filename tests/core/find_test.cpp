/*
 * Checks find_items, which validates a query, walks the Start menus, desktops and user folders,
 * and answers up to twelve best matches. It also checks scan_dir, which scores the entries of one
 * root. The fixture creates a Windows profile with those roots. Tests add files and read back the
 * returned kind, name and path, or call scan_dir directly to see raw scores and the visit budget.
 */
#include "pc/find.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"

namespace kavren {
namespace {

using fake::FakeEnvironment;
using fake::FakeFiles;
using nlohmann::json;

// Root paths built from the variables set in SetUp, each of which is created there as an empty
// folder.
constexpr const char* MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* USER_MENU =
    "C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* DESKTOP = "C:\\Users\\a\\Desktop";
constexpr const char* DOCUMENTS = "C:\\Users\\a\\Documents";
constexpr const char* DOWNLOADS = "C:\\Users\\a\\Downloads";

struct Find : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  void SetUp() override {
    // Assigning the whole map replaces any variables the fake held before.
    env.vars = {{"ProgramData", "C:\\ProgramData"},
                {"APPDATA", "C:\\Users\\a\\AppData\\Roaming"},
                {"USERPROFILE", "C:\\Users\\a"},
                {"PUBLIC", "C:\\Users\\Public"}};
    for (const char* dir : {MENU, USER_MENU, DESKTOP, DOCUMENTS, DOWNLOADS}) files.add_dir(dir);
  }
  // Returns the answer on success, or an empty JSON value after recording the failure.
  json find(const std::string& q) {
    Result<json> r = find_items(env, files, q);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : json();
  }
  static std::string p(const std::string& dir, const std::string& name) {
    return dir + "\\" + name;
  }
};

TEST_F(Find, QueryRules) {
  const std::string bad = "Qidiruv so'zi noto'g'ri";
  struct Case {
    std::string query;
    bool ok;
  };
  // After trimming, a query must be 2 to 60 characters. It may hold no path separator, colon,
  // wildcard, quote, angle bracket, pipe, tab or other control character, DEL and C1 controls
  // included. Every refusal carries the same message.
  const Case cases[] = {
      {"a", false},
      {"   ", false},
      {"", false},
      {std::string(61, 'x'), false},
      {"  " + std::string(60, 'x') + "\t ", true},
      {"ab", true},
      {"a/b", false},
      {"x:", false},
      {"a\tb", false},
      {"a\\b", false},
      {"a*", false},
      {"wh?", false},
      {"\"q\"", false},
      {"<a>", false},
      {"a|b", false},
      {"a\x7F", false},
      {"a\xC2\x85z", false},  // U+0085, a C1 control
  };
  for (const Case& c : cases) {
    Result<json> r = find_items(env, files, c.query);
    EXPECT_EQ(r.ok(), c.ok) << c.query;
    if (!r.ok()) {
      EXPECT_EQ(r.error(), bad);
    }
  }
  // Characters, not bytes: 60 Cyrillic letters pass, and U+0130 alone
  // lower-cases to two characters.
  std::string cyrillic;
  for (int i = 0; i < 60; ++i) cyrillic += "\xD0\xB4";
  EXPECT_TRUE(find_items(env, files, cyrillic).ok());
  EXPECT_TRUE(find_items(env, files, "\xC4\xB0").ok());
}

TEST_F(Find, BadQueryListsNothing) {
  (void)find_items(env, files, "a/b");
  // A refused query is answered before any folder is listed.
  EXPECT_EQ(files.list_calls(), 0);
  (void)find_items(env, files, "ab");
  EXPECT_GT(files.list_calls(), 0);
}

TEST_F(Find, ScoresOfAStartMenuShortcut) {
  files.add_file(p(MENU, "Google Chrome.lnk"));
  // The name drops the .lnk ending. Case, spaces and hyphens do not count when matching, but
  // initials such as "gc" match nothing.
  const json chrome = {
      {"kind", "app"}, {"name", "Google Chrome"}, {"path", p(MENU, "Google Chrome.lnk")}};
  for (const char* q :
       {"google chrome", "googlechrome", "google-chrome", "Chrome", "  chrome  ", "google"}) {
    EXPECT_EQ(find(q), json::array({chrome})) << q;
  }
  EXPECT_EQ(find("gc"), json::array());

  std::vector<FoundItem> found;
  // Shared by all four calls below; scan_dir takes one from it for each entry it visits.
  std::uint64_t budget = 100;
  for (const auto& [q, score] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"google chrome", 0}, {"googlechrome", 0}, {"google", 10}, {"chrome", 20}}) {
    found.clear();
    scan_dir(files, Flavour::windows, MENU, 4, "app", q, found, budget);
    ASSERT_EQ(found.size(), 1u) << q;
    EXPECT_EQ(found[0].score, score) << q;
  }
  EXPECT_EQ(budget, 96u);  // one entry per walk
}

TEST_F(Find, OrderingByScoreThenNameLengthThenWalkOrder) {
  files.add_file(p(DOCUMENTS, "notes backup.txt"));  // file, contained: 23
  files.add_file(p(DESKTOP, "Notes.lnk"));           // desktop, exact: 1
  files.add_dir(p(DOCUMENTS, "notes"));              // folder, exact: 2
  files.add_file(p(MENU, "Notes app.lnk"));          // app, prefix: 10
  files.add_file(p(MENU, "Notesxx.lnk"));  // app, prefix: 10, same length as "Notes app"? no: 7
  files.add_file(p(USER_MENU, "Notesyy.lnk"));   // app, prefix: 10, length 7, later root
  files.add_file(p(DOWNLOADS, "my notes.pdf"));  // file, compact contains: 23
  json names = json::array();
  for (const json& item : find("notes")) names.push_back(item["name"]);
  // Notesxx and Notesyy tie on score and on name length, so walk order puts the machine Start
  // menu's entry first; "Notes app" follows them as the longer name.
  EXPECT_EQ(names, json::array({"Notes", "notes", "Notesxx", "Notesyy", "Notes app", "notes backup",
                                "my notes"}));
}

TEST_F(Find, DeduplicatesByLowerCasedNameAndKind) {
  files.add_file(p(DOCUMENTS, "Report.docx"));
  files.add_file(p(DOCUMENTS, "Report.pdf"));
  files.add_file(p(DOWNLOADS, "report.txt"));
  files.add_dir(p(DOCUMENTS, "Report"));
  files.add_file(p(MENU, "Report.lnk"));
  files.add_file(p(USER_MENU, "Report.lnk"));
  json found = find("report");
  // Names fold to lower case without their extension, so the three report files become one file
  // item and the two shortcuts one app item, each keeping the first one found; the folder stays
  // separate because its kind differs.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], (json{{"kind", "app"}, {"name", "Report"}, {"path", p(MENU, "Report.lnk")}}));
  EXPECT_EQ(found[1]["kind"], "folder");
  EXPECT_EQ(found[2],
            (json{{"kind", "file"}, {"name", "Report"}, {"path", p(DOCUMENTS, "Report.docx")}}));
}

TEST_F(Find, SkipsAndDescents) {
  files.add_file(p(MENU, "Uninstall Foo.lnk"));
  files.add_file(p(MENU, "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C Foo.lnk"));
  files.add_file(p(MENU, "Foo Tools\\Foo.lnk"));  // inside a Start-menu folder: offered
  files.add_file(p(DESKTOP, "foo.bat"));
  files.add_file(p(DESKTOP, "desktop.ini"));
  files.add_file(p(DESKTOP, "Desktop.lnk"));
  files.add_dir(p(DOCUMENTS, "Foo.dll"));
  files.add_file(p(DOCUMENTS, "Foo.dll\\inner foo.txt"));
  files.add_file(p(DOCUMENTS, ".foo"));
  files.add_file(p(DOCUMENTS, ".hidden\\foo.txt"));
  files.add_link(p(DOCUMENTS, "foolink"),
                 DOWNLOADS);  // a link to a folder: file-style, not entered
  files.add_file(p(DOWNLOADS, "foonote.txt"));
  // The uninstall shortcut, the second Foo shortcut at the top of the menu, the batch file, the
  // Foo.dll folder itself and dot-named entries are not offered. The Foo.dll folder is still
  // entered. The link to a folder is offered as a file but not followed, so foonote.txt appears
  // once.
  json found = find("foo");
  std::vector<std::string> paths;
  for (const json& item : found) paths.push_back(item["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{p(MENU, "Foo Tools\\Foo.lnk"), p(DOCUMENTS, "foolink"),
                                             p(DOWNLOADS, "foonote.txt"),
                                             p(DOCUMENTS, "Foo.dll\\inner foo.txt")}));
  EXPECT_EQ(found[1]["kind"], "file");
  // Neither desktop.ini nor Desktop.lnk is offered, so "desktop" finds nothing.
  EXPECT_TRUE(find("desktop").empty());
}

TEST_F(Find, DepthOfEachRoot) {
  env.vars["PUBLIC"] = "C:\\Users\\Public";
  // Depth counts levels down to the file itself: the public desktop reaches only its own entries,
  // the desktop four levels and Documents six.
  files.add_file("C:\\Users\\Public\\Desktop\\deep\\target.lnk");  // public desktop: depth 1
  files.add_file(p(DESKTOP, "1\\2\\3\\target.txt"));               // depth 4: found
  files.add_file(p(DESKTOP, "1\\2\\3\\4\\target.txt"));            // fifth level: not
  files.add_file(p(DOCUMENTS, "1\\2\\3\\4\\5\\target one.txt"));   // depth 6: found
  files.add_file(p(DOCUMENTS, "1\\2\\3\\4\\5\\6\\target two.txt"));
  json found = find("target");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]["path"], p(DESKTOP, "1\\2\\3\\target.txt"));
  EXPECT_EQ(found[1]["name"], "target one");
}

TEST_F(Find, AtMostTwelveBestItems) {
  for (int i = 0; i < 20; ++i)
    files.add_file(p(DOCUMENTS, "x" + std::string(static_cast<std::size_t>(20 - i), 'y') + ".txt"));
  json found = find("xy");
  ASSERT_EQ(found.size(), 12u);
  EXPECT_EQ(found[0]["name"], "xy");
  EXPECT_EQ(found[11]["name"], "x" + std::string(12, 'y'));
}

TEST_F(Find, BudgetIsSharedByAllRoots) {
  // All roots draw on one budget: it covers the Start menu's sixty thousand entries but not the
  // single entry in Downloads.
  for (int i = 0; i < 59999; ++i) files.add_file(p(MENU, "f" + std::to_string(i)));
  files.add_file(p(MENU, "zzlast.lnk"));         // entry 60000: visited
  files.add_file(p(DOWNLOADS, "zzbeyond.txt"));  // beyond the budget
  json found = find("zz");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["name"], "zzlast");
}

TEST_F(Find, PunctuationOnlyQueryMatchesEverything) {
  files.add_file(p(DOCUMENTS, "a.txt"));
  files.add_file(p(DOCUMENTS, "--b.txt"));
  files.add_file(p(DOCUMENTS, "-_ .pdf"));
  std::vector<FoundItem> found;
  std::uint64_t budget = 10;
  // "--" compacts to an empty string, which every compact name contains.
  scan_dir(files, Flavour::windows, DOCUMENTS, 1, "file", "--", found, budget);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].score, 23u);  // the empty compact query is inside every name
  EXPECT_EQ(found[1].score, 13u);  // begins with "--"
  EXPECT_EQ(found[2].score, 3u);   // both compact forms are empty
}

}  // namespace
}  // namespace kavren

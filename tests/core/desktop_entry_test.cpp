/*
 * Checks how desktop entries are named, found and read. desktop_id turns a path below an
 * applications folder into an ID, and find_desktop_entry searches the XDG application folders for
 * an ID. parse_desktop_entry reads the keys of the [Desktop Entry] group, and exec_program takes
 * the program from an Exec line. The lookup fixture fakes a Linux home and the three default
 * folders, so each expectation shows which folder and which file answered.
 */
#include "pc/desktop_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/desktop_lookup.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"

namespace kavren {
namespace {

using fake::FakeEnvironment;
using fake::FakeFiles;

// Each folder separator becomes a dash, while dots and existing dashes are kept, so
// "kde-4/a-b.desktop" gives "kde-4-a-b.desktop".
TEST(DesktopId, FoldersBelowTheApplicationsFolderBecomeDashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"thing.desktop", "thing.desktop"},
      {"vendor/thing.desktop", "vendor-thing.desktop"},
      {"vendor/sub/thing.desktop", "vendor-sub-thing.desktop"},
      {"org.Example.App.desktop", "org.Example.App.desktop"},
      {"kde-4/a-b.desktop", "kde-4-a-b.desktop"},
  };
  for (const auto& [path, id] : cases) EXPECT_EQ(desktop_id(path), id) << path;
}

// Fixture with HOME set to /home/a; the three strings are the user, local and system application
// folders in their default search order.
struct Lookup : ::testing::Test {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  const std::string user = "/home/a/.local/share/applications/";
  const std::string local = "/usr/local/share/applications/";
  const std::string usr = "/usr/share/applications/";
  void SetUp() override { env.vars["HOME"] = "/home/a"; }
  // Answers the found path and the entry's ID joined by a space, or nullopt when nothing matches,
  // so one comparison checks both.
  std::optional<std::string> found(const std::string& id) {
    auto entry = find_desktop_entry(env, files, id);
    if (!entry) return std::nullopt;
    return entry->path + " " + entry->id;
  }
};

TEST_F(Lookup, TheFirstFolderInXdgOrderWins) {
  files.add_file(usr + "both.desktop");
  files.add_file(user + "both.desktop");
  files.add_file(usr + "system.desktop");
  files.add_file(local + "system.desktop");
  files.add_file(usr + "only.desktop");
  // With no XDG variables the user folder is searched first, then /usr/local/share, then
  // /usr/share; a file in an earlier folder hides the same name in a later one.
  EXPECT_EQ(found("both.desktop"), user + "both.desktop both.desktop");
  EXPECT_EQ(found("system.desktop"), local + "system.desktop system.desktop");
  EXPECT_EQ(found("only.desktop"), usr + "only.desktop only.desktop");
  EXPECT_EQ(found("none.desktop"), std::nullopt);

  // $XDG_DATA_DIRS in its own order, and $XDG_DATA_HOME for the user's folder.
  env.vars["XDG_DATA_DIRS"] = "/usr/share:/usr/local/share";
  // Once XDG_DATA_DIRS is set, its listed order replaces the default, so /usr/share now comes
  // before /usr/local/share.
  EXPECT_EQ(found("system.desktop"), usr + "system.desktop system.desktop");
  env.vars["XDG_DATA_HOME"] = "/data";
  // With XDG_DATA_HOME at /data, the user folder becomes /data/applications and the one under
  // ~/.local is no longer searched, so the system copy answers until /data has its own.
  EXPECT_EQ(found("both.desktop"), usr + "both.desktop both.desktop");
  files.add_file("/data/applications/both.desktop");
  EXPECT_EQ(found("both.desktop"), "/data/applications/both.desktop both.desktop");
}

TEST_F(Lookup, SubfoldersMakeTheId) {
  files.add_file(usr + "vendor/sub/thing.desktop");
  files.add_file(usr + "Vendor-X/Tool.desktop");
  files.add_file(usr + "deep/a/b/c/d/e.desktop");
  files.add_file(usr + "vendor/other.desktop");
  files.add_file(usr + "thing.desktop");  // a file name alone is no other ID's match
  EXPECT_EQ(found("vendor-sub-thing.desktop"),
            usr + "vendor/sub/thing.desktop vendor-sub-thing.desktop");
  // Matching ignores case, but the returned ID keeps the spelling on disk: the query
  // "vendor-x-tool.desktop" answers with "Vendor-X-Tool.desktop".
  EXPECT_EQ(found("vendor-x-tool.desktop"), usr + "Vendor-X/Tool.desktop Vendor-X-Tool.desktop");
  EXPECT_EQ(found("deep-a-b-c-d-e.desktop"), usr + "deep/a/b/c/d/e.desktop deep-a-b-c-d-e.desktop");
  // Only the whole path below the applications folder forms the ID, so a tail such as "sub-thing",
  // or the flat name of a nested file, matches nothing.
  EXPECT_EQ(found("sub-thing.desktop"), std::nullopt);
  EXPECT_EQ(found("vendor-thing.desktop"), std::nullopt);
  EXPECT_EQ(found("other.desktop"), std::nullopt);

  // A user's entry in a subfolder still comes before the system's flat one.
  files.add_file(user + "vendor/other.desktop");
  files.add_file(usr + "vendor-other.desktop");
  EXPECT_EQ(found("vendor-other.desktop"), user + "vendor/other.desktop vendor-other.desktop");
  // A linked folder is followed; a folder named like an entry is none.
  files.add_link(usr + "linked", "/opt/entries");
  files.add_file("/opt/entries/app.desktop");
  files.add_dir(usr + "folder.desktop");
  // The linked folder's name becomes part of the ID, just as a real subfolder's would.
  EXPECT_EQ(found("linked-app.desktop"), usr + "linked/app.desktop linked-app.desktop");
  EXPECT_EQ(found("folder.desktop"), std::nullopt);
}

TEST_F(Lookup, OneFolderChoosesWithoutRegardToListingOrder) {
  // The same ID spelt in several ways, added (and so listed) in an order
  // that differs from the one that decides.
  files.add_file(usr + "Org.Qv.Tool.desktop");
  files.add_file(usr + "org.qv.Tool.desktop");
  files.add_file(usr + "exact/sub.desktop");
  files.add_file(usr + "EXACT-SUB.desktop");
  files.add_file(usr + "a/b.desktop");
  files.add_file(usr + "a-b.desktop");
  files.add_file(usr + "x/y.DESKTOP");
  // Neither file spells the ID exactly as asked, so the tie falls to byte order, in which "O"
  // sorts before "o".
  EXPECT_EQ(found("org.qv.tool.desktop"), usr + "Org.Qv.Tool.desktop Org.Qv.Tool.desktop");
  // The ID spelt as asked wins over byte order.
  EXPECT_EQ(found("exact-sub.desktop"), usr + "exact/sub.desktop exact-sub.desktop");
  // Both files give exactly the ID "a-b.desktop"; the flat one wins because "-" sorts before "/".
  EXPECT_EQ(found("a-b.desktop"), usr + "a-b.desktop a-b.desktop");
  files.add_file(usr + "c/d.desktop");
  files.add_file(usr + "c-D.desktop");
  // Only "c/d.desktop" spells the ID exactly as asked, so it beats "c-D.desktop" although that one
  // sorts first.
  EXPECT_EQ(found("c-d.desktop"), usr + "c/d.desktop c-d.desktop");
  // The .desktop suffix is matched without regard to case and is kept as spelt in the returned ID.
  EXPECT_EQ(found("x-y.desktop"), usr + "x/y.DESKTOP x-y.DESKTOP");
}

TEST(DesktopEntryParse, Table) {
  // One row per input: whether it parses at all, then the expected Type, Exec and TryExec (nullopt
  // meaning absent), then the two flags, which default to false.
  struct Case {
    const char* text;
    bool valid;
    std::optional<std::string> type = std::nullopt;
    std::optional<std::string> exec = std::nullopt;
    std::optional<std::string> try_exec = std::nullopt;
    bool hidden = false;
    bool dbus = false;
  };
  // Only exact key names count. Values keep trailing white space. "\s", "\\" and "\t" are
  // unescaped while "\;" stays as written, and any other escape leaves the key without a value. An
  // empty Exec is an empty string, not absent. Hidden=true and DBusActivatable=1 set the flags,
  // but True and yes do not. Input is refused when a key comes before any group, when the first
  // group is another one, or on any line that is not a comment, header or key=value line.
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=true\n", true, "Application", "true"},
      // Comments, blank lines, leading white space, CR LF and spaces around "=".
      {"# c\n\n  [Desktop Entry]  \r\n Type = Application\r\n  Exec =  a b\r\n", true,
       "Application", "a b"},
      // White space at the end of a value stays: "Application " is no application.
      {"[Desktop Entry]\nType=Application \n", true, "Application "},
      {"[Desktop Entry]\nType=Link\nURL=https://example.org\n", true, "Link"},
      // Escapes; a bad one leaves the key without a value.
      {"[Desktop Entry]\nType=Application\nExec=\\sx\\\\y\\ty\n", true, "Application", " x\\y\ty"},
      {"[Desktop Entry]\nType=App\\lication\nExec=x\\\n", true, std::nullopt, std::nullopt},
      {"[Desktop Entry]\nType=Application\nExec=a\\;b\n", true, "Application", "a\\;b"},
      {"[Desktop Entry]\nType=Application\nExec=\nTryExec=/bin/x\n", true, "Application", "",
       "/bin/x"},
      // A later key wins, and a later group of the same name adds to the first.
      {"[Desktop Entry]\nType=Link\nType=Application\n", true, "Application"},
      {"[Desktop Entry]\nType=Link\n[Other]\nType=x\nExec=y\n[Desktop Entry]\nExec=z\n", true,
       "Link", "z"},
      // Localised and other keys are no match for the ones read.
      {"[Desktop Entry]\nType[de]=Link\nExec Name=x\nType=Application\n", true, "Application"},
      {"[Desktop Entry]\nType=Application\nHidden=true\nDBusActivatable=1\n", true, "Application",
       std::nullopt, std::nullopt, true, true},
      {"[Desktop Entry]\nHidden=True\nDBusActivatable=yes\n", true},
      // No desktop entry at all.
      {"", false},
      {"\n# only a comment\n", false},
      {"hello world\n", false},
      {"\x7f"
       "ELF\x02\x01\x01",
       false},
      {"Type=Application\n[Desktop Entry]\nExec=x\n", false},
      {"[Other]\n[Desktop Entry]\nType=Application\nExec=x\n", false},
      {"[Desktop Entry]\nType=Application\njunk line\n", false},
      {"[Desktop Entry\nType=Application\n", false},
      {"[]\nType=Application\n", false},
      {"[Desktop Entry]\n=x\n", false},
      {"[Desktop Entry]\nName[de=x\n", false},
      {"[Desktop Entry]\nName]=x\n", false},
  };
  for (const Case& c : cases) {
    std::optional<DesktopEntry> entry = parse_desktop_entry(c.text);
    // A wrong verdict ends the test at once; refused inputs then skip the field checks.
    ASSERT_EQ(entry.has_value(), c.valid) << c.text;
    if (!entry) continue;
    EXPECT_EQ(entry->type, c.type) << c.text;
    EXPECT_EQ(entry->exec, c.exec) << c.text;
    EXPECT_EQ(entry->try_exec, c.try_exec) << c.text;
    EXPECT_EQ(entry->hidden, c.hidden) << c.text;
    EXPECT_EQ(entry->dbus_activatable, c.dbus) << c.text;
  }
}

TEST(ExecProgram, FirstWordWithQuoting) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"firefox %u", "firefox"},
      {"  /usr/bin/xterm -e top", "/usr/bin/xterm"},
      {"\"/opt/My App/run\" --x", "/opt/My App/run"},
      {"\"a\\\"b\\\\c\\$d\\e\"", "a\"b\\c$d\\e"},
      {"'it''s' x", "its"},
      {"a\\ b c", "a b"},
      {"env\tX=1", "env"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\"open", std::nullopt},
      {"'open", std::nullopt},
      {"''", std::nullopt},
      {"x\\", std::nullopt},
  };
  for (const auto& [exec, program] : cases) EXPECT_EQ(exec_program(exec), program) << exec;
}

}  // namespace
}  // namespace kavren

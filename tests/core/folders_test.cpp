/*
 * Checks how known folders, search roots and XDG application folders are derived from environment
 * variables and the fake file system. It also checks the helpers for blocked file extensions,
 * day-to-date conversion and local timestamps. The Windows fixture sets USERPROFILE to an existing
 * C:\Users\a, and each test adds only the folders its expectations depend on.
 */
#include "pc/folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"

namespace kavren {
namespace {

using fake::FakeClock;
using fake::FakeEnvironment;
using fake::FakeFiles;

struct WindowsProfile : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  void SetUp() override {
    env.vars["USERPROFILE"] = "C:\\Users\\a";
    files.add_dir("C:\\Users\\a");
  }
};

TEST_F(WindowsProfile, KnownFolderPrefersProfileThenOneDriveThenMissingCandidate) {
  files.add_dir("C:\\Users\\a\\Desktop");
  files.add_dir("C:\\Users\\a\\OneDrive\\Desktop");
  files.add_dir("C:\\Users\\a\\OneDrive\\Pictures");
  // The desktop exists in the profile and wins over OneDrive, and pictures exists only under
  // OneDrive. Music exists nowhere, so the profile path is answered anyway, and home is the
  // profile itself.
  EXPECT_EQ(known_folder(env, files, "desktop"), "C:\\Users\\a\\Desktop");
  EXPECT_EQ(known_folder(env, files, "pictures"), "C:\\Users\\a\\OneDrive\\Pictures");
  EXPECT_EQ(known_folder(env, files, "music"), "C:\\Users\\a\\Music");
  EXPECT_EQ(known_folder(env, files, "home"), "C:\\Users\\a");
}

TEST_F(WindowsProfile, KnownFolderNamesAreExact) {
  // Names match exactly and in lower case; any other spelling, an empty name or one with trailing
  // space gives nullopt.
  for (const char* name : {"Pictures", "PICTURES", "", "thispc", "home "}) {
    EXPECT_EQ(known_folder(env, files, name), std::nullopt) << name;
  }
}

TEST_F(WindowsProfile, KnownFolderNeedsAProfileEvenForHome) {
  env.vars.erase("USERPROFILE");
  // Without USERPROFILE nothing is answered, home included.
  EXPECT_EQ(known_folder(env, files, "home"), std::nullopt);
  EXPECT_EQ(known_folder(env, files, "desktop"), std::nullopt);
  env.vars["USERPROFILE"] = "D:\\Nowhere\\";
  // A profile ending in a backslash is returned as given for home and joined without a second
  // backslash for the others.
  EXPECT_EQ(known_folder(env, files, "home"), "D:\\Nowhere\\");
  EXPECT_EQ(known_folder(env, files, "videos"), "D:\\Nowhere\\Videos");
}

TEST_F(WindowsProfile, ScanRootsKeepTableOrderAndExistingFoldersOnly) {
  env.vars["ProgramData"] = "C:\\ProgramData";
  env.vars["APPDATA"] = "C:\\Users\\a\\AppData\\Roaming";
  env.vars["PUBLIC"] = "C:\\Users\\Public";
  // Added in a scrambled order: the table decides, not the disk.
  files.add_dir("C:\\Users\\Public\\Desktop");
  files.add_dir("C:\\Users\\a\\Videos");
  files.add_dir("C:\\Users\\a\\OneDrive\\Documents");
  files.add_dir("C:\\Users\\a\\Documents");
  files.add_dir("C:\\Users\\a\\Desktop");
  files.add_dir("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
  files.add_dir("C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
  files.add_file("C:\\Users\\a\\Downloads");  // a file, not a folder

  // Rows follow a fixed table: the machine and user Start menus as apps at depth 4, the desktop at
  // 4, Documents and its OneDrive copy at 6, Videos at 4, and the public desktop at 1. Downloads
  // is left out because it is a file.
  std::vector<ScanRoot> roots = scan_roots(env, files);
  struct Row {
    const char* path;
    std::uint64_t depth;
    const char* kind;
  };
  const Row want[] = {
      {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", 4, "app"},
      {"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", 4, "app"},
      {"C:\\Users\\a\\Desktop", 4, "desktop"},
      {"C:\\Users\\a\\Documents", 6, "file"},
      {"C:\\Users\\a\\OneDrive\\Documents", 6, "file"},
      {"C:\\Users\\a\\Videos", 4, "file"},
      {"C:\\Users\\Public\\Desktop", 1, "desktop"},
  };
  ASSERT_EQ(roots.size(), std::size(want));
  for (std::size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(roots[i].path, want[i].path);
    EXPECT_EQ(roots[i].depth, want[i].depth);
    EXPECT_EQ(roots[i].kind, want[i].kind);
  }

  env.vars.erase("PUBLIC");
  env.vars.erase("ProgramData");
  roots = scan_roots(env, files);
  // Without PUBLIC and ProgramData the roots built from them drop out, leaving the user Start menu
  // first and Videos last.
  ASSERT_EQ(roots.size(), 5u);
  EXPECT_EQ(roots.front().path, want[1].path);
  EXPECT_EQ(roots.back().path, "C:\\Users\\a\\Videos");
}

TEST_F(WindowsProfile, ProfileEndingInSeparatorGetsNoSecondOne) {
  env.vars["USERPROFILE"] = "C:\\Users\\a\\";
  files.add_dir("C:\\Users\\a\\Music");
  // Only Music exists, so it is the single root, with one separator after the profile.
  ASSERT_EQ(scan_roots(env, files).size(), 1u);
  EXPECT_EQ(scan_roots(env, files)[0].path, "C:\\Users\\a\\Music");
}

TEST(ScanRootsLinux, DesktopEntriesStandInForStartMenusInXdgOrder) {
  FakeEnvironment env{Flavour::linux};
  FakeFiles files{Flavour::linux};
  env.vars["HOME"] = "/home/a";
  env.vars["PUBLIC"] = "/srv/public";  // no public desktop on Linux
  files.add_dir("/usr/share/applications");
  files.add_dir("/usr/local/share/applications");
  files.add_dir("/home/a/.local/share/applications");
  files.add_dir("/home/a/Desktop");
  files.add_dir("/home/a/Pictures");
  files.add_dir("/srv/public/Desktop");
  std::vector<ScanRoot> roots = scan_roots(env, files);
  // Three application folders, then Desktop and Pictures; /srv/public/Desktop is no root even
  // though PUBLIC is set.
  ASSERT_EQ(roots.size(), 5u);
  // The user's entries first: the search keeps the first of two same-named
  // items, so an entry the user overrides is answered as the user has it.
  EXPECT_EQ(roots[0].path, "/home/a/.local/share/applications");
  EXPECT_EQ(roots[1].path, "/usr/local/share/applications");
  EXPECT_EQ(roots[2].path, "/usr/share/applications");
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(roots[i].kind, "app");
    EXPECT_EQ(roots[i].depth, 4u);
  }
  EXPECT_EQ(roots[3].path, "/home/a/Desktop");
  EXPECT_EQ(roots[4].path, "/home/a/Pictures");

  // Folders that do not exist are left out, in order.
  env.vars["XDG_DATA_HOME"] = "/data";
  env.vars["XDG_DATA_DIRS"] = "/opt/none:/usr/share";
  roots = scan_roots(env, files);
  // /data/applications and /opt/none do not exist, so /usr/share/applications is the only
  // application folder left, followed by Desktop and Pictures.
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0].path, "/usr/share/applications");
  files.add_dir("/data/applications");
  EXPECT_EQ(scan_roots(env, files)[0].path, "/data/applications");
  // USERPROFILE wins over HOME where both are set.
  env.vars["USERPROFILE"] = "/home/b";
  files.add_dir("/home/b/Music");
  // With USERPROFILE at /home/b, the profile folders are looked up there, so /home/b/Music ends
  // the list.
  EXPECT_EQ(scan_roots(env, files).back().path, "/home/b/Music");
  EXPECT_EQ(known_folder(env, files, "home"), "/home/b");
}

TEST(ApplicationFolders, XdgOrderTable) {
  struct Case {
    std::optional<std::string> data_home;
    std::optional<std::string> data_dirs;
    std::vector<std::string> folders;
  };
  const std::string home = "/home/a/.local/share/applications";
  const std::string local = "/usr/local/share/applications";
  const std::string usr = "/usr/share/applications";
  // Each row gives XDG_DATA_HOME and XDG_DATA_DIRS (nullopt meaning unset) and the folders
  // expected, data home first, each with "applications" appended; a trailing slash is not doubled,
  // as "/usr/share/" shows.
  const Case cases[] = {
      // Both unset, or empty: the defaults.
      {std::nullopt, std::nullopt, {home, local, usr}},
      {"", "", {home, local, usr}},
      {"/data", "/opt/share:/usr/share/", {"/data/applications", "/opt/share/applications", usr}},
      // Relative folders are ignored, as are empty elements; the rest keep their order.
      {"data", "share::/b:./c:/a", {home, "/b/applications", "/a/applications"}},
      {"./data", "/usr/share", {home, usr}},
      // Only relative folders: none of them, and no default either.
      {std::nullopt, "x:y", {home}},
  };
  for (const Case& c : cases) {
    FakeEnvironment env{Flavour::linux};
    env.vars["HOME"] = "/home/a";
    if (c.data_home) env.vars["XDG_DATA_HOME"] = *c.data_home;
    if (c.data_dirs) env.vars["XDG_DATA_DIRS"] = *c.data_dirs;
    EXPECT_EQ(application_folders(env), c.folders)
        << c.data_home.value_or("unset") << " | " << c.data_dirs.value_or("unset");
  }
  // Nothing to build the user's folder from: the system's alone.
  FakeEnvironment no_home{Flavour::linux};
  // With neither HOME nor XDG_DATA_HOME there is no user folder, only the two default system
  // folders.
  EXPECT_EQ(application_folders(no_home), (std::vector<std::string>{local, usr}));
  // The data home rule that the profile folder of the web views shares.
  for (const char* ignored : {"", "data", "./data"}) {
    no_home.vars["XDG_DATA_HOME"] = ignored;
    // With HOME unset, an empty or relative value gives nullopt.
    EXPECT_EQ(xdg_data_home(no_home), std::nullopt) << ignored;
  }
}

TEST(BlockedExtension, Table) {
  struct Case {
    const char* path;
    bool blocked;
  };
  // Only the last extension of the last path element counts, compared without regard to case, and
  // a trailing separator is ignored. A leading-dot name, a missing or empty extension, an
  // extension on an inner folder, "..", a bare drive, a UNC share root and an empty path are not
  // blocked. A long-path prefix is seen through.
  const Case cases[] = {
      {"C:\\Setup.BAT", true},
      {"run.Ps1", true},
      {"D:\\x\\archive.tar.dll", true},
      {"C:\\a\\b.cmd\\", true},
      {"C:/a/b.vbs", true},
      {"C:\\a\\.bat", false},
      {"C:\\a\\bat", false},
      {"C:\\a\\file.bat.txt", false},
      {"C:\\a\\name.", false},
      {"C:\\x.bat\\file", false},
      {"C:\\x\\..", false},
      {"C:", false},
      {"C:\\", false},
      {"\\\\server\\share.bat", false},
      {"\\\\?\\C:\\Users\\a\\x.scr", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_blocked_extension(c.path), c.blocked) << c.path;
  // Linux: a backslash is part of the name.
  EXPECT_TRUE(is_blocked_extension("/home/a\\.bat", Flavour::linux));
  EXPECT_FALSE(is_blocked_extension("/home/a\\.bat", Flavour::windows));
  EXPECT_TRUE(is_blocked_extension("/srv/tools.DLL/", Flavour::linux));
}

TEST(CivilFromDays, KnownDates) {
  struct Case {
    std::uint64_t days;
    std::int64_t year;
    std::uint32_t month, day;
  };
  // Day 59 follows thirty-one January and twenty-eight February days; 11016 lands on a leap day of
  // a year divisible by 400, and the last row reaches the end of year 9999.
  const Case cases[] = {{0, 1970, 1, 1},     {59, 1970, 3, 1},      {11016, 2000, 2, 29},
                        {19754, 2024, 2, 1}, {10956, 1999, 12, 31}, {2932896, 9999, 12, 31}};
  for (const Case& c : cases) {
    CivilDate d = civil_from_days(c.days);
    EXPECT_EQ(d.year, c.year) << c.days;
    EXPECT_EQ(d.month, c.month) << c.days;
    EXPECT_EQ(d.day, c.day) << c.days;
  }
}

TEST(LocalTimestamp, FiveHoursAheadOfUtc) {
  FakeClock clock;
  clock.file_time = FakeClock::file_time_of_unix(1706727600);  // 2024-01-31 19:00:00 UTC
  // A time five hours before local midnight rolls over into the next day and month; the format is
  // year, month and day, a dash, then hours, minutes and seconds.
  EXPECT_EQ(local_timestamp(clock), "20240201-000000");
  clock.file_time = FakeClock::file_time_of_unix(1709152205);  // 2024-02-28 20:30:05 UTC
  // The same five-hour shift lands on a leap day.
  EXPECT_EQ(local_timestamp(clock), "20240229-013005");
  clock.file_time = FakeClock::file_time_of_unix(1709152205) + 9999999;  // fraction truncated
  EXPECT_EQ(local_timestamp(clock), "20240229-013005");
  clock.file_time = 0;  // before 1970
  // A zero or negative file time is held at the Unix epoch, then shifted by five hours.
  EXPECT_EQ(local_timestamp(clock), "19700101-050000");
  clock.file_time = -5;
  EXPECT_EQ(local_timestamp(clock), "19700101-050000");
}

}  // namespace
}  // namespace kavren

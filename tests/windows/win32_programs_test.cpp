// Registry reads, process starts, launch_program and pc_open_path's checks
// on the real Windows layer.
#include <gtest/gtest.h>

#include "main/open_path.h"
#include "pc/launch.h"
#include "platform/fake/fake_host.h"
#include "platform/windows/win32_environment.h"
#include "platform/windows/win32_files.h"
#include "platform/windows/win32_opener.h"
#include "platform/windows/win32_processes.h"
#include "platform/windows/win32_registry.h"
#include "win32_test_support.h"

namespace kavren::win32 {
namespace {

using testing_support::read_all;
using testing_support::ScopedVariable;
using testing_support::ScratchFolder;
using testing_support::write_bytes;

constexpr wchar_t APP_PATHS[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

bool wait_for_file(const std::filesystem::path& file) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(file)) return true;
    Sleep(50);
  }
  return false;
}

TEST(Win32Registry, KeysAndStringValues) {
  Win32Registry registry;
  const std::wstring key = std::wstring(APP_PATHS) + L"kavrenregtest.exe";
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  const std::wstring good = L"C:\\Tools\\\x043A.exe";
  const std::wstring bad = L"x\xD800y";
  const DWORD number = 7;
  RegSetValueExW(created, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(good.c_str()),
                 static_cast<DWORD>((good.size() + 1) * 2));
  RegSetValueExW(created, L"Broken", 0, REG_SZ, reinterpret_cast<const BYTE*>(bad.c_str()),
                 static_cast<DWORD>((bad.size() + 1) * 2));
  RegSetValueExW(created, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  RegCloseKey(created);

  const std::string subkey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\kavrenregtest.exe";
  EXPECT_TRUE(registry.key_exists(RegistryRoot::current_user, subkey));
  EXPECT_FALSE(registry.key_exists(RegistryRoot::local_machine, subkey));
  EXPECT_EQ(registry.read_string(RegistryRoot::current_user, subkey, "Path"),
            "C:\\Tools\\\xD0\xBA.exe");
  EXPECT_EQ(registry.read_string(RegistryRoot::current_user, subkey, "Broken"), std::nullopt);
  EXPECT_EQ(registry.read_string(RegistryRoot::current_user, subkey, "Number"), std::nullopt);
  EXPECT_EQ(registry.read_string(RegistryRoot::current_user, subkey, "Missing"), std::nullopt);
  EXPECT_EQ(
      registry.read_string(RegistryRoot::local_machine,
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber"),
      "7601");
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
  EXPECT_FALSE(registry.key_exists(RegistryRoot::current_user, subkey));
}

TEST(Win32Registry, PredefinedRootsAreNeverClosed) {
  close_reg_key(HKEY_CURRENT_USER);
  close_reg_key(HKEY_LOCAL_MACHINE);
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &opened), ERROR_SUCCESS);
  close_reg_key(opened);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
  close_reg_key(opened);
}

TEST(Win32Processes, CmdRunsWithQuotedArguments) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / L"with space");
  const auto marker = dir.path() / L"with space" / L"marker.txt";
  Win32Processes processes;
  // The path holds a blank, so it reaches cmd in double quotes as one word.
  auto started =
      processes.start("cmd", {"/C", "copy", "NUL", dir.utf8(L"with space\\marker.txt")}, true);
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_TRUE(wait_for_file(marker));

  auto missing = processes.start("kavren-no-such-program", {}, true);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find(" (os error 2)"), std::string::npos) << missing.error();
  EXPECT_FALSE(processes.start_desktop_entry("x.desktop").ok());
}

class LaunchTest : public testing::Test {
 protected:
  Result<void> launch(const std::string& name) {
    return launch_program(env_, files_, registry_, processes_, host_.fake_opener(), name);
  }
  Win32Environment env_;
  Win32Files files_;
  Win32Registry registry_;
  Win32Processes processes_;
  fake::FakeHost host_;
};

TEST_F(LaunchTest, AppPathsUnderTheUserFindAProgramOutsideTheWindowsFolders) {
  const std::wstring key = std::wstring(APP_PATHS) + L"kavrenprobe.exe";
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(created);
  auto found = launch(" KavrenProbe.EXE ");
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
  EXPECT_TRUE(found.ok()) << found.error();  // cmd /C start "" kavrenprobe.exe was started

  auto missing = launch("kavrenprobe");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "kavrenprobe.exe topilmadi \xE2\x80\x94 bu kompyuterda o'rnatilmagan");
  EXPECT_EQ(launch("my app").error(), "Dastur nomi noto'g'ri");
}

TEST_F(LaunchTest, ProgramsInTheWindowsFolderCountAsInstalled) {
  // cmd.exe lies in System32 and needs no App Paths key; "cmd /C start cmd.exe"
  // opens nothing visible to the tests since the first cmd has no window.
  ScratchFolder dir;
  ScopedVariable root(L"SystemRoot", dir.path().wstring());
  EXPECT_FALSE(launch("cmd").ok());  // this SystemRoot has no System32
  std::filesystem::create_directories(dir.path() / L"System32");
  write_bytes(dir.path() / L"System32" / L"kavrenfake.exe", 1);
  // Installed by the first test; cmd itself is found on the search path.
  EXPECT_TRUE(launch("kavrenfake").ok());
  // The file manager is looked for in this Windows folder, where it is not.
  auto places = launch("desktop");
  ASSERT_FALSE(places.ok());
  EXPECT_NE(places.error().find("(os error "), std::string::npos) << places.error();
}

class OpenPathTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(profile_.path() / L"Elsewhere" / L"folder.exe");
    write_bytes(profile_.path() / L"Downloads" / L"tool.exe", 1);
    write_bytes(profile_.path() / L"Elsewhere" / L"tool.exe", 1);
    write_bytes(profile_.path() / L"Elsewhere" / L"run.bat", 1);
    write_bytes(profile_.path() / L"Elsewhere" / L"notes.txt", 1);
  }
  Result<void> open(const std::string& path) {
    return open_path(env_, files_, host_, path, std::nullopt);
  }

  ScratchFolder profile_;
  ScopedVariable user_{L"USERPROFILE",
                       (std::filesystem::create_directories(profile_.path() / L"Downloads"),
                        profile_.path().wstring())};
  Win32Environment env_;
  Win32Files files_;
  fake::FakeHost host_;
};

TEST_F(OpenPathTest, ChecksRealPathsBeforeHandingThemOn) {
  const std::string downloads_exe = profile_.utf8(L"Downloads\\tool.exe");
  std::string slashed = downloads_exe;
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  const struct {
    std::string path;
    std::string error;  // empty: opened
  } cases[] = {
      {downloads_exe, ""},
      {slashed, ""},  // slash form is absolute and handed on with its slashes
      {"  " + profile_.utf8(L"Elsewhere\\notes.txt") + "\n", ""},
      {profile_.utf8(L"Elsewhere\\folder.exe"), ""},  // any folder opens
      {profile_.utf8(L"Elsewhere\\tool.exe"), "Bu joydagi dasturni ochishga ruxsat yo'q"},
      {profile_.utf8(L"Elsewhere\\run.bat"), "Bu turdagi faylni ochishga ruxsat yo'q"},
      {profile_.utf8(L"Downloads\\missing.exe"), "Fayl yoki papka topilmadi"},
      {"Downloads\\tool.exe", "To'liq yo'l kerak"},
      {"C:", "To'liq yo'l kerak"},
  };
  std::vector<std::string> expected_opened;
  for (const auto& c : cases) {
    auto result = open(c.path);
    if (c.error.empty()) {
      EXPECT_TRUE(result.ok()) << c.path << ": " << result.error();
      std::string trimmed = c.path;
      trimmed.erase(0, trimmed.find_first_not_of(" \n"));
      trimmed.erase(trimmed.find_last_not_of(" \n") + 1);
      expected_opened.push_back(trimmed);
    } else {
      ASSERT_FALSE(result.ok()) << c.path;
      EXPECT_EQ(result.error(), c.error) << c.path;
    }
  }
  EXPECT_EQ(host_.fake_opener().opened(), expected_opened);
}

TEST(Win32Opener, AMissingFileGivesTheOsText) {
  ScratchFolder dir;
  Win32Opener opener;
  auto result = opener.open(dir.utf8(L"nothing-here.kavrentest"));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find(" (os error "), std::string::npos) << result.error();
  EXPECT_FALSE(opener.open("\xFF").ok());
}

}  // namespace
}  // namespace kavren::win32

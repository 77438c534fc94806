/*
 * Tests Win32Files against real files made in a ScratchFolder: listing, kind, canonical,
 * create_dirs, write_file and read_file. Paths go in as UTF-8 and failures come back as text
 * ending in "(os error N)". dir_entry_from is tested separately on hand-filled WIN32_FIND_DATAW
 * records, because the reparse cases cannot be made on disk. list_all gathers a whole listing into
 * a map keyed by entry name so that tests can look entries up by name.
 */
#include "platform/windows/win32_files.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "win32_test_support.h"

namespace kavren::win32 {
namespace {

using testing_support::read_all;
using testing_support::ScratchFolder;
using testing_support::write_bytes;

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool starts_with(const std::string& text, const std::string& head) {
  return text.rfind(head, 0) == 0;
}
// The size check comes first so that the subtraction below cannot wrap when the tail is longer
// than the text.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The visitor always returns true, so the listing runs to the end. A failed listing is recorded as
// a test failure, but whatever entries were gathered are still returned.
std::map<std::string, DirEntry> list_all(const Files& files, const std::string& path) {
  std::map<std::string, DirEntry> entries;
  const auto listed = files.list(path, [&](const DirEntry& e) {
    entries[e.name] = e;
    return true;
  });
  EXPECT_TRUE(listed.ok()) << listed.error();
  return entries;
}

TEST(Win32Files, ListReportsNamesKindsAttributesAndSizes) {
  ScratchFolder dir;
  write_bytes(dir.path() / L"plain.txt", 1234);
  write_bytes(dir.path() / L"empty.bin", 0);
  write_bytes(dir.path() / L"secret.txt", 7);
  write_bytes(dir.path() / L"sys.dat", 3);
  write_bytes(dir.path() / L"\x0440\x0430\x0441\x043C \xD83D\xDE00.png", 42);
  std::filesystem::create_directory(dir.path() / L"sub");
  // Hidden and system are each set on a different file, so each flag can be checked alone.
  ASSERT_TRUE(SetFileAttributesW((dir.path() / L"secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW((dir.path() / L"sys.dat").c_str(), FILE_ATTRIBUTE_SYSTEM));

  Win32Files files;
  const auto entries = list_all(files, dir.utf8());
  // Five files plus the "sub" folder make 6.
  ASSERT_EQ(entries.size(), 6u);  // "." and ".." are left out
  const auto& plain = entries.at("plain.txt");
  EXPECT_EQ(plain.size, 1234u);
  EXPECT_FALSE(plain.directory || plain.hidden || plain.system || plain.name_surrogate);
  EXPECT_EQ(entries.at("empty.bin").size, 0u);
  EXPECT_TRUE(entries.at("secret.txt").hidden);
  EXPECT_FALSE(entries.at("secret.txt").system);
  EXPECT_TRUE(entries.at("sys.dat").system);
  EXPECT_TRUE(entries.at("sub").directory);
  // This UTF-8 key stands for the wide name written above, which shows that listed names are
  // converted from UTF-16.
  EXPECT_EQ(entries.at("\xD1\x80\xD0\xB0\xD1\x81\xD0\xBC \xF0\x9F\x98\x80.png").size, 42u);

  // A trailing separator and forward slashes name the same folder.
  EXPECT_EQ(list_all(files, dir.utf8() + "\\").size(), 6u);
  std::string slashed = dir.utf8();
  // Turns every backslash into a forward slash.
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  EXPECT_EQ(list_all(files, slashed).size(), 6u);
}

TEST(Win32Files, ListStopsWhenTheVisitorSaysSo) {
  ScratchFolder dir;
  for (int i = 0; i < 5; ++i) write_bytes(dir.path() / (L"f" + std::to_wstring(i)), 1);
  Win32Files files;
  int seen = 0;
  // The visitor returns true on the first call (1 < 2) and false on the second, so list stops
  // after two entries and still reports success.
  ASSERT_TRUE(files.list(dir.utf8(), [&](const DirEntry&) { return ++seen < 2; }).ok());
  EXPECT_EQ(seen, 2);
}

// Wine makes no reparse tags, so the rule is checked on listing records.
TEST(Win32Files, EntriesFromListingRecords) {
  constexpr DWORD dir = FILE_ATTRIBUTE_DIRECTORY, reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  const struct {
    DWORD attributes;
    DWORD tag;
    bool directory, surrogate;
  } cases[] = {
      {dir, 0, true, false},
      {dir | reparse, IO_REPARSE_TAG_SYMLINK, false, true},      // directory symbolic link
      {dir | reparse, IO_REPARSE_TAG_MOUNT_POINT, false, true},  // junction
      {reparse, IO_REPARSE_TAG_SYMLINK, false, true},            // file symbolic link
      {dir | reparse, 0x80000013, true, false},    // deduplicated folder: no name surrogate
      {dir | reparse, 0, true, false},             // a tag without bit 29
      {dir, IO_REPARSE_TAG_SYMLINK, true, false},  // tag ignored without the reparse flag
      {FILE_ATTRIBUTE_ARCHIVE, 0, false, false},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = c.attributes;
    // In a find record, dwReserved0 holds the reparse tag when FILE_ATTRIBUTE_REPARSE_POINT is
    // set.
    data.dwReserved0 = c.tag;
    wcscpy(data.cFileName, L"x");
    const DirEntry e = dir_entry_from(data);
    // The hex attributes and tag printed here show which table row failed.
    EXPECT_EQ(e.directory, c.directory) << std::hex << c.attributes << " " << c.tag;
    EXPECT_EQ(e.name_surrogate, c.surrogate) << std::hex << c.attributes << " " << c.tag;
  }

  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // The size is the high word shifted up 32 bits plus the low word: (2 << 32) + 0x10 =
  // 8,589,934,608.
  data.nFileSizeHigh = 2;
  data.nFileSizeLow = 0x10;
  // The literal is split so that the hex escape does not take in the following "b". The lone
  // surrogate is replaced in the name rather than the entry being rejected.
  wcscpy(data.cFileName,
         L"a\xD800"
         L"b");
  const DirEntry e = dir_entry_from(data);
  EXPECT_TRUE(e.hidden && e.system);
  EXPECT_EQ(e.size, (2ull << 32) + 0x10);
  EXPECT_EQ(e.name,
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Win32Files, ListErrorsAreOsTexts) {
  ScratchFolder dir;
  write_bytes(dir.path() / L"file.txt", 1);
  Win32Files files;
  // Either "path not found" (3) or "file not found" (2) is accepted for a missing folder.
  const auto missing = files.list(dir.utf8(L"nope"), [](const DirEntry&) { return true; });
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(ends_with(missing.error(), " (os error 3)") ||
              ends_with(missing.error(), " (os error 2)"))
      << missing.error();
  const auto not_folder = files.list(dir.utf8(L"file.txt"), [](const DirEntry&) { return true; });
  EXPECT_FALSE(not_folder.ok());
  // A path that is not valid UTF-8 fails instead of listing anything.
  EXPECT_FALSE(files.list("\xFF", [](const DirEntry&) { return true; }).ok());
}

TEST(Win32Files, KindFollowsThePath) {
  ScratchFolder dir;
  write_bytes(dir.path() / L"a.txt", 1);
  Win32Files files;
  EXPECT_EQ(files.kind(dir.utf8(L"a.txt")), FileKind::file);
  EXPECT_EQ(files.kind(dir.utf8()), FileKind::directory);
  EXPECT_EQ(files.kind(dir.utf8(L"missing")), FileKind::missing);
  // A drive root is a directory whichever separator is used.
  EXPECT_EQ(files.kind("C:\\"), FileKind::directory);
  EXPECT_EQ(files.kind("C:/"), FileKind::directory);
  // An empty path or a cut-off UTF-8 sequence reports missing rather than failing.
  EXPECT_EQ(files.kind(""), FileKind::missing);
  EXPECT_EQ(files.kind("\xC3"), FileKind::missing);
}

TEST(Win32Files, CanonicalGivesTheExtendedLengthForm) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / L"Sub");
  write_bytes(dir.path() / L"Sub" / L"Notes.TXT", 1);
  Win32Files files;

  const auto plain = files.canonical(dir.utf8(L"Sub\\Notes.TXT"));
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_TRUE(starts_with(*plain, "\\\\?\\")) << *plain;
  EXPECT_EQ(plain->substr(5, 2), ":\\") << *plain;  // \\?\X:\...
  // The result keeps the letter case of the names as they were created.
  EXPECT_TRUE(ends_with(*plain, "\\Sub\\Notes.TXT")) << *plain;

  // Dots, slashes and a trailing separator resolve to the same path.
  std::string messy = dir.utf8() + "/Sub/../Sub/./Notes.TXT";
  EXPECT_EQ(files.canonical(messy).value(), *plain);
  // canonical gives back its own output unchanged.
  EXPECT_EQ(files.canonical(*plain).value(), *plain);
  const auto folder = files.canonical(dir.utf8(L"Sub") + "\\");
  ASSERT_TRUE(folder.ok());
  // The trailing separator is dropped from the result.
  EXPECT_TRUE(ends_with(*folder, "\\Sub")) << *folder;

  const auto missing = files.canonical(dir.utf8(L"nothing.txt"));
  ASSERT_FALSE(missing.ok());
  // canonical needs the path to exist; a missing file gives os error 2.
  EXPECT_TRUE(ends_with(missing.error(), " (os error 2)")) << missing.error();
}

TEST(Win32Files, CreateDirsMakesEveryMissingParent) {
  ScratchFolder dir;
  Win32Files files;
  // The separators are mixed on purpose, and create_dirs must accept both kinds.
  const std::string deep = dir.utf8(L"a\\b/c\\d");
  ASSERT_TRUE(files.create_dirs(deep).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / L"a" / L"b" / L"c" / L"d"));
  EXPECT_TRUE(files.create_dirs(deep).ok());  // existing is fine
  EXPECT_TRUE(files.create_dirs(dir.utf8()).ok());

  write_bytes(dir.path() / L"file", 1);
  // The parent "file" is a file, so no folder can be made under it.
  const auto blocked = files.create_dirs(dir.utf8(L"file\\x"));
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find("(os error "), std::string::npos) << blocked.error();
  EXPECT_FALSE(files.create_dirs(dir.utf8(L"file")).ok());  // a file is not a folder
}

TEST(Win32Files, WriteFileCreatesAndTruncates) {
  ScratchFolder dir;
  Win32Files files;
  const std::string target = dir.utf8(L"Kavren-rasm-20240201-000000.png");
  const std::vector<std::uint8_t> long_bytes(100'000, 0xAB);
  // The long content is written first so that the shorter writes after it prove the file is
  // truncated, not overwritten in place.
  ASSERT_TRUE(files.write_file(target, long_bytes).ok());
  EXPECT_EQ(read_all(dir.path() / L"Kavren-rasm-20240201-000000.png"),
            std::string(100'000, '\xAB'));
  const std::uint8_t short_bytes[] = {1, 2, 3};
  ASSERT_TRUE(files.write_file(target, short_bytes).ok());
  EXPECT_EQ(read_all(dir.path() / L"Kavren-rasm-20240201-000000.png"), std::string("\x01\x02\x03"));
  // An empty span leaves a file of zero bytes.
  ASSERT_TRUE(files.write_file(target, {}).ok());
  EXPECT_EQ(read_all(dir.path() / L"Kavren-rasm-20240201-000000.png"), "");

  const auto no_folder = files.write_file(dir.utf8(L"missing\\x.png"), short_bytes);
  ASSERT_FALSE(no_folder.ok());
  // write_file does not make missing parent folders; it fails with os error 3.
  EXPECT_TRUE(ends_with(no_folder.error(), " (os error 3)")) << no_folder.error();
}

TEST(Win32Files, ReadFileGivesTheWholeFile) {
  ScratchFolder dir;
  Win32Files files;
  write_bytes(dir.path() / L"big.desktop", 40'000);  // larger than one read
  // write_bytes fills files with 'k', so the whole 40,000 bytes must come back in order.
  EXPECT_EQ(files.read_file(dir.utf8(L"big.desktop")).value(), std::string(40'000, 'k'));
  write_bytes(dir.path() / L"empty.desktop", 0);
  EXPECT_EQ(files.read_file(dir.utf8(L"empty.desktop")).value(), "");
  const auto missing = files.read_file(dir.utf8(L"none.desktop"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(ends_with(missing.error(), " (os error 2)")) << missing.error();
  std::filesystem::create_directory(dir.path() / L"folder.desktop");
  // A folder cannot be read as a file.
  EXPECT_FALSE(files.read_file(dir.utf8(L"folder.desktop")).ok());
}

}  // namespace
}  // namespace kavren::win32

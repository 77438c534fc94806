// The file rules in Linux flavour on the real file system of the test's own
// temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "main/open_path.h"
#include "pc/find.h"
#include "pc/list.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_host.h"
#include "platform/linux/posix_environment.h"
#include "platform/linux/posix_files.h"

namespace kavren {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PosixTree : ::testing::Test {
  fs::path home;
  fake::FakeEnvironment env{Flavour::linux};
  posix::PosixFiles files;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kavren-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home = fs::canonical(tmpl);
    env.vars["HOME"] = home.string();
    env.vars["XDG_DATA_HOME"] = (home / "data").string();
  }
  void TearDown() override { fs::remove_all(home); }
  void file(const fs::path& rel, std::string_view text = "x") {
    fs::create_directories((home / rel).parent_path());
    std::ofstream(home / rel) << text;
  }
  std::string at(const fs::path& rel) { return (home / rel).string(); }
};

TEST_F(PosixTree, ListingTreatsLinksAsNameSurrogates) {
  file("Documents/inner/kavrenzq.txt", "12345");
  fs::create_directory_symlink(home / "Documents/inner", home / "Documents/link");
  std::vector<DirEntry> seen;
  ASSERT_TRUE(files.list(at("Documents"), [&](const DirEntry& e) {
    seen.push_back(e);
    return true;
  }));
  ASSERT_EQ(seen.size(), 2u);
  for (const DirEntry& e : seen) {
    EXPECT_EQ(e.directory, e.name == "inner");
    EXPECT_EQ(e.name_surrogate, e.name == "link");
  }
  std::vector<DirEntry> quick;
  ASSERT_TRUE(files.list_without_sizes(at("Documents"), [&](const DirEntry& e) {
    quick.push_back(e);
    return true;
  }));
  ASSERT_EQ(quick.size(), seen.size());
  for (std::size_t i = 0; i < quick.size(); ++i) {
    EXPECT_EQ(quick[i].name, seen[i].name);
    EXPECT_EQ(quick[i].directory, seen[i].directory);
    EXPECT_EQ(quick[i].name_surrogate, seen[i].name_surrogate);
  }
  Result<void> missing = files.list(at("nope"), [](const DirEntry&) { return true; });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  Result<json> listed = list_place(env, files, "documents");
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ((*listed)["entries"][0],
            (json{{"kind", "folder"}, {"name", "inner"}, {"path", at("Documents/inner")}}));
  EXPECT_EQ((*listed)["entries"][1]["kind"], "file");
  EXPECT_EQ((*listed)["entries"][1]["name"], "link");
}

TEST_F(PosixTree, FindWalksTheRealTreeWithoutEnteringLinks) {
  file("Documents/a/b/kavrenzq notes.txt");
  file("Desktop/kavrenzq.desktop");  // a stem of its own on the desktop
  file("Downloads/kavrenzq.sh");
  file("Downloads/kavrenzq.bat");
  file("data/applications/kavrenzq-tool.desktop");
  fs::create_directory_symlink(home / "Documents/a", home / "Desktop/kavrenzq-link");
  Result<json> found = find_items(env, files, "KavrenZQ");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(
      *found,
      (json{{{"kind", "desktop"}, {"name", "kavrenzq"}, {"path", at("Desktop/kavrenzq.desktop")}},
            {{"kind", "file"}, {"name", "kavrenzq"}, {"path", at("Downloads/kavrenzq.sh")}},
            {{"kind", "app"},
             {"name", "kavrenzq-tool"},
             {"path", at("data/applications/kavrenzq-tool.desktop")}},
            {{"kind", "desktop"}, {"name", "kavrenzq-link"}, {"path", at("Desktop/kavrenzq-link")}},
            {{"kind", "file"},
             {"name", "kavrenzq notes"},
             {"path", at("Documents/a/b/kavrenzq notes.txt")}}}));
}

TEST_F(PosixTree, OpenPathChecksTheCanonicalPath) {
  file("Desktop/tool.desktop");
  file("Desktop2/tool.desktop");
  file("Downloads/app.EXE");
  file("elsewhere/real.cmd");
  file("elsewhere/readme.txt");
  fs::create_symlink(home / "elsewhere/real.cmd", home / "Desktop/notes.txt");
  fs::create_symlink(home / "Desktop2/tool.desktop", home / "Desktop/escape.desktop");
  fake::FakeHost host;
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"elsewhere/readme.txt", "To'liq yo'l kerak"},
      {at("missing.txt"), "Fayl yoki papka topilmadi"},
      {at("Desktop/notes.txt"), "Bu turdagi faylni ochishga ruxsat yo'q"},
      {at("Desktop2/tool.desktop"), "Bu joydagi dasturni ochishga ruxsat yo'q"},
      {at("Desktop/escape.desktop"), "Bu joydagi dasturni ochishga ruxsat yo'q"},
      {at("Desktop/tool.desktop"), ""},
      {at("Downloads/app.EXE"), ""},
      {"  " + at("Desktop/../elsewhere/readme.txt") + "\n", ""},
      {at("elsewhere"), ""},
  };
  for (const Case& c : cases) {
    Result<void> r = open_path(env, files, host, c.path, std::nullopt);
    EXPECT_EQ(r.ok() ? std::string() : r.error(), c.error) << c.path;
  }
  EXPECT_EQ(host.fake_opener().opened(),
            (std::vector<std::string>{at("Desktop/tool.desktop"), at("Downloads/app.EXE"),
                                      at("Desktop/../elsewhere/readme.txt"), at("elsewhere")}));
}

TEST_F(PosixTree, CreatesFoldersAndWritesFiles) {
  ASSERT_TRUE(files.create_dirs(at("Pictures/Kavren")));
  ASSERT_TRUE(files.create_dirs(at("Pictures/Kavren/")));
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(files.write_file(at("Pictures/Kavren/x.bin"), bytes));
  EXPECT_EQ(fs::file_size(home / "Pictures/Kavren/x.bin"), 3u);
  EXPECT_EQ(files.kind(at("Pictures/Kavren/x.bin")), FileKind::file);
  Result<void> blocked = files.create_dirs(at("Pictures/Kavren/x.bin/sub"));
  ASSERT_FALSE(blocked.ok());
  EXPECT_TRUE(blocked.error().ends_with("(os error 20)")) << blocked.error();
  EXPECT_FALSE(files.write_file(at("nope/x.bin"), bytes).ok());
  EXPECT_EQ(files.canonical(at("Pictures/./Kavren/../Kavren")).value(), at("Pictures/Kavren"));
}

TEST_F(PosixTree, ReadsFilesWholeThroughLinks) {
  // Larger than one read, with a NUL inside.
  std::string text(40000, 'k');
  text[20000] = '\0';
  file("data/applications/big.desktop", text);
  fs::create_symlink(home / "data/applications/big.desktop", home / "link.desktop");
  EXPECT_EQ(files.read_file(at("link.desktop")).value(), text);
  file("empty.desktop", "");
  EXPECT_EQ(files.read_file(at("empty.desktop")).value(), "");
  EXPECT_EQ(files.read_file(at("none.desktop")).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(files.read_file(at("data")).error(), "Is a directory (os error 21)");
}

TEST(PosixEnvironmentTest, ReadsVariables) {
  posix::PosixEnvironment env;
  setenv("KAVREN_TEST_VAR", "qiymat", 1);
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), "qiymat");
  setenv("KAVREN_TEST_VAR", "\xFF", 1);
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), std::nullopt);
  unsetenv("KAVREN_TEST_VAR");
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), std::nullopt);
  EXPECT_EQ(env.flavour(), Flavour::linux);
}

}  // namespace
}  // namespace kavren

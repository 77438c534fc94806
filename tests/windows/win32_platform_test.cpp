// The command core's work slots filled with the Windows facilities: the
// screenshots and the paint work run on the real screen, files and codecs.
#include "platform/windows/win32_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base64.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"
#include "platform/windows/win32_text.h"
#include "win32_test_support.h"

namespace kavren::win32 {
namespace {

using nlohmann::json;
using testing_support::read_all;
using testing_support::ScopedVariable;
using testing_support::ScratchFolder;

// The colour type in a PNG file's header; -1 when there is none.
int png_colour_type(const std::string& file) {
  if (file.size() < 33 || file.compare(12, 4, "IHDR") != 0) return -1;
  return static_cast<std::uint8_t>(file[25]);
}

class DesktopWork : public testing::Test {
 protected:
  void SetUp() override { work_ = make_work(platform_.facilities(opener_, processes_)); }

  ScratchFolder profile_;
  ScopedVariable user_{L"USERPROFILE", profile_.path().wstring()};
  DesktopPlatform platform_;
  fake::FakeOpener opener_;
  fake::FakeProcesses processes_;
  Work work_;
};

TEST_F(DesktopWork, ScreenshotPreviewIsTheProgramsJpeg) {
  Result<json> shot = work_.capture_preview();
  ASSERT_TRUE(shot.ok()) << shot.error();
  const auto jpeg = base64_decode((*shot)["image"].get<std::string>());
  ASSERT_TRUE(jpeg);
  // APP0 right after SOI, then the frame header: the preview's size and
  // three components sampled 1 x 1.
  ASSERT_GT(jpeg->size(), 40u);
  EXPECT_EQ(std::vector<std::uint8_t>(jpeg->begin(), jpeg->begin() + 4),
            (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}));
  const std::uint8_t* frame = jpeg->data() + 20;
  ASSERT_EQ(frame[0], 0xFF);
  ASSERT_EQ(frame[1], 0xC0);
  EXPECT_EQ((frame[5] << 8) | frame[6], (*shot)["ih"].get<int>());
  EXPECT_EQ((frame[7] << 8) | frame[8], (*shot)["iw"].get<int>());
  EXPECT_EQ(frame[11], 0x11);
  EXPECT_EQ(frame[14], 0x11);
  EXPECT_EQ(frame[17], 0x11);
  EXPECT_EQ((*shot)["sig"].size(), 576u);
}

TEST_F(DesktopWork, FullScreenshotIsSavedAsRgbaPng) {
  Result<json> shot = work_.capture_full();
  ASSERT_TRUE(shot.ok()) << shot.error();
  const std::string saved = (*shot)["saved"].get<std::string>();
  ASSERT_EQ(saved.rfind(profile_.utf8(L"Pictures\\Screenshots\\Kavren-"), 0), 0u) << saved;
  const std::string file = read_all(*to_utf16(saved));
  EXPECT_EQ(png_colour_type(file), 6);
  Result<Image> back = platform_.decoder.png_rgb(
      std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->width, (*shot)["w"].get<std::uint32_t>());
  EXPECT_EQ(back->height, (*shot)["h"].get<std::uint32_t>());
}

TEST_F(DesktopWork, PaintSavesThePictureAsRgbAndOpensPaint) {
  Image picture{9, 8, 4, std::vector<std::uint8_t>(9 * 8 * 4)};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
  picture.pixels[3] = 0;  // a fully transparent first pixel keeps its colour
  Result<std::vector<std::uint8_t>> png = platform_.encoder.png(picture.view());
  ASSERT_TRUE(png.ok()) << png.error();

  Result<json> painted = work_.paint_image(base64_encode(*png));
  ASSERT_TRUE(painted.ok()) << painted.error();
  EXPECT_EQ((*painted)["w"], 9);
  EXPECT_EQ((*painted)["h"], 8);
  const std::string saved = (*painted)["saved"].get<std::string>();
  EXPECT_EQ(saved.rfind(profile_.utf8(L"Pictures\\Kavren\\Kavren-rasm-"), 0), 0u) << saved;
  const std::string file = read_all(*to_utf16(saved));
  EXPECT_EQ(png_colour_type(file), 2);
  Result<Image> back = platform_.decoder.png_rgb(
      std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(std::vector<std::uint8_t>(back->pixels.begin(), back->pixels.begin() + 6),
            (std::vector<std::uint8_t>{0, 7, 14, 28, 35, 42}));

  ASSERT_EQ(processes_.started().size(), 1u);
  EXPECT_EQ(processes_.started()[0].program, "mspaint");
  EXPECT_EQ(processes_.started()[0].args, std::vector<std::string>{saved});
}

TEST_F(DesktopWork, PaintPassesOnTheDecodersError) {
  std::vector<std::uint8_t> damaged = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  Result<json> painted = work_.paint_image(base64_encode(damaged));
  ASSERT_FALSE(painted.ok());
  EXPECT_EQ(painted.error().rfind("Format error decoding Png: ", 0), 0u) << painted.error();
  EXPECT_TRUE(processes_.started().empty());
}

}  // namespace
}  // namespace kavren::win32

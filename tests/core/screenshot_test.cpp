/*
 * Tests capture_preview and capture_full against a fake screen, environment, files and clock. The
 * encoders echo raw pixels, so each decoded base64 image can be compared byte for byte. Preview
 * tests check the JSON fields and their order, the 576-value grey signature, the size bound for
 * landscape and portrait screens, fallbacks for a failed or NaN scale, and that errors pass
 * through. Full-capture tests check the saved path built from the profile folder and clock, the
 * width-limited image returned, and that saving failures leave saved empty rather than failing the
 * shot.
 */
#include "pc/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/base64.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_screen.h"

namespace kavren {
namespace {

// Stands in for the codecs: the "JPEG" is the RGB bytes it was given, so the
// preview's pixels can be read back from the base64 text.
struct EchoEncoder : ImageEncoder {
  // Returns exactly width*height*3 bytes of its input, so a decoded preview equals the RGB buffer
  // it was given; a set jpeg_error makes it fail instead.
  Result<std::vector<std::uint8_t>> jpeg(ImageView rgb) const override {
    if (jpeg_error) return error(*jpeg_error);
    EXPECT_EQ(rgb.channels, 3u);
    return std::vector<std::uint8_t>(rgb.pixels,
                                     rgb.pixels + std::size_t{rgb.width} * rgb.height * 3);
  }
  // Echoes every channel of the picture, so a saved file holds the raw frame bytes; png_calls is
  // mutable because the method is const.
  Result<std::vector<std::uint8_t>> png(ImageView picture) const override {
    ++png_calls;
    return std::vector<std::uint8_t>(
        picture.pixels,
        picture.pixels + std::size_t{picture.width} * picture.height * picture.channels);
  }
  std::optional<std::string> jpeg_error;
  mutable int png_calls = 0;
};

// Channels vary with both x and y so a wrong crop or scale shows up. Values wrap at 256, so x = 40
// gives a first channel of 280 mod 256 = 24.
RgbaFrame gradient(std::uint32_t w, std::uint32_t h) {
  RgbaFrame frame{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &frame.pixels[(std::size_t{y} * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
      p[3] = static_cast<std::uint8_t>(x);
    }
  }
  return frame;
}

TEST(CapturePreview, ObjectOfA1920By1080MonitorAt125Percent) {
  fake::FakeScreen screen;
  screen.scales[1] = 1.25f;
  EchoEncoder encoder;
  Result<nlohmann::json> shot = capture_preview(screen, encoder);
  ASSERT_TRUE(shot.ok()) << shot.error();
  const nlohmann::json& json = *shot;
  EXPECT_EQ(json["w"], 1920);
  EXPECT_EQ(json["h"], 1080);
  // The preview is bounded to 1600 wide keeping the aspect ratio: 1920x1080 becomes 1600x900
  // (1080*1600/1920). The 1.25 scale is only reported, not applied to the size.
  EXPECT_EQ(json["iw"], 1600);
  EXPECT_EQ(json["ih"], 900);
  EXPECT_EQ(json["scale"], 1.25);
  ASSERT_EQ(json["sig"].size(), 576u);
  EXPECT_EQ(json["sig"][0], json["sig"][575]);
  EXPECT_EQ(base64_decode(json["image"].get<std::string>())->size(), 1600u * 900 * 3);
  // nlohmann::json keeps object keys sorted, so the dump starts with "h" and the keys come out in
  // alphabetical order.
  EXPECT_EQ(json.dump().substr(0, 6), "{\"h\":1");
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"h", "ih", "image", "iw", "scale", "sig", "w"}));
}

TEST(CapturePreview, SignatureOfSolidScreens) {
  struct Case {
    std::uint8_t r, g, b, grey;
  };
  // Each solid colour gives one grey value in all 576 entries. Green weighs most and blue least,
  // and white reaches 255 although the three pure-colour values add up to 254, so the grey is not
  // a sum of per-channel parts.
  for (const Case& c : std::vector<Case>{{255, 0, 0, 54},
                                         {0, 255, 0, 182},
                                         {0, 0, 255, 18},
                                         {0, 0, 0, 0},
                                         {255, 255, 255, 255}}) {
    fake::FakeScreen screen;
    screen.frames[1] = fake::FakeScreen::solid(1920, 1080, c.r, c.g, c.b);
    EchoEncoder encoder;
    Result<nlohmann::json> shot = capture_preview(screen, encoder);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ((*shot)["sig"], std::vector<int>(576, c.grey));
  }
}

TEST(CapturePreview, NoScalingIsAnExactCopy) {
  // Both sizes already fit the preview bound, so the preview and the full capture must both equal
  // the frame with its alpha dropped.
  for (auto [w, h] : {std::pair{1366u, 768u}, std::pair{1600u, 1000u}}) {
    fake::FakeScreen screen;
    screen.frames[1] = gradient(w, h);
    EchoEncoder encoder;
    Result<nlohmann::json> shot = capture_preview(screen, encoder);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ((*shot)["iw"], w);
    std::vector<std::uint8_t> expected = rgba_to_rgb(screen.frames[1].view()).pixels;
    EXPECT_EQ(*base64_decode((*shot)["image"].get<std::string>()), expected);

    Result<nlohmann::json> full = capture_full(screen, encoder, fake::FakeEnvironment(),
                                               fake::FakeFiles(), fake::FakeClock());
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*base64_decode((*full)["image"].get<std::string>()), expected);
  }
}

// Takes the preview's rows as they are made, echoing each band only once
// `ready` has it: the preview must come out as when it is made whole first.
struct StreamingEchoEncoder : EchoEncoder {
  // Reads the rows in bands of eight, waiting on ready for each band's end row first; the last
  // band is shorter when the height is not a multiple of eight.
  Result<std::vector<std::uint8_t>> jpeg_as_rows_come(ImageView rgb,
                                                      const RowsReady& ready) const override {
    const std::size_t row = std::size_t{rgb.width} * 3;
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < rgb.height; y += 8) {
      const std::uint32_t end = std::min(y + 8, rgb.height);
      ready.wait(end);
      out.insert(out.end(), rgb.pixels + y * row, rgb.pixels + end * row);
    }
    ++streamed;
    return out;
  }
  mutable int streamed = 0;
};

TEST(CapturePreview, RowsEncodedAsTheyAreMadeGiveTheSamePreview) {
  fake::FakeScreen screen;
  // 2560x1440 must shrink to 1600 wide, so rows are scaled while the encoder takes them; streamed
  // equal to 1 shows the row-by-row path was the one used.
  screen.frames[1] = gradient(2560, 1440);
  EchoEncoder whole;
  StreamingEchoEncoder streaming;
  Result<nlohmann::json> expected = capture_preview(screen, whole);
  Result<nlohmann::json> shot = capture_preview(screen, streaming);
  ASSERT_TRUE(expected.ok() && shot.ok());
  EXPECT_EQ(*shot, *expected);
  EXPECT_EQ(streaming.streamed, 1);
  EXPECT_EQ((*shot)["iw"], 1600);
}

TEST(CapturePreview, PortraitAndScaleFallbacks) {
  fake::FakeScreen screen;
  // A portrait 1080x1920 frame is bounded by height 1000, so its width is 1080*1000/1920 = 562.5,
  // which comes out as 563. A scale error falls back to 1.0.
  screen.frames[1] = fake::FakeScreen::solid(1080, 1920, 9, 9, 9);
  screen.scale_error = "Process not DPI aware";
  EchoEncoder encoder;
  Result<nlohmann::json> shot = capture_preview(screen, encoder);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ((*shot)["iw"], 563);
  EXPECT_EQ((*shot)["ih"], 1000);
  EXPECT_EQ((*shot)["scale"], 1.0);

  screen.scale_error.reset();
  // A NaN scale is reported as JSON null rather than as a number.
  screen.scales[1] = std::numeric_limits<float>::quiet_NaN();
  Result<nlohmann::json> nan = capture_preview(screen, encoder);
  ASSERT_TRUE(nan.ok());
  EXPECT_TRUE((*nan)["scale"].is_null());
}

// Missing monitors, a capture failure and an encoder failure each reach the caller as their error
// text unchanged; capture_full fails the same way on a capture error.
TEST(CapturePreview, ErrorsReachThePage) {
  EchoEncoder encoder;
  fake::FakeScreen none;
  none.monitor_list.clear();
  EXPECT_EQ(capture_preview(none, encoder).error(), "Monitor topilmadi");
  fake::FakeScreen broken;
  broken.capture_error = CaptureError::message("Get RGBA data failed");
  EXPECT_EQ(capture_preview(broken, encoder).error(), "Get RGBA data failed");
  EXPECT_EQ(
      capture_full(broken, encoder, fake::FakeEnvironment(), fake::FakeFiles(), fake::FakeClock())
          .error(),
      "Get RGBA data failed");
  fake::FakeScreen screen;
  encoder.jpeg_error = "encoder broke";
  EXPECT_EQ(capture_preview(screen, encoder).error(), "encoder broke");
}

struct FullRig {
  fake::FakeScreen screen;
  EchoEncoder encoder;
  fake::FakeEnvironment env{Flavour::windows};
  fake::FakeFiles files{Flavour::windows};
  fake::FakeClock clock;

  // The profile and its Pictures folder exist but Screenshots does not, so capture_full has to
  // create it. The clock fixes the name's stamp, which is written in the fake's local time.
  FullRig() {
    env.vars["USERPROFILE"] = "C:\\Users\\Ali";
    files.add_dir("C:\\Users\\Ali\\Pictures");
    // 2026-03-01 09:08:07 UTC is 14:08:07 at UTC+5.
    clock.file_time = fake::FakeClock::file_time_of_unix(1772356087);
  }
  Result<nlohmann::json> shoot() { return capture_full(screen, encoder, env, files, clock); }
};

TEST(CaptureFull, SavesTheFullCaptureAndReturnsAWidthLimitedPreview) {
  FullRig rig;
  rig.screen.frames[1] = gradient(3000, 2000);
  Result<nlohmann::json> shot = rig.shoot();
  ASSERT_TRUE(shot.ok()) << shot.error();
  // The file goes into Pictures\Screenshots and is named with a fixed prefix and a
  // year-month-day-hour-minute-second stamp.
  const std::string path = "C:\\Users\\Ali\\Pictures\\Screenshots\\Kavren-20260301-140807.png";
  EXPECT_EQ((*shot)["saved"], path);
  EXPECT_EQ((*shot)["w"], 3000);
  EXPECT_EQ((*shot)["h"], 2000);
  // The returned image is the 1600-wide preview: 2000*1600/3000 = 1066.7 rows, rounded to 1067.
  // The file on disk holds the full frame, and w and h report the full size.
  EXPECT_EQ(base64_decode((*shot)["image"].get<std::string>())->size(), 1600u * 1067 * 3);
  EXPECT_EQ(rig.files.contents(path), rig.screen.frames[1].pixels);
  std::vector<std::string> keys;
  for (const auto& item : shot->items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"h", "image", "saved", "w"}));
}

// A missing USERPROFILE, a file where the Screenshots folder should be, and refused writes each
// still return the shot, with saved as an empty string.
TEST(CaptureFull, SavingFailuresLeaveSavedEmpty) {
  FullRig no_profile;
  no_profile.env.vars.clear();
  Result<nlohmann::json> unsaved = no_profile.shoot();
  ASSERT_TRUE(unsaved.ok());
  EXPECT_EQ((*unsaved)["saved"], "");
  EXPECT_EQ((*unsaved)["w"], 1920);

  FullRig file_in_the_way;
  file_in_the_way.files.add_file("C:\\Users\\Ali\\Pictures\\Screenshots");
  Result<nlohmann::json> blocked = file_in_the_way.shoot();
  ASSERT_TRUE(blocked.ok());
  EXPECT_EQ((*blocked)["saved"], "");

  FullRig read_only;
  read_only.files.fail_writes("Access is denied. (os error 5)");
  Result<nlohmann::json> denied = read_only.shoot();
  ASSERT_TRUE(denied.ok());
  EXPECT_EQ((*denied)["saved"], "");
}

// Two shots in the same clock second share a name; the second overwrites the first instead of
// failing or choosing another name.
TEST(CaptureFull, SecondShotInTheSameSecondReplacesTheFirst) {
  FullRig rig;
  rig.screen.frames[1] = fake::FakeScreen::solid(40, 30, 1, 2, 3);
  ASSERT_TRUE(rig.shoot().ok());
  rig.screen.frames[1] = fake::FakeScreen::solid(40, 30, 4, 5, 6);
  Result<nlohmann::json> second = rig.shoot();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(rig.files.contents((*second)["saved"].get<std::string>()), rig.screen.frames[1].pixels);
}

}  // namespace
}  // namespace kavren

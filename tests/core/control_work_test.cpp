/*
 * Checks that fill_control_work wires a bundle of fakes into a Work so that the click, preview and
 * full-capture slots reach them. One test builds a Linux environment with a home Pictures folder
 * and fills the Work. It then drives a click, a preview capture and a full capture, and reads the
 * results back from the fake input log, the preview JSON and the fake file store.
 */
#include "main/control_work.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_capture_exclusion.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_screen.h"

namespace kavren {
namespace {

// Always fails, so nothing checked here can depend on decoding an image.
struct NoDecoder : ImageDecoder {
  Result<Image> png_rgb(std::span<const std::uint8_t>) const override {
    return Error{"no decoder"};
  }
};

// Returns fixed bytes so each capture's output can be recognised: three bytes for JPEG, one byte
// for PNG.
struct CountingEncoder : ImageEncoder {
  Result<std::vector<std::uint8_t>> jpeg(ImageView) const override {
    return std::vector<std::uint8_t>{1, 2, 3};
  }
  Result<std::vector<std::uint8_t>> png(ImageView) const override {
    return std::vector<std::uint8_t>{4};
  }
};

TEST(ControlWork, SlotsReachTheWork) {
  fake::FakeInput input;
  fake::InputLogClock clock(input.log);
  fake::FakeScreen screen;
  // The preview's reported scale of 1.5 comes from this entry for screen 1.
  screen.scales[1] = 1.5f;
  CountingEncoder encoder;
  fake::FakeEnvironment env{Flavour::linux};
  fake::FakeFiles files{Flavour::linux};
  env.vars["HOME"] = "/home/a";
  files.add_dir("/home/a/Pictures");

  fake::FakeCaptureExclusion exclusion;
  NoDecoder decoder;
  fake::FakeRegistry registry;
  fake::FakeProcesses processes;
  fake::FakeOpener opener;

  Work work;
  fill_control_work(work, {input, screen, exclusion, encoder, decoder, env, files, registry,
                           processes, opener, clock});

  Action click;
  click.type = "click";
  click.x = 3;
  click.y = 4;
  ASSERT_TRUE(work.perform_action(click).ok());
  // A click at (3, 4) is logged as a move, a pause of 60, the left-button click and a final
  // discard, in that order.
  EXPECT_EQ(input.log->lines,
            (std::vector<std::string>{"move 3 4", "pause 60", "button left click", "discard"}));

  Result<nlohmann::json> preview = work.capture_preview();
  ASSERT_TRUE(preview.ok());
  EXPECT_EQ((*preview)["image"], "AQID");
  EXPECT_EQ((*preview)["scale"], 1.5);

  Result<nlohmann::json> full = work.capture_full();
  ASSERT_TRUE(full.ok());
  // The full capture is saved under the home Pictures folder, in a Screenshots subfolder, with a
  // name that begins with Kavren-.
  EXPECT_TRUE(
      (*full)["saved"].get<std::string>().starts_with("/home/a/Pictures/Screenshots/Kavren-"));
  // The saved bytes are the PNG encoder's single byte.
  EXPECT_EQ(files.contents((*full)["saved"].get<std::string>()), std::vector<std::uint8_t>{4});
}

}  // namespace
}  // namespace kavren

/*
 * Checks that fill_file_work connects a Work's file slots to the platform fakes on a Windows
 * profile: finding, listing a place, launching a program, painting an image and opening a path.
 * The host supplies both the opener passed in the bundle and the overlay window whose scripts are
 * counted, so open_path is observed through both.
 */
#include "main/file_work.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_capture_exclusion.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_host.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_screen.h"

namespace kavren {
namespace {

using namespace kavren::fake;

// Both fakes fail every call, so each result below must come from work done before any image is
// decoded or encoded.
struct NoDecoder : ImageDecoder {
  Result<Image> png_rgb(std::span<const std::uint8_t>) const override {
    return Error{"no decoder"};
  }
};
struct NoEncoder : ImageEncoder {
  Result<std::vector<std::uint8_t>> jpeg(ImageView) const override { return Error{"no encoder"}; }
  Result<std::vector<std::uint8_t>> png(ImageView) const override { return Error{"no encoder"}; }
};

TEST(FileWork, SlotsReachTheWork) {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  FakeRegistry registry;
  FakeProcesses processes;
  FakeHost host;
  FakeClock clock;
  NoDecoder decoder;
  NoEncoder encoder;
  env.vars["USERPROFILE"] = "C:\\Users\\a";
  files.add_file("C:\\Users\\a\\Documents\\budget.xlsx");
  files.add_file("C:\\Windows\\System32\\calc.exe");
  host.add_window("pc-overlay");

  FakeInput input;
  FakeScreen screen;
  FakeCaptureExclusion exclusion;

  Work work;
  fill_file_work(work, {input, screen, exclusion, encoder, decoder, env, files, registry, processes,
                        host.opener(), clock});

  // The query is trimmed and matched without regard to case, so " Budget " finds budget.xlsx.
  Result<nlohmann::json> found = work.find_items(" Budget ");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ((*found)[0]["path"], "C:\\Users\\a\\Documents\\budget.xlsx");
  Result<nlohmann::json> listed = work.list_place("documents");
  ASSERT_TRUE(listed.ok());
  // The Documents place holds just the one file added above.
  EXPECT_EQ((*listed)["total"], 1);
  EXPECT_TRUE(work.launch_program("calc").ok());
  // Launching "calc" starts a process whose last argument is "calc.exe".
  EXPECT_EQ(processes.started().at(0).args.back(), "calc.exe");
  // The picture text is checked before any decoding.
  EXPECT_EQ(work.paint_image("not base64!").error(), "Rasm noto'g'ri");
  EXPECT_TRUE(work.open_path(host, "C:\\Users\\a\\Documents\\budget.xlsx", "Byudjet").ok());
  EXPECT_EQ(host.fake_opener().opened(),
            std::vector<std::string>{"C:\\Users\\a\\Documents\\budget.xlsx"});
  // Opening also runs exactly one script in the overlay window added above.
  EXPECT_EQ(host.scripts_in("pc-overlay").size(), 1u);
}

}  // namespace
}  // namespace kavren

/*
 * Runs X11Screen against a live display. It checks the monitor list, that a capture matches the
 * display size, that pixels painted by test windows appear at their screen coordinates with opaque
 * alpha, that repeated captures stay current, the error for an unknown monitor, and how the scale
 * factor follows a scale source. The fixture skips every test when no display is present.
 */
#include "platform/linux/x11_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "x11_test_window.h"

namespace kavren {
namespace {

using test::TestWindow;

// Assumes tightly packed rows of width times 4 bytes, the layout the first test checks through the
// pixel buffer's size.
std::array<std::uint8_t, 4> pixel_at(const RgbaFrame& frame, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * frame.width + x) * 4;
  return {frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2], frame.pixels[at + 3]};
}

using Rgba = std::array<std::uint8_t, 4>;

class X11ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_display()) GTEST_SKIP() << "needs a display";
  }

  MonitorId primary() {
    auto monitors = screen.monitors();
    EXPECT_TRUE(monitors.ok());
    auto id = primary_monitor_of(*monitors);
    EXPECT_TRUE(id.has_value());
    // After a failed expectation this falls back to id 0, so the test goes on and reports its own
    // failures too.
    return id.value_or(0);
  }

  // Picks the first entry whose flags equal MONITORINFOF_PRIMARY exactly. Otherwise it takes the
  // first monitor, and an empty list gives nullopt.
  static std::optional<MonitorId> primary_monitor_of(const std::vector<MonitorEntry>& monitors) {
    for (const MonitorEntry& m : monitors) {
      if (m.flags == MONITORINFOF_PRIMARY) return m.id;
    }
    if (monitors.empty()) return std::nullopt;
    return monitors.front().id;
  }

  x11::X11Screen screen;
};

TEST_F(X11ScreenTest, MonitorsListTheScreensOneOutput) {
  auto monitors = screen.monitors();
  ASSERT_TRUE(monitors.ok());
  ASSERT_EQ(monitors->size(), 1u);
  // The display size is read over a separate connection and compared with the capture of the only
  // monitor.
  Display* display = XOpenDisplay(nullptr);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  XCloseDisplay(display);
  auto frame = screen.capture(monitors->front().id);
  ASSERT_TRUE(frame.ok()) << frame.error();
  EXPECT_EQ(frame->width, static_cast<std::uint32_t>(width));
  EXPECT_EQ(frame->height, static_cast<std::uint32_t>(height));
  EXPECT_EQ(frame->pixels.size(), std::size_t{frame->width} * frame->height * 4);
}

TEST_F(X11ScreenTest, CaptureReturnsThePaintedPixelsInPlace) {
  // From the checks below, the window covers x 1301 to 1600 and y 611 to 810. The child, at offset
  // 50,40 and 100 by 60 in size, covers 1351 to 1450 and 651 to 710.
  TestWindow window(1301, 611, 300, 200, 0x123456);
  window.add_child(50, 40, 100, 60, 0xAB00CD);
  const MonitorId id = primary();
  auto frame = screen.capture(id);
  ASSERT_TRUE(frame.ok()) << frame.error();

  // The colour 0x123456 reads back as red 0x12, green 0x34 and blue 0x56.
  EXPECT_EQ(pixel_at(*frame, 1301, 611), (Rgba{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(pixel_at(*frame, 1600, 810), (Rgba{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(pixel_at(*frame, 1351, 651), (Rgba{0xAB, 0x00, 0xCD, 255}));
  EXPECT_EQ(pixel_at(*frame, 1450, 710), (Rgba{0xAB, 0x00, 0xCD, 255}));
  EXPECT_EQ(pixel_at(*frame, 1451, 711), (Rgba{0x12, 0x34, 0x56, 255}));
  // These pixels lie one step outside the window's left edge and its bottom-right corner.
  EXPECT_NE(pixel_at(*frame, 1300, 611), (Rgba{0x12, 0x34, 0x56, 255}));
  EXPECT_NE(pixel_at(*frame, 1601, 811), (Rgba{0x12, 0x34, 0x56, 255}));
  // Byte 3 of every four is alpha, so this covers each pixel of the frame.
  for (std::size_t i = 3; i < frame->pixels.size(); i += 4) {
    ASSERT_EQ(frame->pixels[i], 255) << "alpha of pixel " << i / 4;
  }
}

// The shared segment is kept between captures: a later capture must still
// show the screen as it is then, not the earlier picture.
TEST_F(X11ScreenTest, RepeatedCapturesFollowTheScreen) {
  TestWindow window(1201, 101, 64, 64, 0xFF0000);
  const MonitorId id = primary();
  auto first = screen.capture(id);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(pixel_at(*first, 1232, 132), (Rgba{255, 0, 0, 255}));
  // The second capture must show the new colour at the same point.
  window.repaint(0x00FF01);
  auto second = screen.capture(id);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(pixel_at(*second, 1232, 132), (Rgba{0, 255, 1, 255}));
}

TEST_F(X11ScreenTest, UnknownMonitorIsNotFound) {
  auto frame = screen.capture(0xDEADBEEF);
  ASSERT_FALSE(frame.ok());
  // The error text is compared verbatim.
  EXPECT_EQ(frame.error(), "Monitor topilmadi");
}

// The scale is the window host's: the one the web views use.
TEST_F(X11ScreenTest, ScaleFactorIsTheHostsAndOneWithoutAHost) {
  const MonitorId id = primary();
  // With no scale source the factor is 1.0. Once a source is set, its value is narrowed to float,
  // and a failing source's error is passed through unchanged.
  EXPECT_EQ(screen.scale_factor(id).value(), 1.0f);
  screen.set_scale_source([]() -> Result<double> { return 1.5; });
  EXPECT_EQ(screen.scale_factor(id).value(), 1.5f);
  screen.set_scale_source([]() -> Result<double> { return error("the main loop has ended"); });
  EXPECT_EQ(screen.scale_factor(id).error(), "the main loop has ended");
}

}  // namespace
}  // namespace kavren

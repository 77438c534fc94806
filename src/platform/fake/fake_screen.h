// An in-memory screen: a list of monitors, each with a known frame and scale
// factor, and switchable failures.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace kavren::fake {

struct FakeScreen : Screen {
  // One 1920 x 1080 primary monitor of mid grey at scale 1.
  FakeScreen() {
    // Monitor id 1 carries the Windows primary flag, and the same id keys its frame.
    monitor_list.push_back({1, MONITORINFOF_PRIMARY});
    frames[1] = solid(1920, 1080, 128, 128, 128);
  }

  Result<std::vector<MonitorEntry>> monitors() const override {
    if (enumeration_error) return error(*enumeration_error);
    return monitor_list;
  }
  Result<RgbaFrame> capture(MonitorId monitor) const override {
    // A set capture_error fails every monitor before the id is looked up; an id with no frame
    // fails with the fixed message.
    if (capture_error) return error(capture_error_text(*capture_error));
    auto found = frames.find(monitor);
    if (found == frames.end())
      return error(capture_error_text(CaptureError::message("Get RGBA data failed")));
    return found->second;
  }
  Result<float> scale_factor(MonitorId monitor) const override {
    if (scale_error) return error(*scale_error);
    auto found = scales.find(monitor);
    // Monitors without an entry in scales answer 1.0, so only non-default scales need setting.
    return found == scales.end() ? 1.0f : found->second;
  }

  static RgbaFrame solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                         std::uint8_t b) {
    // Four bytes per pixel in R, G, B, A order; the width is widened to size_t first so the
    // product is computed in size_t, and a 2 x 1 frame has 8 bytes.
    RgbaFrame frame{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
      frame.pixels[i] = r;
      frame.pixels[i + 1] = g;
      frame.pixels[i + 2] = b;
      // Alpha is always 255, so every pixel is fully opaque.
      frame.pixels[i + 3] = 255;
    }
    return frame;
  }

  std::vector<MonitorEntry> monitor_list;
  std::map<MonitorId, RgbaFrame> frames;
  std::map<MonitorId, float> scales;
  std::optional<std::string> enumeration_error;
  std::optional<CaptureError> capture_error;
  std::optional<std::string> scale_error;
};

}  // namespace kavren::fake

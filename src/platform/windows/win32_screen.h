// Monitors, GDI capture of a monitor and its scale factor.
#pragma once

#include <optional>

#include "platform/windows/win32_api.h"

namespace kavren::win32 {

// The Windows build number from the registry (CurrentBuildNumber); none when
// it cannot be read or is no plain decimal number. Any thread.
std::optional<std::uint32_t> windows_build_number();

class WindowRegions;

class Win32Screen final : public Screen {
 public:
  // With `hidden_from_capture`, its windows kept out of captures are hidden
  // for every capture; it outlives the screen.
  explicit Win32Screen(WindowRegions* hidden_from_capture = nullptr)
      : hidden_from_capture_(hidden_from_capture) {}

  // EnumDisplayMonitors; a monitor whose information cannot be read has no
  // flags. Any thread.
  Result<std::vector<MonitorEntry>> monitors() const override;
  // The monitor's current display mode copied from the desktop with BitBlt.
  // Any thread.
  Result<RgbaFrame> capture(MonitorId monitor) const override;
  // Shcore's effective DPI / 96 in a DPI-aware process, else the device's
  // DESKTOPHORZRES / HORZRES. Any thread.
  Result<float> scale_factor(MonitorId monitor) const override;

 private:
  WindowRegions* hidden_from_capture_;
};

}  // namespace kavren::win32

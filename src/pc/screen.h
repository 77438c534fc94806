// The screen facility: monitors, capture of a monitor, its scale factor; and
// the pure rules around it (which monitor is primary, the error texts, the
// BGRA to RGBA swap).
//
// Units: sizes are physical pixels of the monitor's current display mode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "pc/image.h"

namespace kavren {

// One captured picture: 8-bit R, G, B, A per pixel, left to right, rows top
// to bottom, no padding; always sRGB (BT.709 primaries).
struct RgbaFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  ImageView view() const { return {pixels.data(), width, height, 4}; }
};

// A backend's capture failure before it becomes text.
struct CaptureError {
  enum class Kind { message, windows };
  Kind kind = Kind::message;
  // message: the text itself. windows: the system's message for the code as
  // FormatMessageW gives it, empty when the system has none.
  std::string text;
  std::uint32_t code = 0;  // windows: the HRESULT

  static CaptureError message(std::string text) { return {Kind::message, std::move(text), 0}; }
  static CaptureError windows(std::uint32_t hresult, std::string system_message) {
    return {Kind::windows, std::move(system_message), hresult};
  }
};

// message: the text. windows: the system message without trailing tabs, line
// breaks and blanks, " (0x", eight upper-case hex digits, ")"; the 0x form
// alone when there is no message.
std::string capture_error_text(const CaptureError& error);

// HRESULT_FROM_WIN32: 0 and negative values as they are, else the low 16
// bits with 0x80070000.
std::uint32_t hresult_from_win32(std::uint32_t code);

// The platform's handle of a monitor.
using MonitorId = std::uint64_t;

struct MonitorEntry {
  MonitorId id = 0;
  // The monitor's flags (1: primary); none when they could not be read.
  std::optional<std::uint32_t> flags;
};

inline constexpr std::uint32_t MONITORINFOF_PRIMARY = 1;
inline constexpr std::string_view NO_MONITOR = "Monitor topilmadi";
// Every capture's answer on a Wayland session: Xwayland's root window holds
// none of the Wayland windows the user sees, so its picture would be black.
inline constexpr std::string_view NO_CAPTURE_ON_WAYLAND =
    "Wayland seansida ekran suratini olib bo'lmaydi";

// The first monitor whose flags are exactly 1, else the first of the list;
// "Monitor topilmadi" for an empty list.
Result<MonitorId> primary_monitor(std::span<const MonitorEntry> monitors);

struct Screen {
  virtual ~Screen() = default;
  // Every monitor in the order the system reports them. An error is the
  // enumeration's text. Any thread.
  virtual Result<std::vector<MonitorEntry>> monitors() const = 0;
  // The monitor's current display mode, full size in physical pixels. The
  // error is capture_error_text of the backend's CaptureError. Any thread.
  virtual Result<RgbaFrame> capture(MonitorId monitor) const = 0;
  // Physical pixels per logical pixel (1.0 at 96 DPI); may be NaN when the
  // fallback ratio reads 0 / 0. The error is a capture error's text. Any thread.
  virtual Result<float> scale_factor(MonitorId monitor) const = 0;
};

// primary_monitor over the screen's enumeration, whose error passes on.
Result<MonitorId> primary_monitor(const Screen& screen);

inline constexpr std::uint32_t ALPHA_FIX_BUILD = 9200;

// Windows build number: an optional "+", decimal digits only, at least one,
// fitting 32 bits. The text is taken up to its first NUL; invalid UTF-16
// gives none.
std::optional<std::uint32_t> parse_build_number(std::u16string_view registry_text);

// Alpha values stay as captured only from build 9200 on.
bool alpha_stays(std::optional<std::uint32_t> build);

// Swaps B and R of every 4-byte pixel in place; unless alpha stays, alpha 0
// becomes 255 (other values are kept).
void bgra_to_rgba(std::span<std::uint8_t> pixels, bool keep_alpha);

}  // namespace kavren

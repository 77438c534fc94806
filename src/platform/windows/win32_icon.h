// The default window icon: icon group 32512 of the executable as RGBA pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "platform/windows/win32_handle.h"
#include "shell/context.h"

namespace kavren::win32 {

struct WindowIcon {
  std::vector<std::uint8_t> rgba;  // width x height x 4, rows top to bottom, straight alpha
  std::uint32_t width = 0;         // the size asked of the system, in pixels
  std::uint32_t height = 0;
};

// Icon group 32512 of the running executable at the system's large-icon size
// (SM_CXICON x SM_CYICON, 32 for a value of 0 or less); nothing on any
// failure. Start-up thread.
std::optional<WindowIcon> load_default_window_icon();

// The same as the built-in context carries it: one picture, or none.
std::vector<WindowIconImage> default_window_icon_images();

// An icon made from the image, for a window's title bar and task bar; none
// when the system refuses. Any thread.
Icon make_icon(const WindowIcon& image);

// The same from a given module and size; the error says why.
Result<WindowIcon> load_window_icon(HMODULE module, int width, int height);

// The icon's colour image as RGBA at the given size; an icon without any
// alpha takes its transparency from the mask. The icon stays the caller's.
Result<WindowIcon> icon_image(HICON icon, int width, int height);

// The bitmap as 32-bit pixels B, G, R, fourth byte, rows top to bottom:
// exactly width x height x 4 bytes.
Result<std::vector<std::uint8_t>> read_bitmap_bits(HBITMAP bitmap, int width, int height);

}  // namespace kavren::win32

// Windows cut to what their pages draw. A transparent window on a screen
// without a compositing manager shows its transparent pixels black, so there
// it shows only the parts its page names; with a compositor it keeps its
// whole, transparent self.
//
// The page names its parts through the script message handler
// "kavren_drawn": a JSON array of at most 16 boxes {x, y, width, height,
// radius, band} in CSS pixels from the window's top-left corner; "radius"
// rounds the corners, "band" keeps only a strip that wide inside the box's
// edge (both optional, 0 when missing).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/x11_window_shapes.h"

namespace kavren::gtk {

struct DrawnPart {
  double x = 0, y = 0, width = 0, height = 0;
  double radius = 0;
  double band = 0;
};

inline constexpr std::size_t MAX_DRAWN_PARTS = 16;

// The page's message; none when it is not such an array of finite numbers.
std::optional<std::vector<DrawnPart>> read_drawn_parts(std::string_view json);

// The union of the parts in physical pixels (`scale` per CSS pixel: GDK's
// scale times the zoom WebKitGTK gives pages for the screen's resolution),
// as rectangles: a pixel belongs to it when its centre lies inside a part.
std::vector<x11::ShapeRect> drawn_shape(const std::vector<DrawnPart>& parts, double scale);

struct WindowRecord;

// Makes a transparent window follow its page's parts while the screen has no
// compositor; it shows nothing there until the page has named them. Main
// thread, before the window's first page loads.
void cut_to_drawn_parts(WindowRecord& record);

}  // namespace kavren::gtk

// Windows cut to what their pages draw. A transparent window on a screen
// without a compositing manager shows its transparent pixels black, so there
// it shows only the parts its page names; with a compositor it keeps its
// whole, transparent self.
//
// The page names its parts (main/drawn_parts.h) through the script message
// handler "kavren_drawn".
#pragma once

#include <vector>

#include "main/drawn_parts.h"
#include "platform/linux/x11_window_shapes.h"

namespace kavren::gtk {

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

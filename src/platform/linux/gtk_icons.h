// The default window icon on GTK: the icon set embedded in the program.
#pragma once

#include <vector>

#include "shell/context.h"

namespace kavren::gtk {

// The embedded pictures of 16, 24, 32, 48, 64 and 256 pixels, decoded; a
// picture that does not decode is left out. Any thread, before or after
// gtk_init.
std::vector<WindowIconImage> load_window_icons();

// Makes the pictures GTK's default icon list, which every window without an
// icon of its own shows (the window manager reads it as _NET_WM_ICON). An
// empty list changes nothing. Main thread.
void set_default_window_icons(const std::vector<WindowIconImage>& icons);

}  // namespace kavren::gtk

/*
 * Finds the primary monitor and its geometry, combining GDK's monitors with the X11 primary
 * rectangle when the display is X11. It also derives the web views' scale from the screen
 * resolution and the monitor's integer scale factor. primary_gdk_monitor maps X11's physical
 * rectangle into GDK's logical coordinates, and primary_work_area clips the work area to that
 * rectangle. primary_monitor_area reports the result in physical pixels.
 */
#include "platform/linux/gtk_monitor.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/linux/x11_monitors.h"

namespace kavren::gtk {

double page_zoom() {
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  // Resolution relative to 96 dpi: 144 dpi gives 1.5, and a value that is not positive gives 1.
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

double web_view_scale(GdkMonitor* monitor) {
  const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  // A scale factor of 2 at 120 dpi gives 2 × 1.25 = 2.5; without a monitor, the factor is 1.
  return scale * page_zoom();
}

namespace {

// The X11 rule's rectangle, physical pixels of the root window.
std::optional<x11::MonitorRect> primary_x11_rect(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  return x11::primary_rect(gdk_x11_display_get_xdisplay(display));
}

}  // namespace

GdkMonitor* primary_gdk_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || gdk_display_get_n_monitors(display) == 0) return nullptr;
  const std::optional<x11::MonitorRect> rect = primary_x11_rect(display);
  // Without an X11 rectangle, the monitor at the logical origin stands for the primary.
  if (!rect) return gdk_display_get_monitor_at_point(display, 0, 0);
  GdkMonitor* first = gdk_display_get_monitor(display, 0);
  const int scale = gdk_monitor_get_scale_factor(first);
  // The X11 rectangle is in physical pixels, and dividing by the first monitor's factor gives
  // GDK's logical point; x 3840 at factor 2 becomes 1920.
  return gdk_display_get_monitor_at_point(display, rect->x / scale, rect->y / scale);
}

std::optional<GdkRectangle> primary_work_area() {
  GdkMonitor* monitor = primary_gdk_monitor();
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // GDK knows only monitors with outputs; a primary monitor defined without
  // one is a part of such a monitor.
  if (const auto rect = primary_x11_rect(gdk_display_get_default())) {
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const GdkRectangle primary{rect->x / scale, rect->y / scale,
                               static_cast<int>(rect->width) / scale,
                               static_cast<int>(rect->height) / scale};
    GdkRectangle both;
    // If the two do not overlap, the whole work area is kept.
    if (gdk_rectangle_intersect(&area, &primary, &both)) area = both;
  }
  return area;
}

std::optional<MonitorArea> primary_monitor_area() {
  GdkMonitor* monitor = primary_gdk_monitor();
  if (!monitor) return std::nullopt;
  const double scale = web_view_scale(monitor);
  if (const auto rect = primary_x11_rect(gdk_display_get_default())) {
    // X11's rectangle is already in physical pixels, so it is used as it is.
    return MonitorArea{rect->x, rect->y, static_cast<std::int32_t>(rect->width),
                       static_cast<std::int32_t>(rect->height), scale};
  }
  const int factor = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  // GDK geometry is logical, so it is multiplied by the integer factor; 1920x1080 at factor 2
  // gives 3840x2160.
  return MonitorArea{r.x * factor, r.y * factor, r.width * factor, r.height * factor, scale};
}

}  // namespace kavren::gtk

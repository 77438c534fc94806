// The primary monitor and the scale of the web views, one answer for window
// placement, captions and screenshots.
//
// Units: a web view on X shows one CSS pixel as GDK's scale (physical pixels
// per GDK pixel) times the zoom WebKitGTK applies for the screen's resolution
// (Xft.dpi / 96) physical pixels; X has one of each for all monitors.
#pragma once

#include <optional>

#include "main/host.h"

typedef struct _GdkMonitor GdkMonitor;
typedef struct _cairo_rectangle_int cairo_rectangle_int_t;
typedef cairo_rectangle_int_t GdkRectangle;

namespace kavren::gtk {

// The zoom WebKitGTK gives pages for the screen's resolution: GDK pixels per
// CSS pixel. Main thread.
double page_zoom();

// Physical pixels per CSS pixel on the monitor. Main thread.
double web_view_scale(GdkMonitor* monitor);

// The primary monitor by the X11 rule (RandR's primary, else the one holding
// (0, 0), else the first) as GDK knows it; null without monitors. Main thread.
GdkMonitor* primary_gdk_monitor();

// The part of the desktop's work area on that monitor, GDK pixels; none
// without monitors. Main thread.
std::optional<GdkRectangle> primary_work_area();

// That monitor's whole rectangle in physical pixels and its web-view scale;
// none without monitors. Main thread.
std::optional<MonitorArea> primary_monitor_area();

}  // namespace kavren::gtk

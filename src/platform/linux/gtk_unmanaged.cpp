#include "platform/linux/gtk_unmanaged.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "platform/linux/gtk_app_impl.h"

namespace kavren::gtk {
namespace {

// The record's X display and top-level X window.
struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<XWindowOf> x_window_of(WindowRecord& record) {
  GdkWindow* gdk_window = record.window ? gtk_widget_get_window(record.window) : nullptr;
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return std::nullopt;
  return XWindowOf{GDK_WINDOW_XDISPLAY(gdk_window), gdk_x11_window_get_xid(gdk_window)};
}

// Whether the focus is on the window or inside it (GDK keeps a focus child).
bool holds_focus(const XWindowOf& f) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(f.display, &focus, &revert);
  for (Window w = focus; w != 0 && w != PointerRoot;) {
    if (w == f.window) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(f.display, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    w = parent;
  }
  return false;
}

void set_focus(Display* display, Window window, Time time) {
  GdkDisplay* gdk_display = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdk_display);
  XSetInputFocus(display, window, RevertToParent, time);
  if (gdk_x11_display_error_trap_pop(gdk_display) != 0)
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, time);  // that window is gone
}

// The window manager gives the focus only to the windows it manages, so the
// window takes it itself, at the time of the click that asked for it.
gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  const auto f = x_window_of(*record);
  if (event->type != GDK_BUTTON_PRESS || !f) return FALSE;
  if (!holds_focus(*f)) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(f->display, &focus, &revert);
    record->focus_before = focus;
    set_focus(f->display, f->window, event->time);
  }
  return FALSE;  // the page gets the click as well
}

// Back to the window that had the keys before the click, if the window still
// holds them.
void give_back(WindowRecord& record, Time time) {
  const auto f = x_window_of(record);
  if (!f || record.focus_before == 0 || !holds_focus(*f)) return;
  set_focus(f->display, static_cast<Window>(record.focus_before), time);
  record.focus_before = 0;
}

// Whether the pointer, where the crossing found it, is over what the window
// shows outside captures: its rectangle, cut to its shape where it has one.
bool pointer_over(const WindowRecord& record, const GdkEventCrossing& event) {
  GdkWindow* gdk_window = gtk_widget_get_window(record.window);
  int left = 0, top = 0;
  gdk_window_get_origin(gdk_window, &left, &top);
  const int scale = gdk_window_get_scale_factor(gdk_window);
  const double x = (event.x_root - left) * scale, y = (event.y_root - top) * scale;
  if (x < 0 || y < 0 || x >= gdk_window_get_width(gdk_window) * scale ||
      y >= gdk_window_get_height(gdk_window) * scale) {
    return false;
  }
  if (!record.shape) return true;
  return std::any_of(record.shape->begin(), record.shape->end(), [&](const x11::ShapeRect& r) {
    return x >= r.x && y >= r.y && x < r.x + static_cast<double>(r.width) &&
           y < r.y + static_cast<double>(r.height);
  });
}

// Several window managers never see the focus leave the window they gave it
// to, and would not give it back on a click there; so it goes back when the
// pointer leaves. A capture that hides the window under the pointer makes a
// leave too, with the pointer still over where the window shows: that one
// keeps the focus, and the window is back under the pointer when the capture
// ends.
gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_INFERIOR &&
      !pointer_over(*record, *event)) {
    give_back(*record, event->time);
  }
  return FALSE;
}

}  // namespace

bool kept_unmanaged(bool decorations, bool always_on_top) { return !decorations && always_on_top; }

void give_back_focus(WindowRecord& record) {
  if (record.unmanaged) give_back(record, CurrentTime);
}

void keep_unmanaged(WindowRecord& record) {
  gtk_widget_realize(record.window);
  GdkWindow* gdk_window = gtk_widget_get_window(record.window);
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return;
  gdk_window_set_override_redirect(gdk_window, TRUE);
  record.unmanaged = true;
  gtk_widget_add_events(GTK_WIDGET(record.view), GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(record.view, "button-press-event", G_CALLBACK(on_press), &record);
  g_signal_connect(record.view, "leave-notify-event", G_CALLBACK(on_leave), &record);
}

}  // namespace kavren::gtk

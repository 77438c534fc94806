#include "platform/linux/gtk_unmanaged.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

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

// Several window managers never see the focus leave the window they gave it
// to, and would not give it back on a click there; so it goes back when the
// pointer leaves.
gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  const auto f = x_window_of(*record);
  if (event->mode != GDK_CROSSING_NORMAL || event->detail == GDK_NOTIFY_INFERIOR || !f ||
      record->focus_before == 0 || !holds_focus(*f)) {
    return FALSE;
  }
  set_focus(f->display, static_cast<Window>(record->focus_before), event->time);
  record->focus_before = 0;
  return FALSE;
}

}  // namespace

bool kept_unmanaged(bool decorations, bool always_on_top) { return !decorations && always_on_top; }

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

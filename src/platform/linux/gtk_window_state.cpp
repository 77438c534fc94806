#include "platform/linux/gtk_window_state.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "platform/linux/gtk_app_impl.h"

namespace kavren::gtk {
namespace {

// WebKit holds the timers of a page it counts as hidden (a minimised or
// withdrawn window) to about one a second. The page of a window minimised
// here goes on working, the service's assistant above all, so its timers
// keep their pace until it is back. Nothing where the feature is unknown.
void hold_hidden_timers(WindowRecord& record, bool hold) {
  if (!record.view) return;
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling") != 0)
      continue;
    WebKitSettings* settings = webkit_web_view_get_settings(record.view);
    if (webkit_settings_get_feature_enabled(settings, feature) != hold)
      webkit_settings_set_feature_enabled(settings, feature, hold);
  }
  webkit_feature_list_unref(features);
}

// The time stamp of a property change made now: the server's clock, which
// every window manager compares user time stamps with.
guint32 server_time(GtkWidget* window) {
  gtk_widget_realize(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(gdk_window);
}

gboolean check_iconified(gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  record->iconify_check.ended();
  GdkWindow* gdk_window = gtk_widget_get_window(record->window);
  const bool iconified =
      gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (!iconified && gtk_widget_get_visible(record->window)) {
    record->withdrawn_for_minimise = true;
    gtk_widget_hide(record->window);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void minimise_window(WindowRecord& record) {
  if (record.withdrawn_for_minimise && !gtk_widget_get_visible(record.window))
    return;                               // out of sight already
  record.withdrawn_for_minimise = false;  // shown again by other means
  hold_hidden_timers(record, false);
  gtk_window_iconify(GTK_WINDOW(record.window));
  if (gtk_widget_get_mapped(record.window) && !record.iconify_check.active())
    record.iconify_check.set(g_timeout_add(ICONIFY_WAIT_MS, check_iconified, &record));
}

void unminimise_window(WindowRecord& record) {
  record.iconify_check.remove();
  hold_hidden_timers(record, true);
  gtk_window_deiconify(GTK_WINDOW(record.window));
  if (record.withdrawn_for_minimise) {
    record.withdrawn_for_minimise = false;
    // Mapped with the time stamp, so that the manager focuses it as well.
    gtk_window_present_with_time(GTK_WINDOW(record.window), server_time(record.window));
  }
}

void activate_window(WindowRecord& record) {
  gtk_window_present_with_time(GTK_WINDOW(record.window), server_time(record.window));
  gtk_widget_grab_focus(GTK_WIDGET(record.view));
}

}  // namespace kavren::gtk

#include "platform/linux/gtk_web_views.h"

#include <webkit2/webkit2.h>

#include "platform/linux/gtk_app_impl.h"

namespace kavren::gtk {
namespace {

WebKitHardwareAccelerationPolicy policy(bool composited) {
  return composited ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace

WebKitWebView* new_built_in_web_view(WindowRecord& record, WebKitUserContentManager* content,
                                     bool transparent) {
  App::Impl& app = *record.app;
  // Without a GPU, composited layers are drawn by a software renderer over
  // the whole screen on every frame; painted directly, a frame redraws only
  // what changed. But painted directly, each frame is blended over the last
  // where the backdrop is transparent, and a translucent glow never dims
  // again: only a window that a compositor shows transparent is composited,
  // one without keeps an opaque backdrop (`gtk_shape.cpp`).
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(
      settings, policy(transparent && gdk_screen_is_composited(gdk_screen_get_default())));
  // A web process of its own: Mesa's software renderer crashes now and then
  // with two such pages composited in one process.
  GObject* view =
      G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(), "settings",
                            settings, "user-content-manager", content, nullptr));
  g_object_unref(settings);
  return view ? WEBKIT_WEB_VIEW(view) : nullptr;
}

void set_composited_painting(WindowRecord& record, bool composited) {
  if (!record.built_in_only || !record.view) return;
  WebKitSettings* settings = webkit_web_view_get_settings(record.view);
  if (webkit_settings_get_hardware_acceleration_policy(settings) == policy(composited)) return;
  webkit_settings_set_hardware_acceleration_policy(settings, policy(composited));
}

}  // namespace kavren::gtk

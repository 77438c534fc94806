#include "platform/linux/gtk_web_views.h"

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/linux/gtk_app_impl.h"

namespace kavren::gtk {
namespace {

// Lets a page lower the frame rate of its own animations
// (`Animation.frameRate`), as the agent pages do for their slow breathing.
constexpr std::string_view FRAME_RATE_FEATURE = "WebAnimationsCustomFrameRate";

void enable_feature(WebKitSettings* settings, std::string_view identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
  webkit_feature_list_unref(features);
}

WebKitWebView* sibling(const App::Impl& app) {
  for (const auto& [label, record] : app.windows) {
    if (record->built_in_only && record->view) return record->view;
  }
  return nullptr;
}

}  // namespace

WebKitWebView* new_built_in_web_view(WindowRecord& record, WebKitUserContentManager* content) {
  App::Impl& app = *record.app;
  // Without a GPU, composited layers are drawn by a software renderer over
  // the whole screen on every frame; painted directly, a frame redraws only
  // what changed. Composited, a transparent window at device scale 2 also
  // shows nothing under a compositing manager.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  enable_feature(settings, FRAME_RATE_FEATURE);
  WebKitWebView* related = sibling(app);
  GObject* view =
      related
          ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                  settings, "user-content-manager", content, nullptr))
          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
                                  "settings", settings, "user-content-manager", content, nullptr));
  g_object_unref(settings);
  return view ? WEBKIT_WEB_VIEW(view) : nullptr;
}

}  // namespace kavren::gtk

#include "platform/linux/gtk_shape.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/linux/gtk_app_impl.h"
#include "platform/linux/gtk_monitor.h"
#include "platform/linux/gtk_web_views.h"

namespace kavren::gtk {
namespace {

constexpr const char* DRAWN_HANDLER = "kavren_drawn";

void rounded_box(cairo_t* cairo, double x, double y, double width, double height, double radius) {
  using std::numbers::pi;
  const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
  cairo_new_sub_path(cairo);
  cairo_arc(cairo, x + width - r, y + r, r, -pi / 2, 0);
  cairo_arc(cairo, x + width - r, y + height - r, r, 0, pi / 2);
  cairo_arc(cairo, x + r, y + height - r, r, pi / 2, pi);
  cairo_arc(cairo, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cairo);
}

bool composited(GtkWidget* window) {
  return gdk_screen_is_composited(gtk_widget_get_screen(window));
}

// Tells the page whether its window is cut, as the class "cut" of its root
// element, so that it need not paint what cannot show.
void tell_page(WindowRecord& record, bool cut) {
  if (!record.view) return;
  const std::string script = std::string("document.documentElement.classList.toggle(\"cut\", ") +
                             (cut ? "true" : "false") + ")";
  webkit_web_view_evaluate_javascript(record.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// Without a compositor the X server shows a window's colours as they are and
// drops their alpha: what shows is the page over black. An opaque black
// backdrop gives that picture whole on every paint, where a transparent one
// lets each paint blend over the one before; so does a transparent one that
// is painted directly, and the page is composited while a compositor shows
// it transparent.
void set_backdrop(WindowRecord& record, bool cut) {
  if (!record.view) return;
  const GdkRGBA colour{0, 0, 0, cut ? 1.0 : 0.0};
  webkit_web_view_set_background_color(record.view, &colour);
  set_composited_painting(record, !cut);
}

// Shapes the window as the screen asks now: whole with a compositor, else
// cut to the parts its page named last (nothing before it named any).
void apply(WindowRecord& record) {
  x11::WindowShapes* shapes = record.app->options.window_shapes;
  GdkWindow* gdk_window = record.window ? gtk_widget_get_window(record.window) : nullptr;
  if (!shapes || !gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return;
  const std::uint64_t xid = gdk_x11_window_get_xid(gdk_window);
  if (composited(record.window)) {
    shapes->set_shape(xid, std::nullopt);
    set_backdrop(record, false);
    tell_page(record, false);
    return;
  }
  // The page's CSS pixels are zoomed for the screen's resolution, besides.
  const double scale = gtk_widget_get_scale_factor(record.window) * page_zoom();
  set_backdrop(record, true);
  shapes->set_shape(xid, drawn_shape(record.drawn_parts, scale));
  tell_page(record, true);
}

void on_drawn(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  gchar* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
  auto parts = read_drawn_parts(json ? json : "");
  g_free(json);
  if (!parts) return;
  record->drawn_parts = std::move(*parts);
  apply(*record);
}

void on_composited_changed(GdkScreen*, gpointer data) {
  auto* app = static_cast<App::Impl*>(data);
  for (auto& [label, record] : app->windows) {
    if (record->cut_to_drawn) apply(*record);
  }
}

}  // namespace

CompositedWatch::~CompositedWatch() {
  GdkScreen* screen = gdk_screen_get_default();
  if (handler != 0 && screen) g_signal_handler_disconnect(screen, handler);
}

std::vector<x11::ShapeRect> drawn_shape(const std::vector<DrawnPart>& parts, double scale) {
  double right = 0, bottom = 0;
  for (const DrawnPart& p : parts) {
    right = std::max(right, p.x + p.width);
    bottom = std::max(bottom, p.y + p.height);
  }
  const int width = static_cast<int>(std::ceil(right * scale));
  const int height = static_cast<int>(std::ceil(bottom * scale));
  std::vector<x11::ShapeRect> rects;
  if (width <= 0 || height <= 0) return rects;

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  cairo_t* cairo = cairo_create(mask);
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_scale(cairo, scale, scale);
  for (const DrawnPart& p : parts) {
    if (p.width <= 0 || p.height <= 0) continue;
    cairo_new_path(cairo);
    rounded_box(cairo, p.x, p.y, p.width, p.height, p.radius);
    if (p.band > 0 && 2 * p.band < std::min(p.width, p.height)) {
      rounded_box(cairo, p.x + p.band, p.y + p.band, p.width - 2 * p.band, p.height - 2 * p.band,
                  p.radius - p.band);
    }
    cairo_fill(cairo);
  }
  cairo_destroy(cairo);
  cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
  cairo_surface_destroy(mask);
  const int count = cairo_region_num_rectangles(region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    rects.push_back(x11::ShapeRect{r.x, r.y, static_cast<std::uint32_t>(r.width),
                                   static_cast<std::uint32_t>(r.height)});
  }
  cairo_region_destroy(region);
  return rects;
}

void cut_to_drawn_parts(WindowRecord& record) {
  App::Impl& app = *record.app;
  if (!app.options.window_shapes) return;
  record.cut_to_drawn = true;
  g_signal_connect(record.content.get(), "script-message-received::kavren_drawn",
                   G_CALLBACK(on_drawn), &record);
  webkit_user_content_manager_register_script_message_handler(record.content.get(), DRAWN_HANDLER);
  if (app.composited_watch.handler == 0) {
    app.composited_watch.handler = g_signal_connect(gdk_screen_get_default(), "composited-changed",
                                                    G_CALLBACK(on_composited_changed), &app);
  }
  gtk_widget_realize(record.window);
  apply(record);
}

}  // namespace kavren::gtk

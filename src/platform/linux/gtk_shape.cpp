#include "platform/linux/gtk_shape.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

std::optional<std::uint64_t> x_window(WindowRecord& record) {
  GdkWindow* gdk_window = record.window ? gtk_widget_get_window(record.window) : nullptr;
  if (!record.app->options.window_shapes || !gdk_window || !GDK_IS_X11_WINDOW(gdk_window))
    return std::nullopt;
  return gdk_x11_window_get_xid(gdk_window);
}

// What the window shows without a compositor: the parts its page named.
std::vector<x11::ShapeRect> cut_shape(WindowRecord& record) {
  // The page's CSS pixels are zoomed for the screen's resolution, besides.
  const double scale = gtk_widget_get_scale_factor(record.window) * page_zoom();
  return drawn_shape(record.drawn_parts, scale);
}

// Whole, and cut again the moment the compositor goes.
void show_whole(WindowRecord& record) {
  const auto xid = x_window(record);
  if (!xid) return;
  record.shape.reset();
  record.app->options.window_shapes->set_shape(*xid, std::nullopt, cut_shape(record));
}

// A wait for the page to have drawn itself composited since the change it
// was started for.
struct DrawnComposited {
  App::Impl* app = nullptr;
  std::string label;
  unsigned change = 0;
};

bool still_waiting(const DrawnComposited& wait, WindowRecord*& record) {
  record = wait.app->find(wait.label);
  return record && record->window && record->shape_change == wait.change &&
         composited(record->window);
}

gboolean on_painted(GdkFrameClock* clock, gpointer data) {
  auto* wait = static_cast<DrawnComposited*>(data);
  g_signal_handlers_disconnect_matched(clock, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
  if (WindowRecord* record = nullptr; still_waiting(*wait, record)) {
    // What GTK drew reaches the server before the shape, sent on another
    // connection, does.
    gdk_display_sync(gtk_widget_get_display(record->window));
    show_whole(*record);
  }
  return FALSE;
}

// The page's second frame since the switch has been handed to GTK: the
// window is shown whole once GTK has drawn it, at its next paint.
void on_drawn_composited(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<DrawnComposited> wait(static_cast<DrawnComposited*>(data));
  // A page that cannot answer (not loaded, gone) is shown whole all the same.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                              result, nullptr)) {
    g_object_unref(value);
  }
  WindowRecord* record = nullptr;
  if (!still_waiting(*wait, record)) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(record->window);
  if (!clock) return show_whole(*record);
  g_signal_connect_data(
      clock, "after-paint", G_CALLBACK(on_painted), wait.release(),
      [](gpointer data, GClosure*) { delete static_cast<DrawnComposited*>(data); },
      GConnectFlags{});
  gtk_widget_queue_draw(GTK_WIDGET(record->view));
}

// Shapes the window as the screen asks now: whole with a compositor, else
// cut to the parts its page named last (nothing before it named any). A cut
// window that a compositor comes to keeps its cut until it shows its page
// composited: until then the web view draws black, and a software renderer
// takes up to seconds to its first composited frame. The page's second frame
// since the switch comes after that one.
void apply(WindowRecord& record) {
  const auto xid = x_window(record);
  if (!xid) return;
  const unsigned change = ++record.shape_change;
  if (composited(record.window)) {
    set_backdrop(record, false);
    tell_page(record, false);
    if (!record.shape || !record.view) return show_whole(record);
    static constexpr char TWO_FRAMES[] =
        "await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));";
    webkit_web_view_call_async_javascript_function(
        record.view, TWO_FRAMES, -1, nullptr, nullptr, nullptr, nullptr, on_drawn_composited,
        new DrawnComposited{record.app, record.label, change});
    return;
  }
  record.shape = cut_shape(record);
  record.app->options.window_shapes->set_shape(*xid, record.shape);
  set_backdrop(record, true);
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

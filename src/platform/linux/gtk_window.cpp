// Windows with web views: building them and the operations on them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/linux/gtk_app.h"
#include "platform/linux/gtk_app_impl.h"
#include "platform/linux/gtk_monitor.h"
#include "platform/linux/gtk_navigation.h"
#include "platform/linux/gtk_unmanaged.h"
#include "platform/linux/gtk_web_views.h"
#include "platform/linux/gtk_window_state.h"
#include "shell/origins.h"

namespace kavren::gtk {
namespace {

// What the window manager's frame adds to the window's width and height; none
// while the frame is not known. A frame that is being set up can report
// extents smaller than the window itself, which are no frame at all.
GdkRectangle frame_borders(GdkWindow* gdk_window) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  const int width = frame.width - gdk_window_get_width(gdk_window);
  const int height = frame.height - gdk_window_get_height(gdk_window);
  if (width < 0 || height < 0) return GdkRectangle{0, 0, 0, 0};
  return GdkRectangle{0, 0, width, height};
}

// Places the window's outer rectangle in the middle of the primary monitor's
// work area (logical pixels, halves truncated toward zero).
void centre(WindowRecord& record) {
  const std::optional<GdkRectangle> work = primary_work_area();
  if (!work) return;
  const GdkRectangle& area = *work;
  int outer_width = record.inner.width;
  int outer_height = record.inner.height;
  GdkWindow* gdk_window = gtk_widget_get_window(record.window);
  if (gdk_window && gtk_widget_get_mapped(record.window)) {
    const GdkRectangle borders = frame_borders(gdk_window);
    outer_width += borders.width;
    outer_height += borders.height;
  }
  gtk_window_move(GTK_WINDOW(record.window), area.x + (area.width - outer_width) / 2,
                  area.y + (area.height - outer_height) / 2);
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  if (record->centre_pending && gtk_widget_get_mapped(record->window)) {
    const GdkRectangle borders = frame_borders(gtk_widget_get_window(record->window));
    // Once the window manager has framed the window, centre it with its frame.
    if (borders.width > 0 || borders.height > 0 ||
        !gtk_window_get_decorated(GTK_WINDOW(record->window))) {
      record->centre_pending = false;
      centre(*record);
    }
  }
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  record->window = nullptr;
  record->view = nullptr;
  record->app->window_destroyed(record);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No page opens a second window.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Navigations are judged in on_resource and on_load_failed: see there. A
  // redirect is noted, for a load that the navigation filter then stops.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (webkit_navigation_action_is_redirect(action)) {
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      static_cast<WindowRecord*>(data)->redirect_target = uri ? uri : "";
    }
  }
  return FALSE;
}

// Applies the window's rule to one target of the top-level document; a
// refused load is cancelled before it commits, so the page stays where it is.
void judge_top_level(WindowRecord& record, WebKitWebView* view, const char* uri) {
  if (!record.on_navigation || !uri) return;
  const auto target = parse_url(uri);
  // An address that does not parse is let through, as the web view reports
  // only absolute ones.
  if (!target || record.on_navigation(*target)) return;
  record.refused_uri = uri;
  webkit_web_view_stop_loading(view);
}

void on_main_request(WebKitWebResource*, WebKitURIRequest* request, SoupMessage* redirected,
                     gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  // A redirect of the top-level document is a navigation of its own.
  if (redirected && record->view)
    judge_top_level(*record, record->view, webkit_uri_request_get_uri(request));
}

// Navigation decisions come for sub-frames too, and WebKitGTK does not say
// which frame they are for; the main resource of the view is the top-level
// document's, so the rule is applied when that resource starts loading.
void on_resource(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                 gpointer data) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  auto* record = static_cast<WindowRecord*>(data);
  g_signal_connect(resource, "sent-request", G_CALLBACK(on_main_request), record);
  judge_top_level(*record, view, webkit_uri_request_get_uri(request));
}

// Fire and forget: nothing waits for the result, and a failure is dropped.
void evaluate(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      record->provisional = true;
      record->redirect_target.clear();
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
    case WEBKIT_LOAD_COMMITTED: {
      record->provisional = false;
      const char* uri = webkit_web_view_get_uri(view);
      const std::string address = uri ? uri : "";
      if (!record->refused_uri.empty() && address == record->refused_uri) {
        // The cancel lost the race with a fast load: leave the refused page.
        record->refused_uri.clear();
        if (!record->committed_uri.empty()) {
          webkit_web_view_load_uri(view, record->committed_uri.c_str());
        }
        return;
      }
      record->committed_uri = address;
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      record->provisional = false;
      for (const auto& script : record->scripts.finish_load()) evaluate(view, script);
      return;
  }
}

// A top-level target that WebKit refused without naming it: a redirect the
// navigation filter blocked before any navigation decision (javascript:), and
// an FTP address, which the network process refuses, redirect or not, before
// anyone hears of it.
bool refused_unnamed(const GError* error) {
  constexpr int BLOCKED_BY_CONTENT_BLOCKER = 104;  // a policy error WebKitGTK has no name for
  return error && (g_error_matches(error, WEBKIT_POLICY_ERROR, BLOCKED_BY_CONTENT_BLOCKER) ||
                   error->domain == g_quark_from_static_string("WebKitInternal"));
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  record->provisional = false;
  if (!failing_uri) return FALSE;
  // A target that never got as far as a request (a scheme the web view does
  // not load, such as mailto:, or one the navigation filter stopped) is
  // judged here.
  const std::string target = failed_target(*record, failing_uri);
  if (record->refused_uri != target) judge_top_level(*record, view, target.c_str());
  if (record->refused_uri == target) {
    record->refused_uri.clear();
    return TRUE;  // refused by the rule: no error page, the page stays
  }
  // In a window with a rule, a refused target leaves the page as the rule does.
  return record->navigation_scope.has_value() && refused_unnamed(error);
}

GdkRGBA to_gdk(const Rgba& c) {
  return GdkRGBA{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

void set_window_background(GtkWidget* window, const Rgba& c) {
  ObjectRef<GtkCssProvider> owned_css(gtk_css_provider_new());
  GtkCssProvider* css = owned_css.get();
  char text[128];
  std::snprintf(text, sizeof text, "window { background-color: rgba(%d,%d,%d,%.4f); }", c.red,
                c.green, c.blue, c.alpha / 255.0);
  gtk_css_provider_load_from_data(css, text, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

Result<void> App::build_window(const WindowSettings& s) {
  if (!on_main_thread()) return error("windows are built on the main thread");
  if (impl_->find(s.label)) return error("a window with label `" + s.label + "` already exists");

  auto record = std::make_unique<WindowRecord>();
  record->app = impl_.get();
  record->label = s.label;
  record->on_navigation = s.on_navigation;
  if (s.on_navigation) record->navigation_scope = s.navigation_scope;
  record->resizable = s.resizable;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return error("the window system refused the window");
  record->window = window;
  gtk_window_set_title(GTK_WINDOW(window), s.title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window), s.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window), s.resizable);
  gtk_window_set_keep_above(GTK_WINDOW(window), s.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), s.skip_taskbar);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window), s.skip_taskbar);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), s.focused);
  // GTK 3 draws no shadow of its own around a window the window manager
  // frames, so "no shadow" needs nothing here.
  if (s.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
      gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    set_window_background(window, Rgba{0, 0, 0, 0});
  } else if (s.background) {
    set_window_background(window, *s.background);
  }

  record->content.reset(webkit_user_content_manager_new());
  install_bridge(*record);
  for (const auto& script : s.start_scripts) {
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(record->content.get(), user_script);
    webkit_user_script_unref(user_script);
  }

  record->built_in_only = s.built_in_only;
  GtkWidget* view =
      s.built_in_only
          ? GTK_WIDGET(new_built_in_web_view(*record, record->content.get(), s.transparent))
          : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl_->web_context.get(),
                                    "user-content-manager", record->content.get(), nullptr));
  if (!view) {
    gtk_widget_destroy(window);
    return error("creating the web view failed");
  }
  record->view = WEBKIT_WEB_VIEW(view);
  WebKitSettings* settings = webkit_web_view_get_settings(record->view);
  webkit_settings_set_default_charset(settings, "utf-8");
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (s.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(record->view, &clear);
  } else if (s.background) {
    const GdkRGBA colour = to_gdk(*s.background);
    webkit_web_view_set_background_color(record->view, &colour);
  }
  gtk_container_add(GTK_CONTAINER(window), view);

  // Sizes are CSS pixels of the page; WebKitGTK zooms pages for the screen's
  // resolution, so the window grows by that zoom to hold them.
  const double zoom = page_zoom();
  const auto zoomed = [zoom](LogicalSize size) {
    return LogicalSize{static_cast<int>(std::lround(size.width * zoom)),
                       static_cast<int>(std::lround(size.height * zoom))};
  };
  std::optional<LogicalSize> min_inner;
  if (s.min_inner_size) {
    min_inner = zoomed(*s.min_inner_size);
    GdkGeometry hints{};
    hints.min_width = min_inner->width;
    hints.min_height = min_inner->height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  LogicalSize inner = zoomed(s.inner_size.value_or(LogicalSize{800, 600}));
  if (min_inner) {
    inner.width = std::max(inner.width, min_inner->width);
    inner.height = std::max(inner.height, min_inner->height);
  }
  record->inner = inner;
  gtk_window_set_default_size(GTK_WINDOW(window), inner.width, inner.height);
  if (!s.resizable) gtk_widget_set_size_request(view, inner.width, inner.height);

  WindowRecord* raw = record.get();
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource), raw);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), raw);
  watch_web_process(*raw);
  impl_->windows.emplace(s.label, std::move(record));
  if (kept_unmanaged(s.decorations, s.always_on_top)) keep_unmanaged(*raw);
  if (s.transparent) cut_to_drawn_parts(*raw);
  if (s.click_through) (void)set_click_through(s.label, true);

  if (impl_->options.on_web_view) impl_->options.on_web_view(s.label, raw->view);
  const std::string uri = std::string(LOCAL_ORIGIN) + "/" + s.page;
  load_first_page(*impl_, *raw, uri);

  gtk_widget_show(view);
  if (s.centred) {
    raw->centre_pending = s.decorations;
    centre(*raw);
  }
  if (s.visible) {
    gtk_widget_show(window);
    if (s.focused) gtk_widget_grab_focus(view);
  }
  return {};
}

namespace {

// Runs `op` on the window later on the main thread; a window that is gone by
// then is skipped.
template <class Op>
Result<void> post_to_window(App& app, App::Impl& impl, std::string_view label, Op op) {
  return app.post([&impl, label = std::string(label), op = std::move(op)] {
    if (WindowRecord* record = impl.find(label); record && record->window) op(*record);
  });
}

}  // namespace

bool App::has_window(std::string_view label) {
  auto found = call<bool>([this, label = std::string(label)]() -> Result<bool> {
    return impl_->find(label) != nullptr;
  });
  return found && *found;
}

Result<void> App::show(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) { gtk_widget_show(r.window); });
}

Result<void> App::hide(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) {
    give_back_focus(r);
    gtk_widget_hide(r.window);
  });
}

Result<void> App::minimise(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) { minimise_window(r); });
}

Result<void> App::unminimise(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) { unminimise_window(r); });
}

Result<void> App::focus(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) { activate_window(r); });
}

Result<void> App::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return post_to_window(*this, *impl_, label, [x, y](WindowRecord& r) {
    const int scale = gtk_widget_get_scale_factor(r.window);
    r.centre_pending = false;
    gtk_window_move(GTK_WINDOW(r.window), x / scale, y / scale);
  });
}

Result<void> App::set_size(std::string_view label, std::int32_t width, std::int32_t height) {
  return post_to_window(*this, *impl_, label, [width, height](WindowRecord& r) {
    const int scale = gtk_widget_get_scale_factor(r.window);
    const int w = std::max(1, width / scale), h = std::max(1, height / scale);
    r.inner = LogicalSize{w, h};
    // A window the user may not resize takes its size from its content, and
    // GTK never makes it smaller than its default size.
    if (!r.resizable) {
      gtk_widget_set_size_request(GTK_WIDGET(r.view), w, h);
      gtk_window_set_default_size(GTK_WINDOW(r.window), w, h);
    }
    gtk_window_resize(GTK_WINDOW(r.window), w, h);
  });
}

Result<void> App::set_click_through(std::string_view label, bool through) {
  return post_to_window(*this, *impl_, label, [through](WindowRecord& r) {
    gtk_widget_realize(r.window);
    GdkWindow* gdk_window = gtk_widget_get_window(r.window);
    // A window that no click can reach is kept out of the window manager's
    // hands while unmapped: a managing frame would catch the clicks the
    // window lets through (openbox ignores a client's input shape), and a
    // click-through window has nothing to gain from being framed or focused.
    if (gdk_window && !gtk_widget_get_mapped(r.window))
      gdk_window_set_override_redirect(gdk_window, through || r.unmanaged);
    if (through) {
      cairo_region_t* empty = cairo_region_create();
      gtk_widget_input_shape_combine_region(r.window, empty);
      cairo_region_destroy(empty);
    } else {
      gtk_widget_input_shape_combine_region(r.window, nullptr);
    }
  });
}

void run_when_loaded(WindowRecord& record, std::string script) {
  if (auto now = record.scripts.run(std::move(script))) evaluate(record.view, *now);
}

Result<void> App::run_script(std::string_view label, std::string script) {
  return post_to_window(*this, *impl_, label, [script = std::move(script)](WindowRecord& r) {
    run_when_loaded(r, script);
  });
}

Result<std::uint64_t> App::native_handle(std::string_view label) {
  return call<std::uint64_t>([this, label = std::string(label)]() -> Result<std::uint64_t> {
    WindowRecord* record = impl_->find(label);
    if (!record || !record->window) return error("window `" + label + "` not found");
    gtk_widget_realize(record->window);
    GdkWindow* gdk_window = gtk_widget_get_window(record->window);
    if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return error("the window has no X11 window");
    return static_cast<std::uint64_t>(gdk_x11_window_get_xid(gdk_window));
  });
}

Result<double> App::scale_factor(std::string_view label) {
  return call<double>([this, label = std::string(label)]() -> Result<double> {
    WindowRecord* record = impl_->find(label);
    if (!record || !record->window) return error("window `" + label + "` not found");
    gtk_widget_realize(record->window);
    GdkWindow* gdk_window = gtk_widget_get_window(record->window);
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(
                                           gdk_window_get_display(gdk_window), gdk_window)
                                     : primary_gdk_monitor();
    return web_view_scale(monitor);
  });
}

Result<std::optional<MonitorArea>> App::primary_monitor() {
  return call<std::optional<MonitorArea>>(
      []() -> Result<std::optional<MonitorArea>> { return primary_monitor_area(); });
}

}  // namespace kavren::gtk

// The framework against a real X server: the exit rule, the threading rule,
// window operations and misuse. scripts/test provides the display.
#include "platform/linux/gtk_app.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "codec/asset_store.h"

// Last: X11 defines None, which GoogleTest uses as a name.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include "x11_window_manager.h"

// GTK, GLib and D-Bus keep process-wide allocations for the life of the
// process; under the leak checker those are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
         "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libfontconfig.so\nleak:libwebkit2gtk-4.1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n";
}

namespace kavren::gtk {
namespace {

class NoOpener final : public Opener {
 public:
  Result<void> open(const std::string&) const override { return {}; }
};

class GtkAppTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    // Whatever an earlier test left the window manager to do is done before
    // this test's windows need it.
    ASSERT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
    g_setenv("XDG_DATA_HOME", profile_, TRUE);
    AppOptions options;
    options.opener = &opener_;
    app_ = std::make_unique<App>(
        generated_context(std::make_unique<BuiltInAssetSet>(brotli_decode)), std::move(options));
  }
  void TearDown() override {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }

  static WindowSettings plain(const std::string& label, bool visible = true) {
    WindowSettings s;
    s.label = label;
    s.page = "index.html";
    s.title = label;
    s.inner_size = LogicalSize{300, 200};
    s.visible = visible;
    return s;
  }

  GtkWidget* window_of(const std::string& label) {
    WebKitWebView* view = app_->web_view(label);
    return view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  }

  // Runs the main loop until the check holds or the time passes. The window
  // manager answers in milliseconds when idle; the limit is for a busy machine.
  template <class Check>
  bool settle(Check check, std::chrono::seconds within = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      while (gtk_events_pending()) gtk_main_iteration();
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
  }

  NoOpener opener_;
  char profile_[64] = "/tmp/kavren-linux-test-XXXXXX";
  std::unique_ptr<App> app_;

 public:
  GtkAppTest() { (void)mkdtemp(profile_); }
};

TEST_F(GtkAppTest, ProgramEndsWhenTheLastWindowGoesHiddenOnesCount) {
  std::vector<std::string> order;
  auto outcome = app_->run([&](Host& app) -> Result<void> {
    if (auto built = app.build_window(plain("shown")); !built) return built;
    if (auto built = app.build_window(plain("hidden", false)); !built) return built;
    g_timeout_add(
        200,
        +[](gpointer self) -> gboolean {
          auto* t = static_cast<GtkAppTest*>(self);
          gtk_widget_destroy(t->window_of("shown"));
          return G_SOURCE_REMOVE;
        },
        this);
    g_timeout_add(
        600,
        +[](gpointer self) -> gboolean {
          auto* t = static_cast<GtkAppTest*>(self);
          // Still running with only the hidden window left.
          EXPECT_TRUE(t->app_->has_window("hidden"));
          gtk_widget_destroy(t->window_of("hidden"));
          return G_SOURCE_REMOVE;
        },
        this);
    order.push_back("set up");
    return {};
  });
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(order, std::vector<std::string>{"set up"});
  EXPECT_EQ(app_->web_view("shown"), nullptr);
  EXPECT_EQ(app_->web_view("hidden"), nullptr);
  // After the loop has ended nothing more can be posted.
  EXPECT_FALSE(app_->post([] {}).ok());
}

TEST_F(GtkAppTest, SetupErrorEndsTheRunWithItsText) {
  auto outcome = app_->run([](Host&) -> Result<void> { return error("window refused"); });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "window refused");
}

TEST_F(GtkAppTest, MisuseGetsClearErrors) {
  ASSERT_TRUE(app_->build_window(plain("one")).ok());
  const auto again = app_->build_window(plain("one"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "a window with label `one` already exists");

  Result<void> off_thread = error("not run");
  std::thread([&] { off_thread = app_->build_window(plain("two")); }).join();
  ASSERT_FALSE(off_thread.ok());
  EXPECT_EQ(off_thread.error(), "windows are built on the main thread");

  // Waiting queries on the main thread run at once.
  EXPECT_TRUE(app_->has_window("one"));
  EXPECT_FALSE(app_->has_window("nobody"));
  EXPECT_EQ(app_->scale_factor("nobody").error(), "window `nobody` not found");
  EXPECT_EQ(app_->native_handle("nobody").error(), "window `nobody` not found");
  // Posted operations on a window that does not exist are dropped quietly.
  EXPECT_TRUE(app_->show("nobody").ok());
  EXPECT_TRUE(app_->set_position("nobody", 1, 2).ok());
  EXPECT_TRUE(app_->run_script("nobody", "1").ok());
  EXPECT_TRUE(settle([] { return true; }));
}

TEST_F(GtkAppTest, OperationsFromAnotherThreadReachTheWindow) {
  ASSERT_TRUE(app_->build_window(plain("w")).ok());
  GtkWidget* window = window_of("w");
  // Mapped by the window manager, not only asked to be.
  ASSERT_TRUE(settle([&] {
    GdkWindow* shown = gtk_widget_get_window(window);
    return shown && gdk_window_is_viewable(shown);
  }));

  // A worker posts and waits while the main thread keeps its loop turning.
  std::atomic<bool> done{false};
  Result<std::optional<MonitorArea>> monitor = error("not asked");
  Result<std::uint64_t> handle = error("not asked");
  Result<double> scale = error("not asked");
  bool exists = false;
  std::thread worker([&] {
    monitor = app_->primary_monitor();
    handle = app_->native_handle("w");
    scale = app_->scale_factor("w");
    exists = app_->has_window("w");
    (void)app_->set_position("w", 40, 60);
    (void)app_->set_size("w", 420, 260);
    (void)app_->set_click_through("w", true);
    done = true;
  });
  ASSERT_TRUE(settle([&] { return done.load(); }));
  worker.join();
  ASSERT_TRUE(monitor.ok() && monitor->has_value());
  EXPECT_EQ((*monitor)->x, 0);
  EXPECT_GT((*monitor)->width, 0);
  EXPECT_GT((*monitor)->height, 0);
  EXPECT_EQ((*monitor)->scale, 1.0);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(*handle, gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  EXPECT_EQ(*scale, 1.0);
  EXPECT_TRUE(exists);

  EXPECT_TRUE(settle([&] {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window), &w, &h);
    return w == 420 && h == 260;
  }));
  EXPECT_TRUE(settle([&] {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
    return frame.x == 40 && frame.y == 60;
  }));

  // Click-through: the window's input shape is empty, so the pointer reaches
  // whatever lies beneath it.
  const auto input_rectangles = [&] {
    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(window)),
                                            gdk_x11_window_get_xid(gtk_widget_get_window(window)),
                                            ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    return count;
  };
  EXPECT_TRUE(settle([&] { return input_rectangles() == 0; }));
  (void)app_->set_click_through("w", false);
  EXPECT_TRUE(settle([&] { return input_rectangles() > 0; }));

  (void)app_->hide("w");
  EXPECT_TRUE(settle([&] { return !gtk_widget_get_visible(window); }));
  (void)app_->show("w");
  EXPECT_TRUE(settle([&] { return gtk_widget_get_visible(window) != FALSE; }));
  // Out of sight: iconified, or withdrawn where the manager has not
  // iconified it in time (a busy machine can hold openbox back that long).
  const auto iconified = [&] {
    return (gdk_window_get_state(gtk_widget_get_window(window)) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  };
  (void)app_->minimise("w");
  EXPECT_TRUE(settle([&] { return iconified() || !gtk_widget_get_visible(window); }));
  (void)app_->unminimise("w");
  EXPECT_TRUE(settle([&] { return !iconified() && gtk_widget_get_visible(window); }));
}

TEST_F(GtkAppTest, ScriptsPostedBeforeTheFirstLoadRunAfterItInOrder) {
  // The control bar's page: setStatus is its own.
  WindowSettings early = plain("early", false);
  early.page = "pc-panel.html";
  ASSERT_TRUE(app_->build_window(early).ok());
  ASSERT_TRUE(app_->build_window(plain("gone", false)).ok());
  // Posted before the loop has turned once: the new web views hold empty
  // documents, and the page's own functions are not there yet.
  const auto record = [](const char* step) {
    return std::string("window.seen = (window.seen || []).concat(\"") + step +
           ":\" + typeof setStatus + \":\" + document.readyState);"
           " document.title = seen.join(\" \")";
  };
  std::thread worker([&] { (void)app_->run_script("early", record("a")); });
  worker.join();
  (void)app_->run_script("early", record("b"));
  (void)app_->run_script("early", record("c"));
  (void)app_->run_script("gone", record("x"));
  gtk_widget_destroy(window_of("gone"));

  WebKitWebView* view = app_->web_view("early");
  ASSERT_NE(view, nullptr);
  const auto title = [&] {
    const char* text = webkit_web_view_get_title(view);
    return std::string(text ? text : "");
  };
  const std::string loaded = "a:function:complete b:function:complete c:function:complete";
  EXPECT_TRUE(settle([&] { return title() == loaded; }, std::chrono::seconds(20))) << title();
  EXPECT_EQ(app_->web_view("gone"), nullptr);

  // Once the page is there, a script runs as soon as the loop takes it.
  (void)app_->run_script("early", record("d"));
  EXPECT_TRUE(settle([&] { return title() == loaded + " d:function:complete"; })) << title();
}

// The XDG rules: an empty XDG_DATA_HOME counts as unset, a relative one is
// ignored.
TEST(ProfileFolder, UnderXdgDataHomeElseTheHomesShareFolder) {
  const std::string home = g_get_home_dir();
  const char* before = g_getenv("XDG_DATA_HOME");
  const std::string saved = before ? before : "";
  g_setenv("XDG_DATA_HOME", "/srv/data", TRUE);
  EXPECT_EQ(profile_folder("uz.kavren.desktop"), "/srv/data/uz.kavren.desktop");
  for (const char* ignored : {"", "data", "./data"}) {
    g_setenv("XDG_DATA_HOME", ignored, TRUE);
    EXPECT_EQ(profile_folder("uz.kavren.desktop"), home + "/.local/share/uz.kavren.desktop")
        << ignored;
  }
  g_unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(profile_folder("uz.kavren.desktop"), home + "/.local/share/uz.kavren.desktop");
  if (before) g_setenv("XDG_DATA_HOME", saved.c_str(), TRUE);
}

}  // namespace
}  // namespace kavren::gtk

#include <gtest/gtest.h>

#include "platform/linux/x11_input.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "x11_test_window.h"
#include "x11_window_manager.h"

namespace kavren {
namespace {

using namespace std::chrono_literals;
using test::TestWindow;

constexpr std::uint32_t VK_SHIFT = 0x10;
constexpr std::uint32_t VK_CONTROL = 0x11;
constexpr std::uint32_t VK_BACK = 0x08;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_HOME = 0x24;

std::unique_ptr<InputSimulator> simulator() {
  auto opened = x11::X11Input().open_simulator();
  EXPECT_TRUE(opened.ok()) << opened.error();
  return opened.ok() ? std::move(*opened) : nullptr;
}

bool nothing_held(Display* display) {
  char keys[32];
  XQueryKeymap(display, keys);
  for (char k : keys) {
    if (k != 0) return false;
  }
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return (mask & (Button1Mask | Button2Mask | Button3Mask | ShiftMask | ControlMask)) == 0;
}

struct Seen {
  int type;
  unsigned button;
  int x, y;
  Time time;
  unsigned state;
};

std::vector<Seen> seen(TestWindow& window, bool with_motion) {
  std::vector<Seen> out;
  for (const XEvent& e : window.pointer_events()) {
    if (e.type == MotionNotify) {
      if (with_motion)
        out.push_back(
            {e.type, 0, e.xmotion.x_root, e.xmotion.y_root, e.xmotion.time, e.xmotion.state});
    } else {
      out.push_back({e.type, e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root, e.xbutton.time,
                     e.xbutton.state});
    }
  }
  return out;
}

class X11PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_display()) GTEST_SKIP() << "needs a display";
    window = std::make_unique<TestWindow>(400, 300, 600, 400, 0x336699);
    sim = simulator();
    ASSERT_TRUE(sim);
    // Start outside the window, so every event below comes from the test.
    ASSERT_TRUE(sim->move_to(10, 10).ok());
    seen(*window, true);
  }
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<InputSimulator> sim;
};

TEST_F(X11PointerTest, ClickArrivesAtThePositionWithTheButton) {
  struct Case {
    MouseButton button;
    unsigned x11_button;
    int x, y;
  };
  for (const Case& c : {Case{MouseButton::left, 1, 500, 350}, Case{MouseButton::right, 3, 987, 699},
                        Case{MouseButton::left, 1, 400, 300}}) {
    ASSERT_TRUE(sim->move_to(c.x, c.y).ok());
    ASSERT_TRUE(sim->send_button(c.button, Direction::click).ok());
    const auto events = seen(*window, false);
    ASSERT_EQ(events.size(), 2u) << c.x;
    EXPECT_EQ(events[0].type, ButtonPress);
    EXPECT_EQ(events[1].type, ButtonRelease);
    for (const Seen& e : events) {
      EXPECT_EQ(e.button, c.x11_button);
      EXPECT_EQ(e.x, c.x);
      EXPECT_EQ(e.y, c.y);
    }
  }
  EXPECT_TRUE(nothing_held(window->display()));
}

TEST_F(X11PointerTest, DoubleClickIsTwoClicksSeventyMillisecondsApart) {
  ASSERT_TRUE(sim->move_to(600, 400).ok());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(sim->send_button(MouseButton::left, Direction::click).ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(DOUBLE_CLICK_GAP_MS));
  ASSERT_TRUE(sim->send_button(MouseButton::left, Direction::click).ok());
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const auto events = seen(*window, false);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, ButtonPress);
  EXPECT_EQ(events[2].type, ButtonPress);
  const Time gap = events[2].time - events[0].time;
  EXPECT_GE(gap, 69u);
  // Each click reaches the server before its call returns, so the presses lie
  // no further apart than the two calls took (the server counts whole
  // milliseconds); a busy machine may stretch the pause itself.
  EXPECT_LE(gap, static_cast<Time>(span.count()) + 1);
}

TEST_F(X11PointerTest, DragIsPressMotionThroughThePointsAndRelease) {
  const std::array<std::pair<int, int>, 4> points{{{450, 320}, {500, 360}, {560, 420}, {700, 600}}};
  ASSERT_TRUE(sim->move_to(points[0].first, points[0].second).ok());
  seen(*window, true);
  ASSERT_TRUE(sim->send_button(MouseButton::left, Direction::press).ok());
  for (std::size_t i = 1; i < points.size(); ++i) {
    ASSERT_TRUE(sim->move_to(points[i].first, points[i].second).ok());
  }
  ASSERT_TRUE(sim->send_button(MouseButton::left, Direction::release).ok());
  const auto events = seen(*window, true);
  ASSERT_EQ(events.size(), points.size() + 1);
  EXPECT_EQ(events[0].type, ButtonPress);
  EXPECT_EQ(events[0].x, points[0].first);
  EXPECT_EQ(events[0].y, points[0].second);
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_EQ(events[i].type, MotionNotify);
    EXPECT_EQ(events[i].x, points[i].first);
    EXPECT_EQ(events[i].y, points[i].second);
    EXPECT_TRUE(events[i].state & Button1Mask) << "motion " << i << " without the button";
  }
  EXPECT_EQ(events.back().type, ButtonRelease);
  EXPECT_EQ(events.back().x, points.back().first);
  EXPECT_TRUE(nothing_held(window->display()));
}

TEST_F(X11PointerTest, WheelSendsOneButtonClickPerNotchInTheSignsDirection) {
  struct Case {
    std::int32_t notches;
    unsigned button;
    std::size_t clicks;
  };
  ASSERT_TRUE(sim->move_to(700, 500).ok());
  for (const Case& c : {Case{3, 5, 3}, Case{-2, 4, 2}, Case{0, 0, 0}, Case{30, 5, 30}}) {
    ASSERT_TRUE(sim->send_wheel(c.notches).ok());
    const auto events = seen(*window, false);
    ASSERT_EQ(events.size(), c.clicks * 2) << c.notches;
    for (const Seen& e : events) EXPECT_EQ(e.button, c.button);
  }
}

TEST_F(X11PointerTest, PointerPositionAndPositionsBeyondTheScreen) {
  ASSERT_TRUE(sim->move_to(123, 456).ok());
  auto at = sim->pointer_position();
  ASSERT_TRUE(at.ok()) << at.error();
  EXPECT_EQ(at->x, 123);
  EXPECT_EQ(at->y, 456);

  // Far outside, even beyond XTest's 16-bit range: the pointer stops at the
  // edge instead of wrapping around.
  const int width = DisplayWidth(window->display(), DefaultScreen(window->display()));
  const int height = DisplayHeight(window->display(), DefaultScreen(window->display()));
  ASSERT_TRUE(sim->move_to(-50, 99999).ok());
  at = sim->pointer_position();
  ASSERT_TRUE(at.ok());
  EXPECT_EQ(at->x, 0);
  EXPECT_EQ(at->y, height - 1);
  ASSERT_TRUE(sim->move_to(std::numeric_limits<std::int32_t>::max(), 5).ok());
  at = sim->pointer_position();
  EXPECT_EQ(at->x, width - 1);
  EXPECT_EQ(at->y, 5);
}

// A GTK window with a text field, to see what a real toolkit makes of the
// keys: GTK reads the key mapping when a key arrives, so input runs on a
// thread of its own while this thread runs the main loop.
class X11KeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (test::have_display()) gtk_ready = gtk_init_check(nullptr, nullptr);
  }

  void SetUp() override {
    if (!test::have_display() || !gtk_ready) GTEST_SKIP() << "needs a display";
    // A manager still busy with an earlier test could hand the focus to a
    // window of its own after this test took it.
    ASSERT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
    // A window the window manager leaves alone (override-redirect) that takes
    // the keyboard focus itself, so no focus rule of the manager's gets in
    // the way of the keys.
    saved_focus = focus_owner();
    window = gtk_window_new(GTK_WINDOW_POPUP);
    entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 40);
    gtk_window_move(GTK_WINDOW(window), 80, 700);
    gtk_widget_show_all(window);
    ASSERT_TRUE(spin_until([&] {
      GdkWindow* shown = gtk_widget_get_window(window);
      return shown && gdk_window_is_viewable(shown) && gtk_widget_get_mapped(entry);
    }));
    gtk_widget_grab_focus(entry);
    GdkWindow* toplevel = gtk_widget_get_window(window);
    GdkDisplay* gdk_display = gdk_window_get_display(toplevel);
    for (int attempt = 0; attempt < 5 && !gtk_widget_has_focus(entry); ++attempt) {
      gdk_x11_display_error_trap_push(gdk_display);
      XSetInputFocus(gdk_x11_display_get_xdisplay(gdk_display), gdk_x11_window_get_xid(toplevel),
                     RevertToParent, CurrentTime);
      gdk_x11_display_error_trap_pop_ignored(gdk_display);
      spin_until([&] { return gtk_widget_has_focus(entry); }, 500ms);
    }
    ASSERT_TRUE(spin_until([&] { return gtk_widget_has_focus(entry); }))
        << "the test window never got the focus; it is with window " << focus_owner();
    display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  }

  // The focus goes back where it was, so the window manager is not left
  // with the focus on a window it never knew, and the test ends only once
  // the manager has caught up with the key mapping changes and the focus:
  // the next test finds it idle.
  void TearDown() override {
    if (window) {
      gtk_widget_destroy(window);
      GdkDisplay* gdk_display = gdk_display_get_default();
      gdk_x11_display_error_trap_push(gdk_display);
      XSetInputFocus(gdk_x11_display_get_xdisplay(gdk_display),
                     saved_focus ? saved_focus : PointerRoot, RevertToPointerRoot, CurrentTime);
      XSync(gdk_x11_display_get_xdisplay(gdk_display), False);
      gdk_x11_display_error_trap_pop_ignored(gdk_display);
      EXPECT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
    }
  }

  static bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return done();
  }

  // Runs the input on another thread, keeping the main loop going meanwhile.
  void run_input(const std::function<void(InputSimulator&)>& input) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      if (auto sim = simulator()) input(*sim);
      finished = true;
    });
    spin_until([&] { return finished.load(); }, 30s);
    worker.join();
  }

  unsigned long focus_owner() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(gdk_x11_display_get_xdisplay(gdk_display_get_default()), &focus, &revert);
    return focus;
  }

  std::string text() const { return gtk_entry_get_text(GTK_ENTRY(entry)); }

  bool text_becomes(const std::string& expected) {
    return spin_until([&] { return text() == expected; }, 3s);
  }

  std::vector<KeySym> keymap() const {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per);
    std::vector<KeySym> copy(map, map + (max - min + 1) * per);
    XFree(map);
    return copy;
  }

  static inline bool gtk_ready = false;
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  Display* display = nullptr;
  unsigned long saved_focus = 0;
};

TEST_F(X11KeyboardTest, TypedTextAppearsExactlyAndTheKeymapIsRestored) {
  const std::vector<KeySym> before = keymap();
  const char* texts[] = {
      "Hello, World! 123",
      "A~!@#$%^&*()_+{}|:\"<>? `-=[]\\;',./",
      "O\xCA\xBBzbekiston g\xCA\xBB"
      "alaba, o'zbek tili",  // U+02BB and the ASCII apostrophe
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
      "\xD0\x81\xD0\xB6",                           // Привет, мир! Ёж
      "ok \xF0\x9F\x99\x82 \xF0\x9F\x9A\x80 done",  // two emoji
  };
  for (const char* typed : texts) {
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
    EXPECT_TRUE(text_becomes(typed))
        << "typed \"" << typed << "\", the field holds \"" << text() << "\"";
  }
  EXPECT_TRUE(nothing_held(display));
  EXPECT_EQ(keymap(), before);
}

// More distinct characters missing from the layout than there are spare key
// codes (a usual server has a dozen or two): the codes are reused, and every
// character still arrives.
TEST_F(X11KeyboardTest, LongTextOfMissingCharactersReusesSpareCodes) {
  std::string typed;
  for (char32_t ch = 0x3B1; ch <= 0x3C9; ++ch) {  // Greek small letters
    if (ch == 0x3C2) continue;
    typed += static_cast<char>(0xC0 | (ch >> 6));
    typed += static_cast<char>(0x80 | (ch & 0x3F));
  }
  const std::vector<KeySym> before = keymap();
  run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
  EXPECT_TRUE(text_becomes(typed)) << text();
  EXPECT_EQ(keymap(), before);
}

TEST_F(X11KeyboardTest, ControlCombinationReachesTheWindowAndNothingStaysDown) {
  gtk_entry_set_text(GTK_ENTRY(entry), "hello world");
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  run_input([&](InputSimulator& sim) {
    ASSERT_TRUE(sim.send_key(Key::named(VK_CONTROL), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'a'), Direction::click).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_CONTROL), Direction::release).ok());
  });
  int start = -1, end = -1;
  EXPECT_TRUE(spin_until(
      [&] { return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end); }, 3s));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 11);
  EXPECT_EQ(text(), "hello world");
  EXPECT_TRUE(nothing_held(display));
}

TEST_F(X11KeyboardTest, NamedAndCharacterKeys) {
  gtk_entry_set_text(GTK_ENTRY(entry), "abc");
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  run_input([&](InputSimulator& sim) {
    ASSERT_TRUE(sim.send_key(Key::named(VK_BACK), Direction::click).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_LEFT), Direction::click).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'x'), Direction::click).ok());
    // Shift held and the layout's key of "1": what the combination makes.
    ASSERT_TRUE(sim.send_key(Key::named(VK_SHIFT), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'1'), Direction::click).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_SHIFT), Direction::release).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_HOME), Direction::click).ok());
    // A character the layout lacks is typed whole on press and on release.
    ASSERT_TRUE(sim.send_key(Key::character(U'\u0436'), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'\u0436'), Direction::release).ok());
  });
  EXPECT_TRUE(
      text_becomes("\xD0\xB6\xD0\xB6"
                   "ax!b"))
      << text();
  EXPECT_TRUE(nothing_held(display));
}

}  // namespace
}  // namespace kavren

#include <gtest/gtest.h>

#include "platform/linux/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "core/utf8.h"
#include "x11_keysym_readers.h"
#include "x11_layout.h"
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

std::unique_ptr<InputSimulator> simulator(const x11::X11Input& input) {
  auto opened = input.open_simulator();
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
    sim = simulator(input);
    ASSERT_TRUE(sim);
    // Start outside the window, so every event below comes from the test.
    ASSERT_TRUE(sim->move_to(10, 10).ok());
    seen(*window, true);
  }
  x11::X11Input input;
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
    run_input(
        input, [] { return false; }, [] {});
  }

  // The same, and `act` once, the first time `when` holds while it runs.
  void run_input(const std::function<void(InputSimulator&)>& input,
                 const std::function<bool()>& when, const std::function<void()>& act) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      if (auto sim = simulator(facility)) input(*sim);
      finished = true;
    });
    bool acted = false;
    spin_until(
        [&] {
          if (!acted && when()) {
            act();
            acted = true;
          }
          return finished.load();
        },
        60s);
    worker.join();
  }

  unsigned long focus_owner() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(gdk_x11_display_get_xdisplay(gdk_display_get_default()), &focus, &revert);
    return focus;
  }

  std::string text() const {
    if (GTK_IS_ENTRY(entry)) return gtk_entry_get_text(GTK_ENTRY(entry));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(entry));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char* all = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string copy = all;
    g_free(all);
    return copy;
  }

  void clear_text() {
    if (GTK_IS_ENTRY(entry)) {
      gtk_entry_set_text(GTK_ENTRY(entry), "");
    } else {
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(entry)), "", 0);
    }
  }

  // A text view in place of the entry, with the focus.
  void use_text_view() {
    gtk_widget_destroy(entry);
    entry = gtk_text_view_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_widget_show(entry);
    gtk_widget_grab_focus(entry);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_has_focus(entry); }));
  }

  // After the grace period of the spare codes, the map is as it was.
  bool keymap_returns_to(const std::vector<std::uint32_t>& before) {
    return spin_until([&] { return xkb_keymap() == before; },
                      std::chrono::milliseconds(x11::SPARE_KEYS_GRACE_MS) + 5s);
  }

  bool text_becomes(const std::string& expected) {
    return spin_until([&] { return text() == expected; }, 3s);
  }

  // Every key's groups, their key types and keysyms, as XKB has them.
  std::vector<std::uint32_t> xkb_keymap() const {
    XkbDescPtr xkb = XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
    std::vector<std::uint32_t> keys;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
      const XkbSymMapRec& map = xkb->map->key_sym_map[code];
      // A key without groups has no width to speak of (the server may write
      // 0 where a core request left 1).
      const std::uint32_t width = XkbNumGroups(map.group_info) > 0 ? map.width : 0;
      keys.insert(keys.end(), {static_cast<std::uint32_t>(code), map.group_info, width,
                               map.kt_index[0], map.kt_index[1], map.kt_index[2], map.kt_index[3]});
      for (int i = 0; i < XkbKeyNumSyms(xkb, code); ++i) {
        keys.push_back(static_cast<std::uint32_t>(XkbKeySymsPtr(xkb, code)[i]));
      }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return keys;
  }

  // Locks, latches and the group; held keys are checked one by one.
  struct KeyboardState {
    unsigned locked_mods, latched_mods, base_mods;
    int locked_group, group;
    bool operator==(const KeyboardState&) const = default;
  };
  KeyboardState keyboard_state() const {
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return {state.locked_mods, state.latched_mods, state.base_mods, state.locked_group,
            state.group};
  }

  bool key_down(KeyCode code) const {
    char keys[32];
    XQueryKeymap(display, keys);
    return keys[code / 8] & (1 << (code % 8));
  }

  // Counts the key-map changes the server reports to a client, once per
  // change of the core keyboard.
  class MapWatch {
   public:
    MapWatch() : display_(XOpenDisplay(nullptr)) {
      int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
      XkbQueryExtension(display_, &opcode, &event_base_, &error, &major, &minor);
      XkbSelectEvents(display_, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
      XkbDescPtr xkb = XkbGetMap(display_, XkbKeyTypesMask, XkbUseCoreKbd);
      device_ = xkb->device_spec;
      XkbFreeKeyboard(xkb, 0, True);
      XSync(display_, False);
    }
    ~MapWatch() { XCloseDisplay(display_); }
    int changes() {
      XSync(display_, False);
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        const auto& any = reinterpret_cast<const XkbEvent&>(event).any;
        if (event.type == event_base_ && any.xkb_type == XkbMapNotify && any.device == device_) {
          ++changes_;
        }
      }
      return changes_;
    }

   private:
    Display* display_;
    int event_base_ = 0;
    unsigned device_ = 0;
    int changes_ = 0;
  };

  // Sets a layout; GTK and the window manager have taken the new keyboard
  // when it returns.
  bool set_layout(const std::string& layout) {
    if (std::system(("setxkbmap -layout " + layout).c_str()) != 0) return false;
    spin_until([] { return false; }, 100ms);
    return test::wait_for_window_manager();
  }

  // Random text, the same for a seed: ASCII, Cyrillic, Greek and CJK.
  static std::string random_text(std::size_t length, unsigned seed) {
    std::vector<char32_t> pool;
    for (char32_t ch = 0x21; ch <= 0x7E; ++ch) pool.push_back(ch);
    for (char32_t ch = 0x410; ch <= 0x44F; ++ch) pool.push_back(ch);
    for (char32_t ch = 0x3B1; ch <= 0x3C9; ++ch) pool.push_back(ch);
    for (char32_t ch = 0x4E00; ch < 0x4E00 + 600 * 7; ch += 7) pool.push_back(ch);
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      const char32_t ch = i % 9 == 4 ? U' ' : pool[random() % pool.size()];
      if (ch < 0x80) {
        text += static_cast<char>(ch);
      } else if (ch < 0x800) {
        text += static_cast<char>(0xC0 | (ch >> 6));
        text += static_cast<char>(0x80 | (ch & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (ch >> 12));
        text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    return text;
  }

  static inline bool gtk_ready = false;
  x11::X11Input facility;
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  Display* display = nullptr;
  unsigned long saved_focus = 0;
};

TEST_F(X11KeyboardTest, TypedTextAppearsExactlyAndTheKeymapIsRestored) {
  const std::vector<std::uint32_t> before = xkb_keymap();
  const char* texts[] = {
      "Hello, World! 123",
      "A~!@#$%^&*()_+{}|:\"<>? `-=[]\\;',./",
      "O\xCA\xBBzbekiston g\xCA\xBB"
      "alaba, o'zbek tili",  // U+02BB and the ASCII apostrophe
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
      "\xD0\x81\xD0\xB6",                           // Привет, мир! Ёж
      "ok \xF0\x9F\x99\x82 \xF0\x9F\x9A\x80 done",  // two emoji
      // Noncharacters, typed like any other: U+FFFE, U+FDD0, U+1FFFE.
      "a\xEF\xBF\xBE b\xEF\xB7\x90 c\xF0\x9F\xBF\xBE",
  };
  for (const char* typed : texts) {
    clear_text();
    run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
    EXPECT_TRUE(text_becomes(typed))
        << "typed \"" << typed << "\", the field holds \"" << text() << "\"";
  }
  // A NUL: an error, and nothing of the text is typed.
  clear_text();
  run_input([&](InputSimulator& sim) {
    const Result<void> typed = sim.type_text(std::string("ab\0\xEF\xBF\xBE", 5));
    ASSERT_FALSE(typed.ok());
    EXPECT_EQ(typed.error(),
              "you tried to simulate invalid input: (the text contained a null byte)");
    // A key after it shows what came before it: nothing.
    ASSERT_TRUE(sim.type_text("z").ok());
  });
  EXPECT_TRUE(text_becomes("z")) << text();
  EXPECT_TRUE(nothing_held(display));
  EXPECT_TRUE(keymap_returns_to(before));
}

// A text of many characters outside the layout (more than the spare codes
// carry at once) arrives whole, with few changes of the key map: every change
// makes each client and the window manager reload their keyboard tables, and
// one change per character froze the desktop for seconds.
TEST_F(X11KeyboardTest, LongRandomTextArrivesWholeWithFewMapChanges) {
  const std::string typed = random_text(800, 11);
  const std::vector<std::uint32_t> before = xkb_keymap();
  const KeyboardState state = keyboard_state();
  MapWatch watch;
  run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
  EXPECT_TRUE(text_becomes(typed)) << text();
  EXPECT_TRUE(keymap_returns_to(before));
  EXPECT_EQ(keyboard_state(), state);
  EXPECT_TRUE(nothing_held(display));
  // The text needs two pages of spare codes on this server (some 400
  // characters outside the layout, 288 slots): two changes and one to give
  // them back, each reported once or twice; one change per character made
  // hundreds.
  EXPECT_LE(watch.changes(), 12);
  EXPECT_GE(watch.changes(), 2);
}

// Where the map gives Mod3 a fifth level (the lv5 options, Neo), its
// eight-level type serves the spare codes: keys come with Mod3 in their
// state too, and GTK reads every level as it was bound.
TEST_F(X11KeyboardTest, EightLevelsWhereTheMapHasAFifthLevel) {
  const std::string options = test::setxkbmap_query("options");
  ASSERT_EQ(std::system("setxkbmap -option lv5:ralt_switch"), 0);
  spin_until([] { return false; }, 100ms);
  ASSERT_TRUE(test::wait_for_window_manager());
  std::vector<unsigned> states;
  g_signal_connect(entry, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer states) {
                     static_cast<std::vector<unsigned>*>(states)->push_back(key->state);
                     return FALSE;
                   }),
                   &states);
  const std::string typed = random_text(800, 11);
  const std::vector<std::uint32_t> before = xkb_keymap();
  const KeyboardState state = keyboard_state();
  run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
  EXPECT_TRUE(text_becomes(typed)) << text();
  EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                          [](unsigned held) { return held & GDK_MOD3_MASK; }));
  EXPECT_TRUE(keymap_returns_to(before));
  EXPECT_EQ(keyboard_state(), state);
  EXPECT_TRUE(nothing_held(display));
  const std::string back = "setxkbmap -option ''" + (options.empty() ? "" : " -option " + options);
  EXPECT_EQ(std::system(back.c_str()), 0);
  EXPECT_TRUE(test::wait_for_window_manager());
}

// Locks, latches and keys the user holds change nothing in the text, and are
// as they were afterwards.
TEST_F(X11KeyboardTest, KeyboardStateChangesNothingAndStays) {
  const std::string typed =
      "Hello World ABC xyz 123 !? \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
      "\xD0\x81\xD0\xB6 \xCE\xB1\xCE\x92\xCE\xB3";  // Привет Ёж αΒγ
  struct Case {
    const char* name;
    unsigned lock;  // modifiers locked by the user
    KeySym hold;    // a key the user holds down
  };
  const std::vector<std::uint32_t> before = xkb_keymap();
  for (const Case& c : {Case{"Caps Lock", LockMask, NoSymbol}, Case{"Num Lock", Mod2Mask, NoSymbol},
                        Case{"Shift held", 0, XK_Shift_L}, Case{"Control held", 0, XK_Control_L},
                        Case{"Caps Lock and Shift held", LockMask, XK_Shift_R}}) {
    SCOPED_TRACE(c.name);
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    const KeyCode held = c.hold ? XKeysymToKeycode(display, c.hold) : 0;
    if (c.lock) XkbLockModifiers(display, XkbUseCoreKbd, c.lock, c.lock);
    if (held) XTestFakeKeyEvent(display, held, True, CurrentTime);
    XSync(display, False);
    const KeyboardState state = keyboard_state();
    run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
    EXPECT_TRUE(text_becomes(typed)) << text();
    EXPECT_EQ(keyboard_state(), state);
    if (held) {
      EXPECT_TRUE(key_down(held));
      XTestFakeKeyEvent(display, held, False, CurrentTime);
    }
    if (c.lock) XkbLockModifiers(display, XkbUseCoreKbd, c.lock, 0);
    XSync(display, False);
  }
  EXPECT_TRUE(keymap_returns_to(before));
  EXPECT_TRUE(nothing_held(display));
}

// Other layouts: what they lack (ASCII under ru, dead keys and AltGr
// characters under de) goes through spare codes, what they have through
// their keys; a second group in use stays in use.
TEST_F(X11KeyboardTest, OtherLayoutsTypeTheSameText) {
  const std::string typed =
      "Hello `~@{}[]|\\^ \xC3\x9F\xC3\xA4\xC3\x96\xC3\xBC "         // ßäÖü
      "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\x81 "  // Съешь жЁ
      "\xE4\xBD\xA0\xE5\xA5\xBD 42;:'\"<>,./?";                     // 你好
  struct Case {
    const char* layout;
    unsigned group;  // the group locked while typing
  };
  const std::string layout_before = test::current_layout();
  for (const Case& c : {Case{"de", 0}, Case{"ru", 0}, Case{"us,ru", 1}, Case{"ru,de", 1}}) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(set_layout(c.layout));
    if (c.group) XkbLockGroup(display, XkbUseCoreKbd, c.group);
    XSync(display, False);
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    const std::vector<std::uint32_t> before = xkb_keymap();
    const KeyboardState state = keyboard_state();
    run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
    EXPECT_TRUE(text_becomes(typed)) << text();
    EXPECT_TRUE(keymap_returns_to(before));
    EXPECT_EQ(keyboard_state(), state);
    EXPECT_TRUE(nothing_held(display));
  }
  EXPECT_TRUE(set_layout(layout_before));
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
    // A character the layout lacks is typed whole on press and on release,
    // and the combination's Shift leaves it as it is.
    ASSERT_TRUE(sim.send_key(Key::character(U'\u0436'), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'\u0436'), Direction::release).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_SHIFT), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'\u0436'), Direction::click).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_SHIFT), Direction::release).ok());
  });
  EXPECT_TRUE(
      text_becomes("\xD0\xB6\xD0\xB6\xD0\xB6"
                   "ax!b"))
      << text();
  EXPECT_TRUE(nothing_held(display));
}

// A named key that the layout lacks goes through a spare code, given back
// after the grace period.
TEST_F(X11KeyboardTest, NamedKeyTheLayoutLacksGoesThroughASpareCode) {
  const std::string layout = test::current_layout();
  const KeyCode home = XKeysymToKeycode(display, XK_Home);
  KeySym nothing = NoSymbol;
  XChangeKeyboardMapping(display, home, 1, &nothing, 1);
  XSync(display, False);
  gtk_entry_set_text(GTK_ENTRY(entry), "abc");
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  const std::vector<std::uint32_t> before = xkb_keymap();
  run_input([&](InputSimulator& sim) {
    ASSERT_TRUE(sim.send_key(Key::named(VK_HOME), Direction::press).ok());
    ASSERT_TRUE(sim.send_key(Key::named(VK_HOME), Direction::release).ok());
    ASSERT_TRUE(sim.send_key(Key::character(U'x'), Direction::click).ok());
  });
  EXPECT_TRUE(text_becomes("xabc")) << text();
  EXPECT_TRUE(keymap_returns_to(before));
  EXPECT_TRUE(nothing_held(display));
  EXPECT_TRUE(set_layout(layout));
}

// The code points of `typed` that are not where they belong in `got`.
std::string misplaced(const std::string& typed, const std::string& got) {
  std::u32string expected, arrived;
  for (std::size_t pos = 0; pos < typed.size();) {
    if (auto ch = next_scalar(typed, pos)) expected += *ch;
  }
  for (std::size_t pos = 0; pos < got.size();) {
    if (auto ch = next_scalar(got, pos)) arrived += *ch;
  }
  std::string out;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i < arrived.size() && arrived[i] == expected[i]) continue;
    char text[16];
    std::snprintf(text, sizeof text, " U+%04X", static_cast<unsigned>(expected[i]));
    out += text;
  }
  return out.empty() ? " none" : out;
}

// Characters whose old-style keysym xkbcommon, Xlib or GDK reads as another
// character or none, and noncharacters, arrive as themselves.
TEST_F(X11KeyboardTest, CharactersTheTablesReadOtherwiseArriveInATextView) {
  use_text_view();
  std::string typed;
  for (char32_t ch : test::misread_characters() + test::NONCHARACTERS) append_utf8(typed, ch);
  run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); });
  EXPECT_TRUE(text_becomes(typed)) << "misplaced:" << misplaced(typed, text());
  EXPECT_TRUE(nothing_held(display));
}

// Another XTest client (as a VNC server for its viewer) holds a key when a
// text of several runs starts, and lets it go in the middle: the key stays
// up afterwards. A Caps Lock that client toggles in the middle stays
// toggled. The text arrives whole (ideographs: Caps Lock changes nothing in
// them), and the map comes back.
TEST_F(X11KeyboardTest, AKeyLetGoOrALockToggledMidTextStaysSo) {
  use_text_view();
  std::string typed;
  for (int i = 0; i < 600; ++i)
    append_utf8(typed, i % 9 == 4 ? U' ' : U'\u4E00' + (i * 7) % 450 * 3);
  struct Case {
    const char* name;
    KeySym held;      // pressed by the other client before the text
    unsigned locked;  // locked before the text
    KeySym let_go;    // released by the other client in the middle
    KeySym toggled;   // pressed and released by the other client in the middle
    unsigned locked_after;
  };
  const std::vector<std::uint32_t> before = xkb_keymap();
  for (const Case& c :
       {Case{"Shift let go", XK_Shift_L, 0, XK_Shift_L, NoSymbol, 0},
        Case{"Control let go", XK_Control_L, 0, XK_Control_L, NoSymbol, 0},
        Case{"Caps Lock toggled off", NoSymbol, LockMask, NoSymbol, XK_Caps_Lock, 0},
        Case{"Caps Lock toggled on", NoSymbol, 0, NoSymbol, XK_Caps_Lock, LockMask}}) {
    SCOPED_TRACE(c.name);
    clear_text();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    if (c.held) XTestFakeKeyEvent(other, XKeysymToKeycode(other, c.held), True, CurrentTime);
    XSync(other, False);
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, c.locked);
    XSync(display, False);
    std::size_t arrived_then = 0;
    run_input([&](InputSimulator& sim) { ASSERT_TRUE(sim.type_text(typed).ok()); },
              [&] { return !text().empty(); },
              [&] {
                arrived_then = text().size();
                if (c.let_go) {
                  XTestFakeKeyEvent(other, XKeysymToKeycode(other, c.let_go), False, CurrentTime);
                }
                if (c.toggled) {
                  const KeyCode code = XKeysymToKeycode(other, c.toggled);
                  XTestFakeKeyEvent(other, code, True, CurrentTime);
                  XTestFakeKeyEvent(other, code, False, CurrentTime);
                }
                XSync(other, False);
              });
    XCloseDisplay(other);
    EXPECT_GT(arrived_then, 0u);
    EXPECT_LT(arrived_then, typed.size()) << "the other client came after the text";
    EXPECT_TRUE(text_becomes(typed)) << "misplaced:" << misplaced(typed, text());
    EXPECT_TRUE(nothing_held(display));
    EXPECT_EQ(keyboard_state().locked_mods & LockMask, c.locked_after);
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
    XSync(display, False);
  }
  EXPECT_TRUE(keymap_returns_to(before));
}

}  // namespace
}  // namespace kavren

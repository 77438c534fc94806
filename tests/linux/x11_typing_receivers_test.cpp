// Typing into programs of their own: xterm, which takes no part in the ping
// protocol (the receiver is waited for by time and by its process), and a
// Chromium window, which reads the key map only when a new keyboard is
// announced and reports what its page sees in keydown events.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utf8.h"
#include "platform/linux/x11_input.h"
#include "x11_keysym_readers.h"
#include "x11_layout.h"
#include "x11_test_window.h"
#include "x11_window_manager.h"

extern char** environ;

namespace kavren {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The same text for a seed: ASCII letters, digits and marks, Cyrillic, Greek
// and CJK, some 1,100 different characters outside a us layout; a blank
// every ninth character, none at either end.
std::string random_text(std::size_t length, unsigned seed) {
  std::vector<char32_t> pool;
  for (char32_t ch = 0x21; ch <= 0x7E; ++ch) pool.push_back(ch);
  for (char32_t ch = 0x410; ch <= 0x44F; ++ch) pool.push_back(ch);
  for (char32_t ch = 0x3B1; ch <= 0x3C9; ++ch) pool.push_back(ch);
  for (char32_t ch = 0x4E00; ch < 0x4E00 + 1000 * 7; ch += 7) pool.push_back(ch);
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    append_utf8(text, i % 9 == 4 ? U' ' : pool[random() % pool.size()]);
  }
  return text;
}

// A program of the test's own, ended with the test.
class Program {
 public:
  explicit Program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 250 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(20ms);
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The page reports the text it holds, every keydown key that is not the
// character typed there, and a click once it came. Characters beyond U+FFFF
// are left out: Chromium hands those to its input method and reports
// "Process" whatever the key map says.
constexpr const char* PAGE = R"(<!doctype html><meta charset="utf-8"><title>boot</title>
<textarea id="t" style="width:90vw;height:80vh"></textarea>
<script>
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock', 'AltGraph']);
const area = document.getElementById('t');
const keys = [];
let clicked = false;
area.addEventListener('keydown', e => { if (!MODIFIERS.has(e.key)) keys.push(e.key); });
document.addEventListener('mousedown', () => { clicked = true; });
area.focus();
setInterval(() => {
  const text = Array.from(area.value);
  const wrong = keys.filter((key, i) => key !== text[i]).slice(0, 10);
  document.title = (clicked ? 'clicked ' : 'ready ') +
      JSON.stringify({n: text.length, keys: keys.length, wrong, text: area.value});
}, 50);
</script>)";

std::string data_url(std::string_view page) {
  std::string url = "data:text/html;charset=utf-8,";
  const char* hex = "0123456789ABCDEF";
  for (unsigned char byte : page) {
    if (std::isalnum(byte)) {
      url += static_cast<char>(byte);
    } else {
      url += '%';
      url += hex[byte >> 4];
      url += hex[byte & 15];
    }
  }
  return url;
}

class X11TypingReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_display()) GTEST_SKIP() << "needs a display";
    display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    // A window of a foreign program goes away under the test's feet.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ASSERT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
    work = fs::temp_directory_path() / ("kavren-typing-test-" + std::to_string(getpid()));
    fs::create_directories(work);
  }

  void TearDown() override {
    if (!display) return;
    XCloseDisplay(display);
    fs::remove_all(work);
    EXPECT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
  }

  std::unique_ptr<InputSimulator> simulator() {
    auto opened = input.open_simulator();
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? std::move(*opened) : nullptr;
  }

  std::vector<Window> managed_windows() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
      auto* list = reinterpret_cast<Window*>(data);
      windows.assign(list, list + count);
    }
    if (data) XFree(data);
    return windows;
  }

  std::optional<unsigned long> pid_of(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> pid;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
      pid = *reinterpret_cast<unsigned long*>(data);
    }
    if (data) XFree(data);
    return pid;
  }

  std::string title(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 16,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return text;
  }

  static bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return done();
  }

  std::optional<Window> wait_window(const std::function<bool(Window)>& is_it) {
    std::optional<Window> found;
    wait_until(
        [&] {
          for (Window window : managed_windows()) {
            if (is_it(window)) found = window;
          }
          return found.has_value();
        },
        60s);
    return found;
  }

  bool has_focus(Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (focus != None && focus != PointerRoot && focus != DefaultRootWindow(display)) {
      if (focus == window) return true;
      Window root = None, parent = None, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      focus = parent;
    }
    return false;
  }

  // Asks the window manager for the window and waits for the focus to be in
  // it (a program may take a moment to accept it after mapping).
  bool activate(Window window) {
    return wait_until(
        [&] {
          XEvent message{};
          message.xclient.type = ClientMessage;
          message.xclient.window = window;
          message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
          message.xclient.format = 32;
          message.xclient.data.l[0] = 2;
          XSendEvent(display, DefaultRootWindow(display), False,
                     SubstructureRedirectMask | SubstructureNotifyMask, &message);
          XSync(display, False);
          return wait_until([&] { return has_focus(window); }, 1s);
        },
        30s);
  }

  std::vector<std::uint32_t> xkb_keymap() {
    XkbDescPtr xkb = XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
    std::vector<std::uint32_t> keys;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
      const XkbSymMapRec& map = xkb->map->key_sym_map[code];
      keys.insert(keys.end(), {map.group_info, map.width, map.kt_index[0], map.kt_index[1]});
      for (int i = 0; i < XkbKeyNumSyms(xkb, code); ++i) {
        keys.push_back(static_cast<std::uint32_t>(XkbKeySymsPtr(xkb, code)[i]));
      }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return keys;
  }

  unsigned locked_mods() {
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }

  // After the grace period of the spare codes, the map is as it was.
  bool keymap_returns_to(const std::vector<std::uint32_t>& before) {
    return wait_until([&] { return xkb_keymap() == before; },
                      std::chrono::seconds(x11::SPARE_KEYS_GRACE_MS / 1000 + 5));
  }

  // An xterm that hands what it is typed to cat, which appends it to `file`
  // as it comes; focused. `resources`: -xrm lines.
  std::unique_ptr<Program> start_xterm(const fs::path& file,
                                       const std::vector<std::string>& resources = {}) {
    std::ofstream(file).flush();
    std::vector<std::string> argv{"xterm", "-geometry", "100x30+0+0"};
    for (const std::string& resource : resources) argv.insert(argv.end(), {"-xrm", resource});
    argv.insert(argv.end(),
                {"-e", "sh", "-c", "stty -icanon; exec cat >> '" + file.string() + "'"});
    auto xterm = std::make_unique<Program>(argv);
    const auto window = wait_window([&](Window w) { return pid_of(w) == xterm->pid(); });
    if (!window) {
      ADD_FAILURE() << "xterm never showed its window";
      return nullptr;
    }
    if (!activate(*window)) {
      ADD_FAILURE() << "xterm never got the focus";
      return nullptr;
    }
    return xterm;
  }

  // What `file` holds once it is `expected`, or after `limit`.
  static std::string file_becomes(const fs::path& file, const std::string& expected,
                                  std::chrono::seconds limit) {
    std::string got;
    wait_until(
        [&] {
          std::ifstream in(file, std::ios::binary);
          got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          return got == expected;
        },
        limit);
    return got;
  }

  // A Chromium window on the page, focused.
  std::unique_ptr<Program> start_chromium(std::optional<Window>& window) {
    auto chromium = std::make_unique<Program>(std::vector<std::string>{
        "chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-gpu",
        "--disable-extensions", "--password-store=basic",
        "--user-data-dir=" + (work / "profile").string(), "--app=" + data_url(PAGE)});
    window = wait_window([&](Window w) { return title(w).starts_with("ready "); });
    if (!window) {
      ADD_FAILURE() << "chromium never showed the page";
      return nullptr;
    }
    if (!activate(*window)) {
      ADD_FAILURE() << "chromium never got the focus";
      return nullptr;
    }
    return chromium;
  }

  // The page's report once its title starts with `head` and it holds
  // `characters` characters.
  std::optional<nlohmann::json> page_report(Window window, std::string_view head, int characters) {
    nlohmann::json report;
    const bool arrived = wait_until(
        [&] {
          const std::string now = title(window);
          if (!now.starts_with(head)) return false;
          report = nlohmann::json::parse(now.substr(head.size()), nullptr, false);
          return !report.is_discarded() && report.value("n", 0) == characters;
        },
        30s);
    if (!arrived) return std::nullopt;
    return report;
  }

  x11::X11Input input;
  Display* display = nullptr;
  fs::path work;
};

int characters_in(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

// Two pages of spare codes (some 460 different characters, where the codes
// of Xvfb's us layout hold 288), so the codes change while xterm may still
// be reading keys; Caps Lock on. cat writes what xterm sends it as it comes.
TEST_F(X11TypingReceiverTest, XtermGetsALongTextWhole) {
  if (!installed("xterm")) GTEST_SKIP() << "needs xterm";
  const fs::path file = work / "typed";
  const auto xterm = start_xterm(file);
  ASSERT_TRUE(xterm);
  const std::string typed = random_text(700, 3);
  const std::vector<std::uint32_t> keymap = xkb_keymap();
  XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask);
  XSync(display, False);
  auto sim = simulator();
  ASSERT_TRUE(sim);
  ASSERT_TRUE(sim->type_text(typed).ok());
  sim.reset();
  const std::string got = file_becomes(file, typed, 10s);
  EXPECT_EQ(got, typed);
  EXPECT_EQ(locked_mods() & LockMask, static_cast<unsigned>(LockMask));
  EXPECT_TRUE(keymap_returns_to(keymap));
  XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
  XSync(display, False);
}

// Characters whose old-style keysym Xlib reads as another character or none
// (xterm translates keys with Xlib's table), and noncharacters.
TEST_F(X11TypingReceiverTest, XtermGetsTheCharactersTheTablesReadOtherwise) {
  if (!installed("xterm")) GTEST_SKIP() << "needs xterm";
  const fs::path file = work / "typed";
  const auto xterm = start_xterm(file);
  ASSERT_TRUE(xterm);
  std::string typed;
  for (char32_t ch : test::misread_characters() + test::NONCHARACTERS) append_utf8(typed, ch);
  auto sim = simulator();
  ASSERT_TRUE(sim);
  ASSERT_TRUE(sim->type_text(typed).ok());
  EXPECT_EQ(file_becomes(file, typed, 10s), typed);
}

// Short lines, each with a few characters outside the layout, typed one after
// the other into an xterm that is stopped while each is typed and let go
// 300 ms after the action answered: every line arrives whole, though xterm
// reads its keys after the action and takes part in no ping. The lines need
// more keysyms (350) than the spare codes hold at once (288 on Xvfb's us
// layout), so codes are bound again meanwhile.
TEST_F(X11TypingReceiverTest, ShortLinesReachAnXtermThatReadsThemLate) {
  if (!installed("xterm")) GTEST_SKIP() << "needs xterm";
  const fs::path file = work / "typed";
  const auto xterm = start_xterm(file);
  ASSERT_TRUE(xterm);
  const std::vector<std::uint32_t> keymap = xkb_keymap();
  std::vector<char32_t> pool;
  for (char32_t ch = 0xC0; ch <= 0xFF; ++ch) pool.push_back(ch);
  for (char32_t ch = 0x410; ch <= 0x44F; ++ch) pool.push_back(ch);
  for (char32_t ch = 0x4E00; pool.size() < 400; ch += 5) pool.push_back(ch);
  std::shuffle(pool.begin(), pool.end(), std::mt19937(17));
  std::size_t next = 0;
  std::string expected;
  for (int line = 0; line < 140; ++line) {
    std::string text = "line " + std::to_string(line) + ":";
    for (int i = 0, count = 1 + line % 4; i < count; ++i) {
      text += ' ';
      append_utf8(text, pool[next++ % pool.size()]);
    }
    text += '\n';
    expected += text;
    auto sim = simulator();
    ASSERT_TRUE(sim);
    kill(xterm->pid(), SIGSTOP);
    const bool typed = sim->type_text(text).ok();
    sim.reset();
    std::this_thread::sleep_for(300ms);
    kill(xterm->pid(), SIGCONT);
    ASSERT_TRUE(typed) << "line " << line;
    // A moment to run before it is stopped again: stopped for good, it would
    // owe keys beyond the grace period of the codes.
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(file_becomes(file, expected, 20s), expected);
  EXPECT_TRUE(keymap_returns_to(keymap));
}

// A modifier that the layout gives another meaning selects no level of the
// spare codes: with Meta on Mod5 beside Level3, an xterm whose Meta sends
// Escape (as readline and Emacs users set it) would send a key with Mod5 as
// Escape and its character. Under ru every ASCII letter goes through a spare
// code, more of them than the first two levels of the group in use hold.
TEST_F(X11TypingReceiverTest, XtermGetsTheTextWhereMod5IsMetaToo) {
  if (!installed("xterm") || !installed("setxkbmap")) GTEST_SKIP() << "needs xterm and setxkbmap";
  const std::string layout = test::current_layout();
  struct LayoutBack {
    std::string layout;
    ~LayoutBack() { (void)std::system(("setxkbmap -layout " + layout).c_str()); }
  } back{layout};
  ASSERT_EQ(std::system("setxkbmap -layout ru"), 0);
  // A key is on one modifier only: Meta_L leaves Mod1.
  const KeyCode meta = XKeysymToKeycode(display, XK_Meta_L);
  XModifierKeymap* map = XGetModifierMapping(display);
  map = XDeleteModifiermapEntry(map, meta, Mod1MapIndex);
  map = XInsertModifiermapEntry(map, meta, Mod5MapIndex);
  ASSERT_EQ(XSetModifierMapping(display, map), MappingSuccess);
  XFreeModifiermap(map);
  XSync(display, False);
  ASSERT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
  const fs::path file = work / "typed";
  const auto xterm = start_xterm(file, {"*metaSendsEscape: true"});
  ASSERT_TRUE(xterm);
  std::string typed = "The quick brown fox jumps over the lazy dog.";
  for (char ch = '!'; ch <= '~'; ++ch) typed += ch;
  auto sim = simulator();
  ASSERT_TRUE(sim);
  ASSERT_TRUE(sim->type_text(typed).ok());
  EXPECT_EQ(file_becomes(file, typed, 10s), typed);
}

TEST_F(X11TypingReceiverTest, ChromiumSeesTheLetterInEveryKeydownAndTheClickAfter) {
  if (!installed("chromium")) GTEST_SKIP() << "needs chromium";
  std::optional<Window> window;
  const auto chromium = start_chromium(window);
  ASSERT_TRUE(chromium);
  const std::string typed = random_text(300, 5);
  const std::vector<std::uint32_t> keymap = xkb_keymap();
  auto sim = simulator();
  ASSERT_TRUE(sim);
  ASSERT_TRUE(sim->type_text(typed).ok());
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, *window, &attributes);
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display, *window, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  ASSERT_TRUE(sim->move_to(x, y).ok());
  ASSERT_TRUE(sim->send_button(MouseButton::left, Direction::click).ok());
  sim.reset();
  const int characters = characters_in(typed);
  const std::optional<nlohmann::json> report = page_report(*window, "clicked ", characters);
  ASSERT_TRUE(report) << title(*window);
  EXPECT_EQ(report->value("text", ""), typed);
  EXPECT_EQ(report->value("keys", 0), characters);
  EXPECT_EQ((*report)["wrong"], nlohmann::json::array()) << report->dump();
  EXPECT_TRUE(keymap_returns_to(keymap));
}

// Chromium turns keysyms into text with a table of its own and GTK's. Its
// keydown events report characters beyond U+FFFF as "Process" (it hands
// them to its input method), the others as themselves.
TEST_F(X11TypingReceiverTest, ChromiumGetsTheCharactersTheTablesReadOtherwise) {
  if (!installed("chromium")) GTEST_SKIP() << "needs chromium";
  std::optional<Window> window;
  const auto chromium = start_chromium(window);
  ASSERT_TRUE(chromium);
  std::string typed;
  int beyond = 0;
  for (char32_t ch : test::misread_characters() + test::NONCHARACTERS) {
    append_utf8(typed, ch);
    if (ch > 0xFFFF) ++beyond;
  }
  auto sim = simulator();
  ASSERT_TRUE(sim);
  ASSERT_TRUE(sim->type_text(typed).ok());
  const std::optional<nlohmann::json> report = page_report(*window, "ready ", characters_in(typed));
  ASSERT_TRUE(report) << title(*window);
  EXPECT_EQ(report->value("text", ""), typed);
  EXPECT_EQ((*report)["wrong"], nlohmann::json(std::vector<std::string>(beyond, "Process")))
      << report->dump();
}

}  // namespace
}  // namespace kavren

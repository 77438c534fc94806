// Typing into real receivers on the running X server, through perform_action
// as pc_act calls it. Needs DISPLAY with a window manager; bench/typing starts
// Xvfb and openbox when there is none.
//
//   x11_typing_bench [--receivers=xterm,gtk,chromium] [--layouts=us,de,ru]
//                    [--long=2000] [--short=300] [--seed=N] [--pool=N]
//                    [--scripts=cyrillic,greek,cjk,emoji] [--cases=ascii,mixed,...]
//
// For each layout and receiver: an ASCII text and a mixed text (Cyrillic,
// Greek, CJK, emoji) of --long characters, with the characters per second
// until the receiver holds the whole text and the characters that did not
// arrive as themselves (changed or lost); then a mixed and an ASCII text of
// --short characters, with the key-map notifications a client receives, the
// window manager's CPU time until it is idle again and the delay of a click
// sent right after the text; last, "old-style": every character beyond
// Latin-1 that xkbcommon gives an old-style keysym, which each receiver reads
// with a table of its own, and "nonchars": noncharacters. Receivers:
// xterm running `cat` into a file, a zenity entry (GTK), and a Chromium
// window (bench/typing_page.html, which also checks the keydown keys).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "core/utf8.h"
#include "pc/input.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/x11_input.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// --- texts -----------------------------------------------------------------

std::u32string decode(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (auto ch = kavren::next_scalar(text, pos)) out += *ch;
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  for (char32_t ch : text) kavren::append_utf8(out, ch);
  return out;
}

// Printable ASCII, blanks included.
std::u32string ascii_text(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> pick(0x20, 0x7E);
  std::u32string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char32_t>(pick(random));
  return text;
}

// Cyrillic, Greek, 150 CJK ideographs and 80 emoji in equal shares (at most
// `pool` different characters of each), with a blank now and then; never a
// blank at either end, which a receiver may trim.
std::u32string mixed_text(std::mt19937& random, std::size_t length, std::size_t pool,
                          const std::vector<std::string>& scripts) {
  std::vector<char32_t> cyrillic, greek, cjk, emoji;
  for (char32_t ch = 0x410; ch <= 0x44F; ++ch) cyrillic.push_back(ch);
  cyrillic.push_back(0x401);
  cyrillic.push_back(0x451);
  for (char32_t ch = 0x391; ch <= 0x3C9; ++ch) {
    if (ch != 0x3A2 && (ch <= 0x3A9 || ch >= 0x3B1)) greek.push_back(ch);
  }
  for (char32_t ch = 0x4E00; cjk.size() < 150; ch += 7) cjk.push_back(ch);
  for (char32_t ch = 0x1F600; ch < 0x1F650; ++ch) emoji.push_back(ch);
  std::vector<const std::vector<char32_t>*> pools;
  const std::map<std::string, std::vector<char32_t>*> named = {
      {"cyrillic", &cyrillic}, {"greek", &greek}, {"cjk", &cjk}, {"emoji", &emoji}};
  for (const std::string& name : scripts) {
    if (auto found = named.find(name); found != named.end()) {
      found->second->resize(std::min(found->second->size(), pool));
      pools.push_back(found->second);
    }
  }
  std::uniform_int_distribution<std::size_t> script(0, pools.size() - 1);
  std::uniform_int_distribution<int> blank(0, 7);
  std::u32string text;
  while (text.size() < length) {
    if (blank(random) == 0 && !text.empty() && text.back() != U' ' && text.size() + 1 < length) {
      text += U' ';
      continue;
    }
    const auto& chosen = *pools[script(random)];
    text += chosen[std::uniform_int_distribution<std::size_t>(0, chosen.size() - 1)(random)];
  }
  return text;
}

// Every character beyond Latin-1 that xkbcommon gives an old-style keysym,
// in order.
std::u32string old_style_text() {
  std::u32string text;
  for (char32_t ch = 0x100; ch <= 0x10FFFF; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
    if (keysym != 0 && keysym < 0x1000000) text += ch;
  }
  return text;
}

// Characters of `expected` missing from `got`, in order: a character that
// arrived as another counts too.
std::size_t lost(const std::u32string& expected, const std::u32string& got) {
  std::vector<std::size_t> previous(got.size() + 1), current(got.size() + 1);
  for (std::size_t i = 1; i <= expected.size(); ++i) {
    for (std::size_t j = 1; j <= got.size(); ++j) {
      current[j] = expected[i - 1] == got[j - 1] ? previous[j - 1] + 1
                                                 : std::max(previous[j], current[j - 1]);
    }
    std::swap(previous, current);
  }
  return expected.size() - previous[got.size()];
}

// --- processes -------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output, when captured

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept
      : pid(std::exchange(other.pid, -1)), out(std::exchange(other.out, -1)) {}
  Child& operator=(Child&& other) noexcept {
    stop();
    pid = std::exchange(other.pid, -1);
    out = std::exchange(other.out, -1);
    return *this;
  }
  ~Child() { stop(); }

  void stop() {
    if (out >= 0) close(out);
    out = -1;
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(20ms);
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    pid = -1;
  }
};

Child spawn(const std::vector<std::string>& argv, bool capture = false) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_fds[2] = {-1, -1};
  if (capture && pipe(pipe_fds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Child child;
  if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  child.out = pipe_fds[0];
  return child;
}

int run(const std::vector<std::string>& argv) {
  Child child = spawn(argv);
  int status = 0;
  waitpid(child.pid, &status, 0);
  child.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CPU time of a process, user and system, in milliseconds.
double cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return 0;
  std::istringstream fields(line.substr(close_paren + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The window manager's process: one named openbox (or given by
// KAVREN_WM_PID) on this display.
pid_t window_manager_pid() {
  if (const char* given = std::getenv("KAVREN_WM_PID")) return static_cast<pid_t>(std::atoi(given));
  const std::string display = std::getenv("DISPLAY");
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "openbox") continue;
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environment, variable, '\0')) {
      if (variable == "DISPLAY=" + display) return static_cast<pid_t>(std::stoi(name));
    }
  }
  return -1;
}

// Waits until the process spent no CPU for a second; the CPU it spent since
// `before` and when it last did, in ms after `from`.
struct Idle {
  double cpu_ms = 0;
  double busy_until_ms = 0;
};
Idle wait_idle(pid_t pid, double before, Clock::time_point from,
               std::chrono::seconds limit = 120s) {
  const auto end = Clock::now() + limit;
  double last = cpu_ms(pid);
  auto last_change = Clock::now();
  while (Clock::now() < end && Clock::now() - last_change < 1s) {
    std::this_thread::sleep_for(50ms);
    const double now = cpu_ms(pid);
    if (now != last) {
      last = now;
      last_change = Clock::now();
    }
  }
  return {last - before, std::chrono::duration<double, std::milli>(last_change - from).count()};
}

// --- X helpers ---------------------------------------------------------------

std::optional<unsigned long> cardinal(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data) XFree(data);
  return value;
}

std::string utf8_title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 20,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

std::vector<Window> client_windows(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 4096, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    auto* list = reinterpret_cast<Window*>(data);
    windows.assign(list, list + count);
  }
  if (data) XFree(data);
  return windows;
}

// A managed window whose test says it is the one, once it is there.
std::optional<Window> wait_window(Display* display, const std::function<bool(Window)>& is_it,
                                  std::chrono::seconds limit = 30s) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    for (Window window : client_windows(display)) {
      if (is_it(window)) return window;
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

Window focus_top(Display* display) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

// Asks the window manager to activate the window and waits for the focus to
// be in it.
bool activate(Display* display, Window window) {
  const auto end = Clock::now() + 10s;
  while (Clock::now() < end) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(display, False);
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(25ms);
      Window focus = focus_top(display);
      while (focus && focus != PointerRoot && focus != DefaultRootWindow(display)) {
        if (focus == window) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
      }
    }
  }
  return false;
}

// Counts the keyboard notifications a client receives.
class Watcher {
 public:
  Watcher() : display_(XOpenDisplay(nullptr)) {
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(display_, &opcode, &xkb_event_, &error, &major, &minor);
    const unsigned long kinds = XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, kinds, kinds);
    // The server reports each change once per device of the keyboard; the
    // core keyboard's reports count.
    if (XkbDescPtr xkb = XkbGetMap(display_, XkbKeyTypesMask, XkbUseCoreKbd)) {
      core_device_ = xkb->device_spec;
      XkbFreeKeyboard(xkb, 0, True);
    }
    XSync(display_, False);
    thread_ = std::thread([this] { loop(); });
  }
  ~Watcher() {
    done_ = true;
    thread_.join();
    XCloseDisplay(display_);
  }

  struct Counts {
    int map = 0, new_keyboard = 0, state = 0, core = 0;
  };
  Counts take() {
    return {map_.exchange(0), new_keyboard_.exchange(0), state_.exchange(0), core_.exchange(0)};
  }

 private:
  void loop() {
    while (!done_) {
      pollfd wait{ConnectionNumber(display_), POLLIN, 0};
      poll(&wait, 1, 20);
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
          ++core_;
        } else if (event.type == xkb_event_) {
          const auto& any = reinterpret_cast<XkbEvent&>(event).any;
          if (any.device != core_device_) continue;
          if (any.xkb_type == XkbMapNotify) ++map_;
          if (any.xkb_type == XkbNewKeyboardNotify) ++new_keyboard_;
          if (any.xkb_type == XkbStateNotify) ++state_;
        }
      }
    }
  }

  Display* display_;
  int xkb_event_ = 0;
  unsigned core_device_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<int> map_{0}, new_keyboard_{0}, state_{0}, core_{0};
  std::thread thread_;
};

// A small managed window of the bench's own, away from the receivers, for
// clicks: how long a button press takes to reach a window.
class Probe {
 public:
  Probe() : display_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x884422;
    attributes.event_mask = ButtonPressMask;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), X, Y, SIZE, SIZE, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = X;
    hints.y = Y;
    XSetWMNormalHints(display_, window_, &hints);
    XStoreName(display_, window_, "typing-bench-probe");
    XMapWindow(display_, window_);
    XSync(display_, False);
    wait_window(display_, [&](Window w) { return w == window_; });
    std::this_thread::sleep_for(300ms);
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), SIZE / 2, SIZE / 2,
                          &center_x_, &center_y_, &child);
  }
  ~Probe() { XCloseDisplay(display_); }

  // Milliseconds from the click to its press reaching the window; none when
  // it never did within a minute.
  std::optional<double> click() {
    while (XPending(display_)) {
      XEvent stale;
      XNextEvent(display_, &stale);
    }
    XTestFakeMotionEvent(display_, DefaultScreen(display_), center_x_, center_y_, CurrentTime);
    XSync(display_, False);
    const auto sent = Clock::now();
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    while (ms_since(sent) < 60000) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ButtonPress) return ms_since(sent);
      }
      pollfd wait{ConnectionNumber(display_), POLLIN, 0};
      poll(&wait, 1, 5);
    }
    return std::nullopt;
  }

 private:
  static constexpr int X = 1600, Y = 900, SIZE = 120;
  Display* display_;
  Window window_ = 0;
  int center_x_ = 0, center_y_ = 0;
};

// --- receivers ---------------------------------------------------------------

kavren::Result<void> act(kavren::Action action) {
  static const kavren::x11::X11Input input;
  static const kavren::posix::PosixClock clock;
  return kavren::perform_action(std::move(action), input, clock);
}

kavren::Result<void> type(const std::u32string& text) {
  kavren::Action action;
  action.type = "type";
  action.text = encode(text);
  return act(std::move(action));
}

kavren::Result<void> key(const std::string& keys) {
  kavren::Action action;
  action.type = "key";
  action.keys = keys;
  return act(std::move(action));
}

struct Arrival {
  std::u32string text;
  double ms = 0;                       // from the start of the call until the whole text was there
  std::optional<nlohmann::json> page;  // what the browser page reports
};

class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual std::string name() const = 0;
  // Empty and focused, ready for `text`.
  virtual bool prepare(const std::u32string& text) = 0;
  // Everything that arrived, waiting for the whole text (or until nothing
  // more came for a few seconds).
  virtual Arrival collect(const std::u32string& text, Clock::time_point start) = 0;
  // Focus back after a click elsewhere.
  virtual bool refocus() = 0;
};

class XtermReceiver : public Receiver {
 public:
  XtermReceiver(Display* display, const fs::path& dir)
      : display_(display), file_(dir / "xterm.out") {}
  std::string name() const override { return "xterm"; }

  bool prepare(const std::u32string&) override {
    if (!window_) {
      std::ofstream(file_).flush();
      child_ = spawn({"xterm", "-geometry", "120x40+0+0", "-e", "sh", "-c",
                      "stty -icanon; exec cat >> '" + file_.string() + "'"});
      const pid_t pid = child_.pid;
      window_ = wait_window(display_, [&](Window w) {
        return cardinal(display_, w, "_NET_WM_PID") == static_cast<unsigned long>(pid);
      });
      if (!window_) return false;
      std::this_thread::sleep_for(500ms);
    }
    fs::resize_file(file_, 0);
    return activate(display_, *window_);
  }

  Arrival collect(const std::u32string& text, Clock::time_point start) override {
    Arrival arrival;
    auto last_change = Clock::now();
    std::size_t last_size = 0;
    while (Clock::now() - last_change < 3s) {
      std::ifstream in(file_, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.size() != last_size) {
        last_size = bytes.size();
        last_change = Clock::now();
        arrival.text = decode(bytes);
        arrival.ms = ms_since(start);
        if (arrival.text == text) break;
      }
      std::this_thread::sleep_for(2ms);
    }
    return arrival;
  }

  bool refocus() override { return window_ && activate(display_, *window_); }

 private:
  Display* display_;
  fs::path file_;
  Child child_;
  std::optional<Window> window_;
};

// A fresh zenity entry per text; Return makes it print the entry.
class GtkReceiver : public Receiver {
 public:
  explicit GtkReceiver(Display* display) : display_(display) {}
  std::string name() const override { return "gtk"; }

  bool prepare(const std::u32string&) override {
    child_ = spawn({"zenity", "--entry", "--width=900", "--title=typing-bench-entry"}, true);
    const pid_t pid = child_.pid;
    window_ = wait_window(display_, [&](Window w) {
      return cardinal(display_, w, "_NET_WM_PID") == static_cast<unsigned long>(pid);
    });
    if (!window_) return false;
    std::this_thread::sleep_for(500ms);
    return activate(display_, *window_);
  }

  Arrival collect(const std::u32string&, Clock::time_point start) override {
    Arrival arrival;
    (void)key("enter");
    std::string out;
    char buffer[65536];
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
      pollfd wait{child_.out, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) continue;
      const ssize_t got = read(child_.out, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    arrival.ms = ms_since(start);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    arrival.text = decode(out);
    child_.stop();
    window_.reset();
    return arrival;
  }

  bool refocus() override { return window_ && activate(display_, *window_); }

 private:
  Display* display_;
  Child child_;
  std::optional<Window> window_;
};

// A Chromium window on bench/typing_page.html, served from a folder of the
// bench's own with the expected text beside it.
class ChromiumReceiver : public Receiver {
 public:
  ChromiumReceiver(Display* display, const fs::path& dir, const fs::path& page)
      : display_(display), dir_(dir / "chromium") {
    fs::create_directories(dir_);
    fs::copy_file(page, dir_ / "page.html", fs::copy_options::overwrite_existing);
    port_ = 20000 + getpid() % 20000;
  }
  std::string name() const override { return "chromium"; }

  bool prepare(const std::u32string& text) override {
    std::ofstream(dir_ / "expected.txt", std::ios::binary) << encode(text);
    if (!window_) {
      server_ = spawn({"python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port_),
                       "--directory", dir_.string()});
      std::this_thread::sleep_for(500ms);
      browser_ = spawn({"chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                        "--disable-gpu", "--password-store=basic", "--disable-extensions",
                        "--user-data-dir=" + (dir_ / "profile").string(),
                        "--app=http://127.0.0.1:" + std::to_string(port_) + "/page.html"});
      window_ = wait_window(
          display_, [&](Window w) { return utf8_title(display_, w).starts_with("ready "); }, 60s);
      if (!window_) return false;
      if (!activate(display_, *window_)) return false;
      const auto first = page_state("ready ");
      round_ = first ? first->value("round", 0) : 0;
    }
    if (!activate(display_, *window_)) return false;
    (void)key("f2");
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
      const auto state = page_state("ready ");
      if (state && state->value("round", 0) > round_ && state->value("n", -1) == 0) {
        round_ = state->value("round", 0);
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  Arrival collect(const std::u32string& text, Clock::time_point start) override {
    Arrival arrival;
    auto last_change = Clock::now();
    int last_n = -1;
    while (Clock::now() - last_change < 3s) {
      const auto state = page_state("ready ");
      if (state && state->value("n", -1) != last_n) {
        last_n = state->value("n", -1);
        last_change = Clock::now();
        arrival.ms = ms_since(start);
        if (last_n == static_cast<int>(text.size())) break;
      }
      std::this_thread::sleep_for(5ms);
    }
    // A click sent after the text may still be on its way.
    while (clicked_at_ && ms_since(start) < 90000) {
      const auto state = page_state("ready ");
      if (state && state->value("down", std::int64_t{0}) != 0) break;
      std::this_thread::sleep_for(5ms);
    }
    (void)refocus();
    (void)key("f4");
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (auto final = page_state("final ")) {
        arrival.page = final;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    return arrival;
  }

  bool refocus() override { return window_ && activate(display_, *window_); }

  // Clicks into the page; the page notes when its mousedown handler ran.
  void click_page() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, *window_, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, *window_, DefaultRootWindow(display_), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
    const std::int64_t sent = wall_ms();
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    clicked_at_ = sent;
  }
  void forget_click() { clicked_at_ = 0; }
  std::int64_t clicked_at() const { return clicked_at_; }

 private:
  std::optional<nlohmann::json> page_state(std::string_view head) {
    const std::string title = utf8_title(display_, *window_);
    if (!title.starts_with(head)) return std::nullopt;
    auto parsed = nlohmann::json::parse(title.substr(head.size()), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
  }

  Display* display_;
  fs::path dir_;
  int port_ = 0;
  Child server_, browser_;
  std::optional<Window> window_;
  int round_ = 0;
  std::int64_t clicked_at_ = 0;
};

// --- the run -------------------------------------------------------------------

struct Options {
  std::vector<std::string> receivers{"xterm", "gtk", "chromium"};
  std::vector<std::string> layouts{"us", "de", "ru"};
  std::size_t long_length = 2000;
  std::size_t short_length = 300;
  unsigned seed = 1;
  std::size_t pool = 1000;  // most different characters per script of the mixed texts
  std::vector<std::string> scripts{"cyrillic", "greek", "cjk", "emoji"};
  std::vector<std::string> cases{"ascii",       "mixed",     "ascii-short",
                                 "mixed-short", "old-style", "nonchars"};
};

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = arg.substr(arg.find('=') + 1);
    if (arg.starts_with("--receivers=")) options.receivers = split(value);
    if (arg.starts_with("--layouts=")) options.layouts = split(value);
    if (arg.starts_with("--long=")) options.long_length = std::stoul(value);
    if (arg.starts_with("--short=")) options.short_length = std::stoul(value);
    if (arg.starts_with("--seed=")) options.seed = static_cast<unsigned>(std::stoul(value));
    if (arg.starts_with("--pool=")) options.pool = std::stoul(value);
    if (arg.starts_with("--scripts=")) options.scripts = split(value);
    if (arg.starts_with("--cases=")) options.cases = split(value);
  }
  return options;
}

// The layout setxkbmap reports now, to put it back at the end.
std::string current_layout() {
  Child query = spawn({"setxkbmap", "-query"}, true);
  std::string out;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(query.out, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(got));
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("layout:")) return line.substr(line.find_first_not_of(' ', 7));
  }
  return "us";
}

std::size_t distinct(const std::u32string& text) {
  return std::set<char32_t>(text.begin(), text.end()).size();
}

}  // namespace

int main(int argc, char** argv) {
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name || !*display_name) {
    std::fprintf(stderr, "x11_typing_bench: needs DISPLAY with a window manager (bench/typing)\n");
    return 2;
  }
  const Options options = parse(argc, argv);
  // Windows come and go under the bench's feet (a receiver that exits).
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = XOpenDisplay(nullptr);
  const pid_t wm = window_manager_pid();
  const fs::path dir = fs::temp_directory_path() / ("kavren-typing-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path page_source = fs::path(KAVREN_SOURCE_DIR) / "bench" / "typing_page.html";
  const std::string layout_before = current_layout();
  std::mt19937 random(options.seed);
  Watcher watcher;
  Probe probe;

  std::printf("%-6s %-9s %-12s %6s %8s %9s %9s %6s  %s\n", "layout", "receiver", "text", "chars",
              "distinct", "call ms", "arrive ms", "wrong", "chars/s, notes");
  for (const std::string& layout : options.layouts) {
    run({"setxkbmap", "-layout", layout});
    if (wm > 0) wait_idle(wm, cpu_ms(wm), Clock::now());
    for (const std::string& which : options.receivers) {
      std::unique_ptr<Receiver> receiver;
      if (which == "xterm") receiver = std::make_unique<XtermReceiver>(display, dir);
      if (which == "gtk") receiver = std::make_unique<GtkReceiver>(display);
      if (which == "chromium")
        receiver = std::make_unique<ChromiumReceiver>(display, dir, page_source);
      if (!receiver) continue;
      struct Case {
        std::string name;
        std::u32string text;
        bool extras;
      };
      const std::vector<Case> all = {
          {"ascii", ascii_text(random, options.long_length), false},
          {"mixed", mixed_text(random, options.long_length, options.pool, options.scripts), false},
          {"ascii-short", ascii_text(random, options.short_length), true},
          {"mixed-short", mixed_text(random, options.short_length, options.pool, options.scripts),
           true},
          {"old-style", old_style_text(), false},
          {"nonchars", U"a\uFDD0 b\uFDEF c\uFFFE d\uFFFF e\U0001FFFE f\U0010FFFF", false},
      };
      for (const Case& c : all) {
        if (std::find(options.cases.begin(), options.cases.end(), c.name) == options.cases.end()) {
          continue;
        }
        if (wm > 0) wait_idle(wm, cpu_ms(wm), Clock::now());
        if (!receiver->prepare(c.text)) {
          std::printf("%-6s %-9s %-12s could not prepare the receiver\n", layout.c_str(),
                      receiver->name().c_str(), c.name.c_str());
          continue;
        }
        if (wm > 0) wait_idle(wm, cpu_ms(wm), Clock::now());
        watcher.take();
        const double wm_before = wm > 0 ? cpu_ms(wm) : 0;
        const auto start = Clock::now();
        const kavren::Result<void> typed = type(c.text);
        const double call_ms = ms_since(start);
        std::string notes;
        auto* browser = dynamic_cast<ChromiumReceiver*>(receiver.get());
        if (c.extras) {
          if (browser) {
            browser->click_page();
          } else {
            const auto delay = probe.click();
            char text[64];
            std::snprintf(text, sizeof text, " click %.0f ms", delay.value_or(-1));
            notes += text;
            receiver->refocus();
          }
        }
        const Arrival arrival = receiver->collect(c.text, start);
        std::size_t missing = lost(c.text, arrival.text);
        if (arrival.page) {
          const auto& report = *arrival.page;
          missing = report.value("lost", c.text.size());
          char text[160];
          std::snprintf(text, sizeof text, " keydown %d: wrong key %d, Process %d",
                        report.value("keys", 0), report.value("wrong", 0),
                        report.value("process", 0));
          notes += text;
          if (browser && browser->clicked_at()) {
            const std::int64_t down = report.value("down", std::int64_t{0});
            std::snprintf(text, sizeof text, " click %.0f ms",
                          down ? static_cast<double>(down - browser->clicked_at()) : -1.0);
            notes += text;
            browser->forget_click();
          }
        }
        if (c.extras && wm > 0) {
          const Idle idle = wait_idle(
              wm, wm_before, start + std::chrono::microseconds(static_cast<long>(call_ms * 1000)));
          char text[96];
          std::snprintf(text, sizeof text, " wm cpu %.0f ms, wm busy %.0f ms after the call",
                        idle.cpu_ms, std::max(0.0, idle.busy_until_ms));
          notes += text;
        }
        if (c.extras) {
          std::this_thread::sleep_for(200ms);
          const Watcher::Counts counts = watcher.take();
          char text[128];
          std::snprintf(text, sizeof text, " notifies: map %d, new keyboard %d, core %d, state %d",
                        counts.map, counts.new_keyboard, counts.core, counts.state);
          notes += text;
        }
        if (!typed.ok()) notes += " ERROR " + typed.error();
        std::printf("%-6s %-9s %-12s %6zu %8zu %9.0f %9.0f %6zu  %.0f%s\n", layout.c_str(),
                    receiver->name().c_str(), c.name.c_str(), c.text.size(), distinct(c.text),
                    call_ms, arrival.ms, missing,
                    arrival.ms > 0 ? static_cast<double>(c.text.size()) * 1000.0 / arrival.ms : 0.0,
                    notes.c_str());
        std::fflush(stdout);
      }
    }
  }
  run({"setxkbmap", "-layout", layout_before});
  XCloseDisplay(display);
  fs::remove_all(dir);
  return 0;
}

// kavren-e2e FILE: starts the real program in this process on the current
// display, waits for the main window's start page, runs FILE as the body of an
// async function in that page's top frame and prints
//   each console.log line, then "RESULT <json>" (exit 0) or "ERROR <message>"
//   (exit 1); after 60 s (150 s in a sanitized build) it gives up (exit 2).
// FILE runs after tests/e2e/prelude.js in one function body, so it can use the
// prelude's helpers (expect, sleep, until, settle, failure, same, bytesOf,
// decodeImage) and these test-only globals:
//   __test.evalIn(label, code)  runs code as an async function body in the top
//                               frame of window `label`, resolves with its JSON
//   __test.opened()             texts handed to the opener so far
//   __test.openWindow(label, page)  builds a plain hidden window on a built-in page
//   __test.windowInfo(label)    {x, y, width, height, frame...} of a window
//   __test.started()            programs started so far: {program, args,
//                               noWindow} or {desktopEntry}
//   __test.home()               the run's own home folder (HOME, USERPROFILE;
//                               Desktop, Documents, Downloads, Pictures, Music,
//                               Videos and the XDG data and config folders
//                               inside it; caches stay the user's). Its
//                               "system-data" is the first folder of
//                               XDG_DATA_DIRS, before the system's own
//   __test.writeFile(path, base64)  writes a file, making its folders
//   __test.makeDir(path)        makes a folder and its parents
//   __test.symlink(path, target)    makes a symbolic link
//   __test.readFile(path)       the file's bytes in Base64, or null
//   __test.listDir(path)        the folder's names, sorted, or null
//                               (paths of these five: relative to the home
//                               folder, or absolute inside it)
//   __test.settled()            resolves once the window manager and the
//                               program are done placing the shown windows
//                               (with a manager that never answers
//                               frame-extents requests: once they have not
//                               moved for 200 ms)
//   __test.xInfo(label)         the window as the X server sees it: {exists,
//                               mapped, iconified, above, stack (its top-level
//                               frame's place among the root's children,
//                               bottom first), x, y, width, height (root),
//                               shape (its bounding shape's extents [x, y,
//                               width, height], or null when it has none)}
//   __test.moveWindow(label, x, y)  asks the window manager to move it
//   __test.click(x, y)          a left click at the root point, through XTest
//   __test.key(name)            a press and release of the X keysym `name`
//   __test.clickTarget(x, y, width, height)  a plain window counting clicks
//   __test.targetClicks()       how many button presses it got so far
//   __test.userWindow()         another program's window, shown on first
//                               use: a plain window on a connection of its
//                               own, framed, placed and focused by the window
//                               manager; its xInfo and `keys`, the names of
//                               the keys it got so far. It reads its events
//                               only when asked: a WM_TAKE_FOCUS from the
//                               manager is answered then, late, as a busy
//                               program does
//   __test.focus()              who has the keyboard focus: a label, "user",
//                               "none", or "other" and the window's name
//   __test.procStats()          {threads, peakThreads, rssKb, blockingCap, sanitized,
//                               tree: {processes, rssKb, pssKb}}: this
//                               process's threads (now, and the most seen by
//                               a 2 ms sampler since the last call) and
//                               memory, and the memory of it with every
//                               process it started (the web views' own)
//   __test.makeTree(count)      writes `count` files "qzxload-N.txt" into
//                               folders under the run's own Documents folder
//   __test.startedAt()          the epoch milliseconds in KAVREN_E2E_T0, taken
//                               by whoever started this process, else null
//   __test.openStartWindow(label)  a hidden copy of the main window (its page
//                               and navigation rule) under another label
//   __test.service(settings)    how the service answers from now on, the
//                               requests it has had and the first line of
//                               every request the program sent: see Service
//   __test.snapshot(label)      the window's web view as WebKit draws it: a
//                               PNG in Base64, transparent where the page is
//   __test.showColour(x, y, width, height, r, g, b)  a window over everything
//                               at that root rectangle, painted in one colour
//   __test.desktopColour(r, g, b)  the desktop (the root window) in one
//                               colour, with and without a compositor
//   __test.pixels(points)       [r, g, b] of each root point [x, y], as the
//                               X server has it on the screen now
//   __test.compositor(on)       starts or stops a compositing manager
//                               (xcompmgr) of the runner's own and waits until
//                               the screen has, or has no longer, one
//   __test.webProcesses(label)  every web process that has served the window,
//                               oldest first: {pid, at} (at: when its page
//                               reported, ms of a monotonic clock)
//   __test.endWebProcess(label) ends the window's current web process with
//                               SIGKILL, as the out-of-memory killer does;
//                               resolves with its pid. Ending the main
//                               window's runs FILE again once the main page
//                               has loaded anew (see restarts)
//   __test.endWebProcesses(label, count)  ends the window's current web
//                               process and the next count - 1 new ones, each
//                               as soon as its page reports: a page that takes
//                               its process down at once
//   __test.restarts()           how many times FILE was started again after
//                               its own page's process was ended
//   __test.processes()          {hz, processes: [{pid, name, started, ticks,
//                               pssKb, rssKb}], server: {pid, ticks}}: CPU
//                               time (clock ticks, `hz` a second) and memory
//                               of this process and of every process it
//                               started, `started` in ticks since boot, and
//                               the CPU time of the X server; this process's
//                               ticks leave out the runner's thread sampler
//   __test.desktopScene()       the desktop (the root window) as a picture
//                               with windows, text and a photo, as a
//                               screenshot of a real desktop would show
//   __test.hideWindow(label)    hides a window of the program
//   __test.env(name)            the runner's environment variable, or null
//   __test.watchRoot(points)    reads the root at the points [x, y] every
//                               20 ms from a thread and a connection of its
//                               own, until watchRoot(null), which resolves
//                               with {samples: [[ms since the start, the
//                               places in `points` that showed black (every
//                               channel below 24)]], points: how many}
//   __test.pauseManager(ms)     stops the window manager's processes for ms
//                               (SIGSTOP, then SIGCONT), as a machine too busy
//                               to run it would: what it is sent meanwhile
//                               waits and is then handled in order. Needs the
//                               session id of the manager's processes in
//                               KAVREN_E2E_MANAGER_SESSION (the run scripts
//                               that start one set it)
// Everything test-only (no network, recording opener and process starts, its
// own home and profile folders, the service stand-in) lives here and never in
// the program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../linux/x11_window_manager.h"
#include "core/base64.h"
#include "main/main_window.h"
#include "main/runtime.h"
#include "platform/linux/gtk_startup.h"
#include "platform/linux/posix_processes.h"
#include "shell/origins.h"

namespace kavren {
// The test page's prelude, tests/e2e/prelude.js.
extern const std::string_view E2E_PRELUDE_JS;
}  // namespace kavren

namespace {

using namespace kavren;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// A sanitized build runs several times slower.
constexpr unsigned TIME_LIMIT_SECONDS = SANITIZED ? 150 : 60;

class RecordingOpener final : public Opener {
 public:
  Result<void> open(const std::string& target) const override {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
    return {};
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> opened_;
};

// The service stand-in. Every web request of the program goes through a
// loopback HTTP proxy of the runner's own. A tunnel to the service's host
// (www. and the build's domain, port 443) ends in a TLS server holding a
// certificate made for this test build, which the web views accept for that
// host only; every other request is refused, so nothing reaches the network.
// Modes, set by the test: "refuse" (the default: the service cannot be
// reached), "hold" (requests are read and never answered, until the mode
// changes) and "answer" (every request gets `status`, held ones included,
// with a Location header when `location` is set). The proxy notes the first
// line of every request it gets, in the order they come, refused ones too.
class Service {
 public:
  struct Settings {
    std::string mode = "refuse";
    int status = 404;
    std::string location;
  };

  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

  // Main thread, before any web view exists.
  void start(GTlsCertificate* certificate) {
    certificate_ = certificate;
    host_ = "www." + std::string(SERVICE_DOMAIN);
    GSocketService* service = g_threaded_socket_service_new(-1);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    GError* failure = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &failure)) {
      std::fprintf(stderr, "service stand-in: %s\n", failure->message);
      std::_Exit(1);
    }
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(service, "run", G_CALLBACK(on_run), this);
    g_socket_service_start(service);
  }

  // Any thread. Returns the service's host, the settings now in force, each
  // request so far (its head without the final empty line) and how many
  // answers were sent.
  Result<nlohmann::json> update(const nlohmann::json& change) {
    std::lock_guard lock(mutex_);
    Settings next = settings_;
    try {
      if (change.contains("mode")) next.mode = change["mode"].get<std::string>();
      if (change.contains("status")) next.status = change["status"].get<int>();
      if (change.contains("location")) next.location = change["location"].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
      return error(std::string("service settings: ") + e.what());
    }
    if (next.mode != "refuse" && next.mode != "hold" && next.mode != "answer")
      return error("service settings: no mode " + next.mode);
    if (next.status < 100 || next.status > 599)
      return error("service settings: no status " + std::to_string(next.status));
    settings_ = next;
    changed_.notify_all();
    return nlohmann::json{{"host", host_},
                          {"mode", settings_.mode},
                          {"status", settings_.status},
                          {"location", settings_.location},
                          {"requests", requests_},
                          {"proxied", proxied_},
                          {"answered", answered_}};
  }

 private:
  static gboolean on_run(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                         gpointer data) {
    static_cast<Service*>(data)->serve(G_IO_STREAM(connection));
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  // One HTTP head, up to its empty line; empty when the peer went away.
  static std::string read_head(GIOStream* stream) {
    GInputStream* in = g_io_stream_get_input_stream(stream);
    std::string head;
    char byte = 0;
    while (head.size() < 16384 && !head.ends_with("\r\n\r\n")) {
      if (g_input_stream_read(in, &byte, 1, nullptr, nullptr) != 1) return {};
      head.push_back(byte);
    }
    return head;
  }

  static bool write_all(GIOStream* stream, const std::string& text) {
    return g_output_stream_write_all(g_io_stream_get_output_stream(stream), text.data(),
                                     text.size(), nullptr, nullptr, nullptr);
  }

  Settings wait_while_held() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return settings_.mode != "hold"; });
    return settings_;
  }

  // Worker thread of the socket service; blocking calls are fine here.
  void serve(GIOStream* proxy_client) {
    const std::string head = read_head(proxy_client);
    if (!head.empty()) {
      std::lock_guard lock(mutex_);
      proxied_.push_back(head.substr(0, head.find("\r\n")));
    }
    if (head.rfind("CONNECT " + host_ + ":443 ", 0) != 0) return;
    {
      std::lock_guard lock(mutex_);
      if (settings_.mode == "refuse") return;
    }
    if (!write_all(proxy_client, "HTTP/1.1 200 Connection established\r\n\r\n")) return;
    GIOStream* tls = g_tls_server_connection_new(proxy_client, certificate_, nullptr);
    if (!tls) return;
    if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr)) {
      const std::string request = read_head(tls);
      if (!request.empty()) {
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(request.substr(0, request.size() - 4));
        }
        const Settings settings = wait_while_held();
        if (settings.mode == "answer") {
          const std::string body = "<!DOCTYPE html><title>service</title>";
          const std::string location =
              settings.location.empty() ? "" : "Location: " + settings.location + "\r\n";
          const bool sent =
              write_all(tls, "HTTP/1.1 " + std::to_string(settings.status) +
                                 " Stand-in\r\nContent-Type: text/html\r\n" + location +
                                 "Content-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body);
          std::lock_guard lock(mutex_);
          answered_ += sent ? 1 : 0;
        }
      }
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
  }

  GTlsCertificate* certificate_ = nullptr;
  std::string host_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  Settings settings_;
  std::vector<std::string> requests_;
  std::vector<std::string> proxied_;
  unsigned answered_ = 0;
};

class RecordingProcesses final : public Processes {
 public:
  Result<void> start(const std::string& program, const std::vector<std::string>& args,
                     bool no_window) const override {
    record({{"program", program}, {"args", args}, {"noWindow", no_window}});
    return {};
  }
  Result<void> start_desktop_entry(const std::string& path) const override {
    record({{"desktopEntry", path}});
    return {};
  }
  // The real lookup: only starting is recorded.
  bool desktop_program_exists(const std::string& program) const override {
    return posix::PosixProcesses().desktop_program_exists(program);
  }
  nlohmann::json started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  void record(nlohmann::json start) const {
    std::lock_guard lock(mutex_);
    started_.push_back(std::move(start));
  }
  mutable std::mutex mutex_;
  mutable nlohmann::json started_ = nlohmann::json::array();
};

// One web process that served a window: its pid, and when its page reported.
struct WebProcess {
  long pid = 0;
  double at_ms = 0;
};

struct Runner {
  std::string test_body;
  RecordingOpener opener;
  RecordingProcesses processes;
  gtk::App* app = nullptr;
  // Whether FILE runs in the main page now; how many times it was started;
  // and whether its page's process was ended on purpose, so that it runs
  // again once the main page has loaded anew.
  bool started = false;
  unsigned runs = 0;
  bool restart_expected = false;
  std::map<std::string, std::vector<WebProcess>, std::less<>> web_processes;
  // Windows whose next new web processes are ended at once, and how many.
  std::map<std::string, int, std::less<>> to_end;
  std::string profile;
  GtkWidget* target = nullptr;
  int target_clicks = 0;
  Service service;
  GPid compositor = 0;
  // The window manager never answers frame-extents requests: the windows are
  // watched for a while instead.
  bool manager_silent = false;
  // The window manager's processes while pauseManager holds them.
  std::vector<pid_t> paused;
};

Runner runner;

// The root read every 20 ms at some points, away from the main thread, which
// is busy with what is watched.
struct RootWatch {
  std::thread thread;
  std::atomic<bool> running{false};
  std::map<int, std::vector<std::pair<int, std::size_t>>> rows;  // y: the xs, and their place
  std::size_t points = 0;
  nlohmann::json samples = nlohmann::json::array();
};
RootWatch root_watch;

std::string profile_home() { return runner.profile + "/home"; }

void resume_manager() {
  for (const pid_t pid : runner.paused) kill(pid, SIGCONT);
  runner.paused.clear();
}

[[noreturn]] void finish(const std::string& line, int status) {
  resume_manager();
  root_watch.running = false;
  if (root_watch.thread.joinable()) root_watch.thread.join();
  if (runner.compositor > 0) {
    // Gone before the next test starts.
    kill(runner.compositor, SIGTERM);
    waitpid(runner.compositor, nullptr, 0);
  }
  if (!runner.profile.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runner.profile, ignored);
  }
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void on_time_limit(int) {
  static const char text[] = "ERROR the test did not finish within its time limit\n";
  (void)!write(STDOUT_FILENO, text, sizeof text - 1);
  _exit(2);
}

std::string json_of(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value)) return "null";
  gchar* json = jsc_value_to_json(value, 0);
  std::string text = json ? json : "null";
  g_free(json);
  // Objects in ascending key order, as every JSON of the program.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_discarded() ? text : parsed.dump();
}

std::string error_text(GError* failure) {
  std::string text = failure && failure->message ? failure->message : "unknown failure";
  if (failure) g_error_free(failure);
  return text;
}

void reply_json(WebKitScriptMessageReply* reply, JSCValue* context_of, const std::string& json) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(context_of), json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A host call's outcome: null, or the call's error text.
void reply_result(WebKitScriptMessageReply* reply, JSCValue* context_of, const Result<void>& done) {
  if (!done) {
    webkit_script_message_reply_return_error_message(reply, done.error().c_str());
  } else {
    reply_json(reply, context_of, "null");
  }
}

// A value as JSON, or the error text.
void reply_result(WebKitScriptMessageReply* reply, JSCValue* context_of,
                  const Result<nlohmann::json>& value) {
  if (!value) {
    webkit_script_message_reply_return_error_message(reply, value.error().c_str());
  } else {
    reply_json(reply, context_of, value->dump());
  }
}

std::optional<std::string> string_field(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message) || !jsc_value_object_has_property(message, name))
    return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  gchar* chars = jsc_value_to_string(value);
  std::string text = chars ? chars : "";
  g_free(chars);
  g_object_unref(value);
  return text;
}

// A path of the home folder's files helpers: relative to it, or absolute
// inside it; ".." never leads out.
std::optional<std::filesystem::path> home_path(const std::string& text) {
  const std::filesystem::path home(profile_home());
  std::filesystem::path path(text);
  if (path.is_relative()) path = home / path;
  const std::filesystem::path normal = path.lexically_normal();
  const auto relative = normal.lexically_relative(home);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return normal;
}

// Answers the file helpers' messages; false for any other message.
bool on_file_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  const auto fail = [&](const std::string& text) {
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return true;
  };
  std::error_code failure;
  if (string_field(message, "home")) {
    reply_json(reply, message, nlohmann::json(profile_home()).dump());
    return true;
  }
  if (auto text = string_field(message, "writeFile")) {
    auto path = home_path(*text);
    auto bytes = base64_decode(string_field(message, "base64").value_or(""));
    if (!path || !bytes) return fail("writeFile: bad path or Base64");
    std::filesystem::create_directories(path->parent_path(), failure);
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    if (!out.flush()) return fail("writeFile: cannot write " + path->string());
    reply_json(reply, message, "null");
    return true;
  }
  if (auto text = string_field(message, "makeDir")) {
    auto path = home_path(*text);
    if (!path) return fail("makeDir: bad path");
    std::filesystem::create_directories(*path, failure);
    if (failure) return fail("makeDir: " + failure.message());
    reply_json(reply, message, "null");
    return true;
  }
  if (auto text = string_field(message, "symlink")) {
    auto path = home_path(*text);
    if (!path) return fail("symlink: bad path");
    std::filesystem::create_symlink(string_field(message, "target").value_or(""), *path, failure);
    if (failure) return fail("symlink: " + failure.message());
    reply_json(reply, message, "null");
    return true;
  }
  if (auto text = string_field(message, "readFile")) {
    auto path = home_path(*text);
    if (!path) return fail("readFile: bad path");
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
      reply_json(reply, message, "null");
      return true;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    reply_json(reply, message, nlohmann::json(base64_encode(bytes)).dump());
    return true;
  }
  if (auto text = string_field(message, "listDir")) {
    auto path = home_path(*text);
    if (!path) return fail("listDir: bad path");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(*path, failure)) {
      names.push_back(entry.path().filename().string());
    }
    if (failure) {
      reply_json(reply, message, "null");
      return true;
    }
    std::sort(names.begin(), names.end());
    reply_json(reply, message, nlohmann::json(names).dump());
    return true;
  }
  return false;
}

int int_field(JSCValue* message, const char* name) {
  return std::atoi(string_field(message, name).value_or("0").c_str());
}

Display* x_display() { return gdk_x11_get_default_xdisplay(); }

bool has_net_state(Window window, const char* state) {
  Display* display = x_display();
  const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom wanted = XInternAtom(display, state, False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

// The window's ancestor that is a child of the root: the window manager's
// frame, or the window itself when it is not reparented.
Window top_level_of(Window window) {
  Display* display = x_display();
  Window current = window;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) return current;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

int stack_place(Window top) {
  Display* display = x_display();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  int place = -1;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      if (children[i] == top) place = static_cast<int>(i);
    }
  }
  if (children) XFree(children);
  return place;
}

// WM_STATE as the window manager set it: 1 normal, 3 iconic, 0 none.
long wm_state(Window window) {
  Display* display = x_display();
  const Atom property = XInternAtom(display, "WM_STATE", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(display, window, property, 0, 2, False, property, &type, &format, &count,
                         &after, &data) == Success &&
      data && count > 0 && format == 32) {
    state = reinterpret_cast<const long*>(data)[0];
  }
  if (data) XFree(data);
  return state;
}

nlohmann::json x_info_of(Window window) {
  Display* display = x_display();
  XSync(display, False);
  XWindowAttributes attributes;
  if (!window || !XGetWindowAttributes(display, window, &attributes)) return {{"exists", false}};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  Bool bounding = False, clip = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned bw = 0, bh = 0, cw = 0, ch = 0;
  XShapeQueryExtents(display, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
  return {{"exists", true},
          {"xid", static_cast<std::uint64_t>(window)},
          {"shape", bounding ? nlohmann::json{bx, by, bw, bh} : nlohmann::json(nullptr)},
          {"mapped", attributes.map_state == IsViewable},
          {"iconified", has_net_state(window, "_NET_WM_STATE_HIDDEN") || wm_state(window) == 3},
          {"above", has_net_state(window, "_NET_WM_STATE_ABOVE")},
          {"stack", stack_place(top_level_of(window))},
          {"x", x},
          {"y", y},
          {"width", attributes.width},
          {"height", attributes.height}};
}

Window xid_of(GtkWidget* toplevel) {
  GdkWindow* gdk_window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
  return gdk_window ? gdk_x11_window_get_xid(gdk_window) : 0;
}

nlohmann::json x_info(GtkWidget* toplevel) { return x_info_of(xid_of(toplevel)); }

Window label_xid(const std::string& label) {
  WebKitWebView* view = runner.app->web_view(label);
  return view ? xid_of(gtk_widget_get_toplevel(GTK_WIDGET(view))) : 0;
}

// Another program's window: a plain window on a connection of its own, which
// the window manager frames, places and focuses as it does any program's. It
// notes the keys it gets, and takes the focus when the manager asks it to
// (WM_TAKE_FOCUS, with the time of the request), as GTK's and Qt's windows do.
struct UserWindow {
  Display* display = nullptr;
  Window window = 0;
  std::vector<std::string> keys;
};
UserWindow user_window;

Result<nlohmann::json> show_user_window() {
  UserWindow& u = user_window;
  if (!u.display) {
    u.display = XOpenDisplay(nullptr);
    if (!u.display) return error("userWindow: no display");
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(u.display, DefaultScreen(u.display));
    attributes.event_mask = KeyPressMask | FocusChangeMask | StructureNotifyMask;
    u.window =
        XCreateWindow(u.display, DefaultRootWindow(u.display), 80, 80, 640, 400, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(u.display, u.window, "user window");
    XClassHint class_hint{const_cast<char*>("user-window"), const_cast<char*>("UserWindow")};
    XSetClassHint(u.display, u.window, &class_hint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(u.display, u.window, &hints);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = 80;
    size.y = 80;
    size.width = 640;
    size.height = 400;
    XSetWMNormalHints(u.display, u.window, &size);
    Atom take_focus = XInternAtom(u.display, "WM_TAKE_FOCUS", False);
    XSetWMProtocols(u.display, u.window, &take_focus, 1);
    XMapWindow(u.display, u.window);
  }
  XSync(u.display, False);
  const Atom protocols = XInternAtom(u.display, "WM_PROTOCOLS", False);
  const Atom take_focus = XInternAtom(u.display, "WM_TAKE_FOCUS", False);
  while (XPending(u.display)) {
    XEvent event;
    XNextEvent(u.display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == protocols &&
        static_cast<Atom>(event.xclient.data.l[0]) == take_focus) {
      XSetInputFocus(u.display, u.window, RevertToParent,
                     static_cast<Time>(event.xclient.data.l[1]));
      continue;
    }
    if (event.type != KeyPress) continue;
    const KeySym sym = XLookupKeysym(&event.xkey, 0);
    const char* name = XKeysymToString(sym);
    u.keys.push_back(name ? name : "?");
  }
  XSync(u.display, False);
  nlohmann::json info = x_info_of(u.window);
  info["keys"] = u.keys;
  return info;
}

// Which window has the keyboard focus: a window's label, "user" for the
// user's window, "none" for none or the root, "other" and its name for any
// other window (a window manager's own).
std::string focus_owner() {
  Display* display = x_display();
  XSync(display, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)) return "none";
  const Window top = top_level_of(focus);
  for (const char* label : {"main", "pc-panel", "pc-overlay"}) {
    const Window window = label_xid(label);
    if (window && top_level_of(window) == top) return label;
  }
  if (user_window.window && top_level_of(user_window.window) == top) return "user";
  char* name = nullptr;
  XFetchName(display, top, &name);
  const std::string text = std::string("other ") + (name ? name : "");
  if (name) XFree(name);
  return text;
}

gboolean on_target_press(GtkWidget*, GdkEvent* event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS) ++runner.target_clicks;
  return TRUE;
}

// A number from a /proc file's "Name:  N kB" line; 0 when absent.
long proc_kb(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  }
  return 0;
}

// This process and every process below it, by walking parent links.
std::vector<long> process_tree() {
  std::vector<std::pair<long, long>> parents;  // pid, ppid
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state;
    long ppid = 0;
    rest >> state >> ppid;
    parents.emplace_back(std::stol(name), ppid);
  }
  std::vector<long> tree = {static_cast<long>(getpid())};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, ppid] : parents) {
      if (ppid == tree[i] && std::find(tree.begin(), tree.end(), pid) == tree.end())
        tree.push_back(pid);
    }
  }
  return tree;
}

std::size_t thread_count() {
  std::size_t threads = 0;
  std::error_code failure;
  for (std::filesystem::directory_iterator it("/proc/self/task", failure), end;
       !failure && it != end; it.increment(failure)) {
    ++threads;
  }
  return threads;
}

std::atomic<std::size_t> peak_threads{0};
std::atomic<long> sampler_thread{0};

// Started once, before the program; counts itself from the first sample on.
void start_thread_sampler() {
  std::thread([] {
    sampler_thread = static_cast<long>(gettid());
    for (;;) {
      const std::size_t now = thread_count();
      std::size_t seen = peak_threads.load();
      while (now > seen && !peak_threads.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }).detach();
}

nlohmann::json proc_stats() {
  const std::size_t threads = thread_count();
  const std::size_t peak = std::max(peak_threads.exchange(0), threads);
  long tree_rss = 0, tree_pss = 0;
  const std::vector<long> tree = process_tree();
  for (long pid : tree) {
    const std::string base = "/proc/" + std::to_string(pid);
    tree_rss += proc_kb(base + "/status", "VmRSS");
    tree_pss += proc_kb(base + "/smaps_rollup", "Pss");
  }
  return {{"threads", threads},
          {"peakThreads", peak},
          {"rssKb", proc_kb("/proc/self/status", "VmRSS")},
          {"blockingCap", Runtime::BLOCKING_CAP},
          {"sanitized", SANITIZED},
          {"tree", {{"processes", tree.size()}, {"rssKb", tree_rss}, {"pssKb", tree_pss}}}};
}

// Fields of a /proc stat file after the command name, from field 3 (state)
// on; empty when it cannot be read.
std::vector<std::string> stat_fields(const std::string& file, std::string* name = nullptr) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  if (name) *name = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// User and system time, in clock ticks.
long cpu_ticks(const std::vector<std::string>& fields) {
  return fields.size() > 12 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : 0;
}

// The X server at the other end of the display connection (a local socket).
long x_server_pid() {
  struct ucred peer {};
  socklen_t length = sizeof peer;
  if (getsockopt(ConnectionNumber(x_display()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
    return 0;
  return peer.pid;
}

nlohmann::json processes() {
  nlohmann::json list = nlohmann::json::array();
  for (long pid : process_tree()) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::string name;
    const std::vector<std::string> fields = stat_fields(base + "/stat", &name);
    if (fields.size() < 20) continue;
    long ticks = cpu_ticks(fields);
    if (pid == getpid() && sampler_thread > 0) {
      ticks -= cpu_ticks(stat_fields(base + "/task/" + std::to_string(sampler_thread) + "/stat"));
    }
    list.push_back({{"pid", pid},
                    {"name", name},
                    {"started", std::atol(fields[19].c_str())},
                    {"ticks", ticks},
                    {"pssKb", proc_kb(base + "/smaps_rollup", "Pss")},
                    {"rssKb", proc_kb(base + "/smaps_rollup", "Rss")}});
  }
  const long server = x_server_pid();
  return {
      {"hz", sysconf(_SC_CLK_TCK)},
      {"processes", list},
      {"server",
       {{"pid", server},
        {"ticks",
         server > 0 ? cpu_ticks(stat_fields("/proc/" + std::to_string(server) + "/stat")) : 0}}}};
}

gboolean on_pause_over(gpointer) {
  resume_manager();
  return G_SOURCE_REMOVE;
}

Result<void> pause_manager(int ms) {
  const char* session = std::getenv("KAVREN_E2E_MANAGER_SESSION");
  if (!session || std::atol(session) <= 0) return error("pauseManager: no manager session named");
  if (!runner.paused.empty()) return error("pauseManager: the manager is paused already");
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> fields = stat_fields(entry.path() / "stat");
    if (fields.size() > 3 && fields[3] == session) runner.paused.push_back(std::stoi(name));
  }
  if (runner.paused.empty()) return error("pauseManager: the manager's session has no process");
  for (const pid_t pid : runner.paused) kill(pid, SIGSTOP);
  g_timeout_add(static_cast<guint>(std::max(ms, 0)), on_pause_over, nullptr);
  return {};
}

// Files for pc_find to walk: ten per folder, folders two deep.
Result<nlohmann::json> make_tree(long count) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(profile_home()) / "Documents" / "load";
  std::error_code failure;
  for (long i = 0; i < count; ++i) {
    const fs::path folder =
        root / ("group-" + std::to_string(i / 100)) / ("set-" + std::to_string(i / 10));
    fs::create_directories(folder, failure);
    if (failure) return error(failure.message());
    std::ofstream(folder / ("qzxload-" + std::to_string(i) + ".txt")) << i;
  }
  return nlohmann::json(root.string());
}

// Ends a web process of this program; never a process outside its tree.
bool end_web_process(long pid) {
  const std::vector<long> tree = process_tree();
  if (pid <= 0 || pid == getpid() || std::find(tree.begin(), tree.end(), pid) == tree.end())
    return false;
  return kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

// The extension's report from a new page: which process serves the window.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), "kavren-test-pid") != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_INT64)) return FALSE;
  const std::string label = static_cast<const char*>(data);
  const long pid = static_cast<long>(g_variant_get_int64(parameters));
  runner.web_processes[label].push_back(
      WebProcess{pid, static_cast<double>(g_get_monotonic_time()) / 1000.0});
  if (auto found = runner.to_end.find(label); found != runner.to_end.end()) {
    end_web_process(pid);
    if (--found->second <= 0) runner.to_end.erase(found);
  }
  return TRUE;
}

void free_label(gpointer data, GClosure*) { g_free(data); }

void on_main_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
  if (runner.restart_expected) runner.started = false;
}

std::optional<long> current_web_process(const std::string& label) {
  const auto found = runner.web_processes.find(label);
  if (found == runner.web_processes.end() || found->second.empty()) return std::nullopt;
  return found->second.back().pid;
}

gboolean on_colour_draw(GtkWidget*, cairo_t* cairo, gpointer data) {
  const auto* rgb = static_cast<const double*>(data);
  cairo_set_source_rgb(cairo, rgb[0], rgb[1], rgb[2]);
  cairo_paint(cairo);
  return TRUE;
}

// A window outside the window manager's reach, so it lies where it is put
// and above the windows that it manages.
void show_colour(JSCValue* message) {
  static double rgb[3];
  static GtkWidget* window = nullptr;
  if (!window) {
    window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(on_colour_draw), rgb);
  }
  rgb[0] = int_field(message, "r") / 255.0;
  rgb[1] = int_field(message, "g") / 255.0;
  rgb[2] = int_field(message, "b") / 255.0;
  gtk_window_move(GTK_WINDOW(window), int_field(message, "x"), int_field(message, "y"));
  gtk_window_resize(GTK_WINDOW(window), int_field(message, "width"), int_field(message, "height"));
  gtk_widget_show(window);
  gtk_widget_queue_draw(window);
}

// A 24-bit TrueColor pixel, as Xvfb's screens have them.
unsigned long true_colour(int r, int g, int b) {
  return (static_cast<unsigned long>(r & 255) << 16) | (static_cast<unsigned long>(g & 255) << 8) |
         static_cast<unsigned long>(b & 255);
}

// Makes `tile` the root's background and the pixmap that compositing
// managers draw the desktop with, as desktop setters do: the pixmap belongs
// to a connection kept by the server after it closes, named in _XROOTPMAP_ID
// and ESETROOT_PMAP_ID, and the one an earlier setter left is freed.
// `display` is that connection, set to RetainPermanent before `tile` was made.
void set_desktop(Display* display, Pixmap tile) {
  const Window root = DefaultRootWindow(display);
  const Atom setter = XInternAtom(display, "ESETROOT_PMAP_ID", False);
  const Atom current = XInternAtom(display, "_XROOTPMAP_ID", False);
  for (const Atom name : {current, setter}) {
    XChangeProperty(display, root, name, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&tile), 1);
  }
  XSetWindowBackgroundPixmap(display, root, tile);
  XClearWindow(display, root);
  XCloseDisplay(display);
}

// A connection for a new desktop pixmap: the earlier setter's pixmap freed,
// and what this one makes kept after it closes.
Display* desktop_setter() {
  Display* display = XOpenDisplay(nullptr);
  const Window root = DefaultRootWindow(display);
  const Atom setter = XInternAtom(display, "ESETROOT_PMAP_ID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, setter, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                         &after, &data) == Success &&
      data && type == XA_PIXMAP && count == 1) {
    XKillClient(display, *reinterpret_cast<Pixmap*>(data));
  }
  if (data) XFree(data);
  XSetCloseDownMode(display, RetainPermanent);
  return display;
}

// The desktop in one colour, with and without a compositor.
void desktop_colour(int r, int g, int b) {
  Display* display = desktop_setter();
  const Window root = DefaultRootWindow(display);
  const Pixmap tile = XCreatePixmap(
      display, root, 1, 1, static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display))));
  GC gc = XCreateGC(display, tile, 0, nullptr);
  XSetForeground(display, gc, true_colour(r, g, b));
  XFillRectangle(display, tile, gc, 0, 0, 1, 1);
  XFreeGC(display, gc);
  set_desktop(display, tile);
}

// A desktop as screenshots show one, drawn once: a gradient, two windows
// with title bars and lines of text, a photo of smooth shapes with grain.
void desktop_scene() {
  Display* display = desktop_setter();
  const int screen = DefaultScreen(display);
  const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
  const Pixmap tile =
      XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(w),
                    static_cast<unsigned>(h), static_cast<unsigned>(DefaultDepth(display, screen)));
  cairo_surface_t* surface =
      cairo_xlib_surface_create(display, tile, DefaultVisual(display, screen), w, h);
  cairo_t* c = cairo_create(surface);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.11, 0.30, 0.54);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.50, 0.70, 0.90);
  cairo_set_source(c, sky);
  cairo_paint(c);
  cairo_pattern_destroy(sky);
  std::uint32_t seed = 42;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const char* words[] = {"Bugun", "soat",  "uchrashuv",   "hisobot", "Lorem", "ipsum", "dolor",
                         "sit",   "amet,", "consectetur", "jadval",  "fayl",  "2024",  "papka"};
  const auto window = [&](double x, double y, double ww, double wh) {
    cairo_set_source_rgb(c, 0.97, 0.97, 0.97);
    cairo_rectangle(c, x, y, ww, wh);
    cairo_fill(c);
    cairo_set_source_rgb(c, 0.87, 0.89, 0.92);
    cairo_rectangle(c, x, y, ww, 30);
    cairo_fill(c);
    cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, 13);
    for (double line = y + 56; line < y + wh - 10; line += 19) {
      std::string text;
      while (text.size() < static_cast<std::size_t>(ww / 8)) {
        text += std::string(words[next() % std::size(words)]) + " ";
      }
      const double shade = 0.1 + 0.3 * (next() % 100) / 100.0;
      cairo_set_source_rgb(c, shade, shade, shade + 0.05);
      cairo_move_to(c, x + 16, line);
      cairo_show_text(c, text.c_str());
    }
  };
  window(w * 0.05, h * 0.08, w * 0.5, h * 0.75);
  window(w * 0.6, h * 0.5, w * 0.35, h * 0.4);
  // The photo: smooth shapes, then grain.
  const int px = static_cast<int>(w * 0.6), py = static_cast<int>(h * 0.1);
  const int pw = static_cast<int>(w * 0.35), ph = static_cast<int>(h * 0.35);
  cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  cairo_surface_flush(photo);
  unsigned char* pixels = cairo_image_surface_get_data(photo);
  const int stride = cairo_image_surface_get_stride(photo);
  for (int y = 0; y < ph; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < pw; ++x) {
      const double u = static_cast<double>(x) / pw, v = static_cast<double>(y) / ph;
      const double hill = 0.5 + 0.5 * std::sin(u * 9 + std::cos(v * 7) * 2);
      const int grain = static_cast<int>(next() % 17) - 8;
      const auto channel = [grain](double value) {
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value) + grain, 0, 255));
      };
      const bool above = v < 0.55;
      row[x] = channel(above ? 120 + 100 * v : 60 + 90 * hill) << 16 |
               channel(above ? 160 + 70 * v : 110 + 100 * hill) << 8 |
               channel(above ? 235 : 40 + 50 * hill);
    }
  }
  cairo_surface_mark_dirty(photo);
  cairo_set_source_surface(c, photo, px, py);
  cairo_paint(c);
  cairo_surface_destroy(photo);
  cairo_destroy(c);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  set_desktop(display, tile);
}

bool black(unsigned long pixel) {
  return ((pixel >> 16) & 255) < 24 && ((pixel >> 8) & 255) < 24 && (pixel & 255) < 24;
}

void watch_root() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const Window root = DefaultRootWindow(display);
  const auto start = std::chrono::steady_clock::now();
  for (auto next = start; root_watch.running; next += std::chrono::milliseconds(20)) {
    std::this_thread::sleep_until(next);
    const auto at = std::chrono::steady_clock::now();
    nlohmann::json dark = nlohmann::json::array();
    for (const auto& [y, xs] : root_watch.rows) {
      const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
      XImage* image =
          XGetImage(display, root, low->first, y,
                    static_cast<unsigned>(high->first - low->first + 1), 1, AllPlanes, ZPixmap);
      if (!image) continue;
      for (const auto& [x, place] : xs) {
        if (black(XGetPixel(image, x - low->first, 0))) dark.push_back(place);
      }
      XDestroyImage(image);
    }
    root_watch.samples.push_back(
        {std::chrono::duration<double, std::milli>(at - start).count(), std::move(dark)});
    next = std::max(next, at - std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
}

Result<nlohmann::json> set_root_watch(const std::string& text) {
  const auto points = nlohmann::json::parse(text, nullptr, false);
  if (points.is_null()) {
    if (!root_watch.running) return error("watchRoot: not watching");
    root_watch.running = false;
    root_watch.thread.join();
    nlohmann::json result = {{"samples", std::move(root_watch.samples)},
                             {"points", root_watch.points}};
    root_watch.samples = nlohmann::json::array();
    return result;
  }
  if (root_watch.running) return error("watchRoot: watching already");
  if (!points.is_array() || points.empty()) return error("watchRoot: not a list of points");
  Display* display = x_display();
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  root_watch.rows.clear();
  root_watch.points = 0;
  for (const auto& point : points) {
    if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() ||
        !point[1].is_number_integer())
      return error("watchRoot: a point is [x, y]");
    const int x = point[0].get<int>(), y = point[1].get<int>();
    if (x < 0 || y < 0 || x >= width || y >= height)
      return error("watchRoot: a point is off the screen");
    root_watch.rows[y].emplace_back(x, root_watch.points++);
  }
  root_watch.running = true;
  root_watch.thread = std::thread(watch_root);
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> root_pixels(const std::string& text) {
  const auto points = nlohmann::json::parse(text, nullptr, false);
  if (!points.is_array()) return error("pixels: not a list of points");
  Display* display = x_display();
  nlohmann::json colours = nlohmann::json::array();
  for (const auto& point : points) {
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
      return error("pixels: a point is [x, y]");
    XImage* image = XGetImage(display, DefaultRootWindow(display), point[0].get<int>(),
                              point[1].get<int>(), 1, 1, AllPlanes, ZPixmap);
    if (!image) return error("pixels: the point is off the screen");
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    colours.push_back({(pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255});
  }
  return colours;
}

bool compositing_manager(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

// Starts or stops the runner's own compositing manager and waits until the
// screen's compositing selection says so. The manager dies with the runner.
Result<void> set_compositor(bool on) {
  if (on && runner.compositor == 0) {
    char* argv[] = {const_cast<char*>("xcompmgr"), nullptr};
    GError* failure = nullptr;
    const auto die_with_parent = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); };
    if (!g_spawn_async(
            nullptr, argv, nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
            die_with_parent, nullptr, &runner.compositor, &failure)) {
      return error("xcompmgr: " + error_text(failure));
    }
  } else if (!on && runner.compositor > 0) {
    kill(runner.compositor, SIGTERM);
    waitpid(runner.compositor, nullptr, 0);
    g_spawn_close_pid(runner.compositor);
    runner.compositor = 0;
  }
  Display* display = x_display();
  for (int i = 0; i < 500; ++i) {
    if (compositing_manager(display) == on) return {};
    g_usleep(20000);
  }
  return error(on ? "the compositing manager did not start" : "a compositing manager still runs");
}

struct EvalJob {
  WebKitScriptMessageReply* reply;
  JSCValue* message;
};

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<EvalJob*>(data);
  GError* failure = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &failure);
  if (!surface) {
    webkit_script_message_reply_return_error_message(job->reply, error_text(failure).c_str());
  } else {
    std::vector<std::uint8_t> png;
    cairo_surface_write_to_png_stream(surface, append_png, &png);
    cairo_surface_destroy(surface);
    reply_json(job->reply, job->message, nlohmann::json(base64_encode(png)).dump());
  }
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->message);
  delete job;
}

// The outer rectangles of the shown windows, as the X server has them now.
std::string shown_frames() {
  std::string frames;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (!gdk_window || !gtk_widget_get_mapped(widget)) continue;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    frames += std::to_string(gdk_x11_window_get_xid(gdk_window)) + ":" + std::to_string(frame.x) +
              "," + std::to_string(frame.y) + "," + std::to_string(frame.width) + "x" +
              std::to_string(frame.height) + " ";
  }
  g_list_free(toplevels);
  return frames;
}

struct SettleJob {
  WebKitScriptMessageReply* reply;
  JSCValue* message;
  std::string frames;
  int unchanged = 0;
  int rounds = 0;
};

// One round: what the program asked for reaches the server, the window
// manager handles it, and what it sent back is read; the program then reacts
// in the main loop before the next round (an idle source runs after pending
// events). Settled once two whole rounds leave every frame where it was.
// With a manager that gives no answer to wait for, rounds are 100 ms apart.
gboolean settle_round(gpointer data) {
  auto* job = static_cast<SettleJob*>(data);
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_sync(display);
  const bool answered = runner.manager_silent || kavren::test::wait_for_window_manager();
  gdk_display_sync(display);
  const std::string frames = shown_frames();
  job->unchanged = frames == job->frames ? job->unchanged + 1 : 0;
  job->frames = frames;
  const bool settled = answered && job->unchanged >= 2;
  if (!settled && answered && ++job->rounds < 50) return G_SOURCE_CONTINUE;
  if (settled) {
    reply_json(job->reply, job->message, "true");
  } else {
    webkit_script_message_reply_return_error_message(
        job->reply, answered ? "the windows keep moving" : "the window manager does not answer");
  }
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->message);
  delete job;
  return G_SOURCE_REMOVE;
}

void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<EvalJob*>(data);
  GError* failure = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &failure);
  if (!value) {
    webkit_script_message_reply_return_error_message(job->reply, error_text(failure).c_str());
  } else {
    reply_json(job->reply, job->message, json_of(value));
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->message);
  delete job;
}

gboolean on_test_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer) {
  if (auto line = string_field(message, "log")) {
    std::fputs((*line + "\n").c_str(), stdout);
    std::fflush(stdout);
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (auto label = string_field(message, "evalIn")) {
    WebKitWebView* view = runner.app->web_view(*label);
    if (!view) {
      webkit_script_message_reply_return_error_message(reply, ("no window " + *label).c_str());
      return TRUE;
    }
    const std::string code = string_field(message, "code").value_or("");
    auto* job =
        new EvalJob{webkit_script_message_reply_ref(reply), JSC_VALUE(g_object_ref(message))};
    webkit_web_view_call_async_javascript_function(view, code.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_eval_done, job);
    return TRUE;
  }
  if (string_field(message, "opened")) {
    reply_json(reply, message, nlohmann::json(runner.opener.opened()).dump());
    return TRUE;
  }
  if (string_field(message, "started")) {
    reply_json(reply, message, runner.processes.started().dump());
    return TRUE;
  }
  if (on_file_message(message, reply)) return TRUE;
  if (auto label = string_field(message, "snapshot")) {
    WebKitWebView* view = runner.app->web_view(*label);
    if (!view) {
      webkit_script_message_reply_return_error_message(reply, ("no window " + *label).c_str());
      return TRUE;
    }
    auto* job =
        new EvalJob{webkit_script_message_reply_ref(reply), JSC_VALUE(g_object_ref(message))};
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr,
                                 on_snapshot, job);
    return TRUE;
  }
  if (string_field(message, "showColour")) {
    show_colour(message);
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (string_field(message, "desktopColour")) {
    desktop_colour(int_field(message, "r"), int_field(message, "g"), int_field(message, "b"));
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (auto points = string_field(message, "pixels")) {
    auto colours = root_pixels(*points);
    reply_result(reply, message, colours);
    return TRUE;
  }
  if (auto state = string_field(message, "compositor")) {
    auto changed = set_compositor(*state == "on");
    reply_result(reply, message, changed);
    return TRUE;
  }
  if (auto label = string_field(message, "openWindow")) {
    WindowSettings settings;
    settings.label = *label;
    settings.page = string_field(message, "page").value_or("index.html");
    settings.title = *label;
    settings.visible = false;
    settings.focused = false;
    auto built = runner.app->build_window(settings);
    reply_result(reply, message, built);
    return TRUE;
  }
  if (auto label = string_field(message, "openStartWindow")) {
    WindowSettings settings = main_window_settings(runner.opener);
    settings.label = *label;
    settings.visible = false;
    settings.focused = false;
    auto built = runner.app->build_window(settings);
    reply_result(reply, message, built);
    return TRUE;
  }
  if (auto settings = string_field(message, "service")) {
    auto change = nlohmann::json::parse(*settings, nullptr, false);
    if (!change.is_object()) {
      webkit_script_message_reply_return_error_message(reply, "service settings: not an object");
      return TRUE;
    }
    auto state = runner.service.update(change);
    reply_result(reply, message, state);
    return TRUE;
  }
  if (string_field(message, "settled")) {
    auto* job = new SettleJob{webkit_script_message_reply_ref(reply),
                              JSC_VALUE(g_object_ref(message)), shown_frames()};
    if (runner.manager_silent) {
      g_timeout_add(100, settle_round, job);
    } else {
      g_idle_add(settle_round, job);
    }
    return TRUE;
  }
  if (auto label = string_field(message, "windowInfo")) {
    WebKitWebView* view = runner.app->web_view(*label);
    if (!view) {
      webkit_script_message_reply_return_error_message(reply, ("no window " + *label).c_str());
      return TRUE;
    }
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    nlohmann::json info = nlohmann::json::object();
    if (gdk_window) {
      int x = 0, y = 0;
      gdk_window_get_origin(gdk_window, &x, &y);
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk_window, &frame);
      info = {{"x", x},
              {"y", y},
              {"width", gdk_window_get_width(gdk_window)},
              {"height", gdk_window_get_height(gdk_window)},
              {"frame",
               {{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}},
              {"visible", static_cast<bool>(gtk_widget_get_visible(window))}};
    }
    auto monitor = runner.app->primary_monitor();
    if (monitor && *monitor) {
      const MonitorArea& m = **monitor;
      // The work area of the GDK monitor at the primary monitor's origin, in
      // physical pixels as the rest of the answer.
      GdkMonitor* gdk_monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(),
                                                                 static_cast<int>(m.x / m.scale),
                                                                 static_cast<int>(m.y / m.scale));
      GdkRectangle work{};
      if (gdk_monitor) gdk_monitor_get_workarea(gdk_monitor, &work);
      const int s = gdk_monitor ? gdk_monitor_get_scale_factor(gdk_monitor) : 1;
      info["workArea"] = {{"x", work.x * s},
                          {"y", work.y * s},
                          {"width", work.width * s},
                          {"height", work.height * s}};
      info["scale"] = m.scale;
    }
    reply_json(reply, message, info.dump());
    return TRUE;
  }
  if (auto label = string_field(message, "xInfo")) {
    WebKitWebView* view = runner.app->web_view(*label);
    const nlohmann::json info = view ? x_info(gtk_widget_get_toplevel(GTK_WIDGET(view)))
                                     : nlohmann::json{{"exists", false}};
    reply_json(reply, message, info.dump());
    return TRUE;
  }
  if (auto label = string_field(message, "moveWindow")) {
    auto moved = runner.app->set_position(*label, int_field(message, "x"), int_field(message, "y"));
    reply_result(reply, message, moved);
    return TRUE;
  }
  if (string_field(message, "click")) {
    Display* display = x_display();
    XTestFakeMotionEvent(display, -1, int_field(message, "x"), int_field(message, "y"), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (auto name = string_field(message, "key")) {
    Display* display = x_display();
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name->c_str()));
    if (code == 0) {
      webkit_script_message_reply_return_error_message(reply, ("no key " + *name).c_str());
      return TRUE;
    }
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XSync(display, False);
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (string_field(message, "clickTarget")) {
    if (!runner.target) {
      runner.target = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_title(GTK_WINDOW(runner.target), "click target");
      gtk_window_set_decorated(GTK_WINDOW(runner.target), FALSE);
      gtk_widget_add_events(runner.target, GDK_BUTTON_PRESS_MASK);
      g_signal_connect(runner.target, "button-press-event", G_CALLBACK(on_target_press), nullptr);
    }
    gtk_window_move(GTK_WINDOW(runner.target), int_field(message, "x"), int_field(message, "y"));
    gtk_window_resize(GTK_WINDOW(runner.target), int_field(message, "width"),
                      int_field(message, "height"));
    gtk_widget_show(runner.target);
    reply_json(reply, message, x_info(runner.target).dump());
    return TRUE;
  }
  if (string_field(message, "userWindow")) {
    auto info = show_user_window();
    reply_result(reply, message, info);
    return TRUE;
  }
  if (string_field(message, "focus")) {
    reply_json(reply, message, nlohmann::json(focus_owner()).dump());
    return TRUE;
  }
  if (string_field(message, "targetClicks")) {
    reply_json(reply, message, std::to_string(runner.target_clicks));
    return TRUE;
  }
  if (string_field(message, "processes")) {
    reply_json(reply, message, processes().dump());
    return TRUE;
  }
  if (string_field(message, "desktopScene")) {
    desktop_scene();
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (auto label = string_field(message, "hideWindow")) {
    auto hidden = runner.app->hide(*label);
    reply_result(reply, message, hidden);
    return TRUE;
  }
  if (auto points = string_field(message, "watchRoot")) {
    auto watched = set_root_watch(*points);
    reply_result(reply, message, watched);
    return TRUE;
  }
  if (auto ms = string_field(message, "pauseManager")) {
    auto paused = pause_manager(std::atoi(ms->c_str()));
    reply_result(reply, message, paused);
    return TRUE;
  }
  if (auto name = string_field(message, "env")) {
    const char* value = std::getenv(name->c_str());
    reply_json(reply, message, value ? nlohmann::json(value).dump() : "null");
    return TRUE;
  }
  if (string_field(message, "procStats")) {
    reply_json(reply, message, proc_stats().dump());
    return TRUE;
  }
  if (auto count = string_field(message, "makeTree")) {
    auto made = make_tree(std::atol(count->c_str()));
    reply_result(reply, message, made);
    return TRUE;
  }
  if (auto label = string_field(message, "webProcesses")) {
    nlohmann::json list = nlohmann::json::array();
    if (const auto found = runner.web_processes.find(*label); found != runner.web_processes.end()) {
      for (const auto& process : found->second)
        list.push_back({{"pid", process.pid}, {"at", process.at_ms}});
    }
    reply_json(reply, message, list.dump());
    return TRUE;
  }
  if (auto label = string_field(message, "endWebProcess")) {
    const std::optional<long> pid = current_web_process(*label);
    if (*label == "main") runner.restart_expected = true;
    if (!pid || !end_web_process(*pid)) {
      runner.restart_expected = false;
      webkit_script_message_reply_return_error_message(
          reply, ("no web process to end for " + *label).c_str());
      return TRUE;
    }
    reply_json(reply, message, std::to_string(*pid));
    return TRUE;
  }
  if (auto label = string_field(message, "endWebProcesses")) {
    const int count = int_field(message, "count");
    const std::optional<long> pid = current_web_process(*label);
    if (count < 1 || !pid || !end_web_process(*pid)) {
      webkit_script_message_reply_return_error_message(
          reply, ("no web process to end for " + *label).c_str());
      return TRUE;
    }
    if (count > 1) runner.to_end[*label] = count - 1;
    reply_json(reply, message, "null");
    return TRUE;
  }
  if (string_field(message, "restarts")) {
    reply_json(reply, message, std::to_string(runner.runs - 1));
    return TRUE;
  }
  if (string_field(message, "startedAt")) {
    const char* t0 = std::getenv("KAVREN_E2E_T0");
    reply_json(reply, message, t0 ? nlohmann::json(std::atof(t0) * 1000.0).dump() : "null");
    return TRUE;
  }
  webkit_script_message_reply_return_error_message(reply, "unknown test message");
  return TRUE;
}

void on_test_done(GObject* source, GAsyncResult* result, gpointer data) {
  GError* failure = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &failure);
  // A run whose page the test ended on purpose: the next run answers.
  if (GPOINTER_TO_UINT(data) != runner.runs || runner.restart_expected) {
    if (failure) g_error_free(failure);
    if (value) g_object_unref(value);
    return;
  }
  if (!value) finish("ERROR " + error_text(failure), 1);
  finish("RESULT " + json_of(value), 0);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED || runner.started) return;
  runner.started = true;
  runner.restart_expected = false;
  ++runner.runs;
  const std::string body = std::string(kavren::E2E_PRELUDE_JS) + "\n" + runner.test_body;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_test_done,
                                                 GUINT_TO_POINTER(runner.runs));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kavren-e2e FILE.js\n", stderr);
    return 1;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) finish(std::string("ERROR cannot read ") + argv[1], 1);
  std::stringstream text;
  text << file.rdbuf();
  runner.test_body = text.str();

  std::signal(SIGALRM, on_time_limit);
  alarm(TIME_LIMIT_SECONDS);

  // A folder of this run's own with its home and the web profile inside,
  // so that runs in parallel never share one and nothing lands in the
  // user's home.
  char folder[] = "/tmp/kavren-e2e-XXXXXX";
  if (!mkdtemp(folder)) finish("ERROR cannot make a home folder", 1);
  runner.profile = folder;
  const std::filesystem::path home(profile_home());
  std::error_code made;
  for (const char* sub : {"Desktop", "Documents", "Downloads", "Pictures", "Music", "Videos",
                          ".local/share", ".config"}) {
    std::filesystem::create_directories(home / sub, made);
    if (made) finish("ERROR cannot make " + (home / sub).string(), 1);
  }
  // Caches stay the user's: a cold shader cache in every run would slow the
  // web views' first frames down by seconds.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* user_home = std::getenv("HOME");
  if ((!cache || !*cache) && user_home && *user_home) {
    setenv("XDG_CACHE_HOME", (std::string(user_home) + "/.cache").c_str(), 1);
  }
  setenv("HOME", home.c_str(), 1);
  setenv("USERPROFILE", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  // A system folder of desktop entries of the run's own, before the system's.
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  const std::string system_dirs =
      data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  setenv("XDG_DATA_DIRS", ((home / "system-data").string() + ":" + system_dirs).c_str(), 1);
  start_thread_sampler();

  // A window manager still busy with an earlier test's windows or key
  // mappings would place this test's windows late.
  switch (kavren::test::sync_with_window_manager()) {
    case kavren::test::ManagerAnswer::answered:
      break;
    case kavren::test::ManagerAnswer::silent:
      runner.manager_silent = true;
      break;
    case kavren::test::ManagerAnswer::busy:
      finish("ERROR the window manager does not answer", 1);
  }

  gtk::ProgramOptions options;
  options.opener = &runner.opener;
  options.processes = &runner.processes;
  options.configure = [](gtk::App& app) {
    runner.app = &app;
    // Every web request goes to the service stand-in, which refuses all of
    // them until a test says otherwise: the start page stays where it is.
    GError* failure = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_files(KAVREN_E2E_CERT, KAVREN_E2E_KEY, &failure);
    if (!certificate) finish("ERROR service certificate: " + error_text(failure), 1);
    runner.service.start(certificate);
    webkit_web_context_set_web_extensions_directory(app.web_context(), KAVREN_E2E_WEB_EXTENSIONS);
    webkit_web_context_allow_tls_certificate_for_host(app.web_context(), certificate,
                                                      runner.service.host().c_str());
    const std::string address = "http://127.0.0.1:" + std::to_string(runner.service.port());
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(address.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(app.data_manager(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  };
  options.on_web_view = [](gtk::App&, std::string_view label, WebKitWebView* view) {
    g_signal_connect_data(view, "user-message-received", G_CALLBACK(on_user_message),
                          g_strndup(label.data(), label.size()), free_label, GConnectFlags{});
    if (label != "main") return;
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_main_process_ended), nullptr);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kavren_test",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::kavren_test",
                     G_CALLBACK(on_test_message), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  };
  const int status = gtk::run_program(std::move(options));
  finish("ERROR the program ended before the test finished", status == 0 ? 1 : status);
}

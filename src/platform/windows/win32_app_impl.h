// What the host's files share about the running application. Main thread
// only, except `main_thread`, `running` and the work queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "main/drawn_parts.h"
#include "main/page_scripts.h"
#include "platform/windows/win32_app.h"
#include "platform/windows/win32_handle.h"

namespace kavren {
// Embedded from webview2_bridge.js when the program is built.
extern const std::string_view WEBVIEW2_BRIDGE_JS;
}  // namespace kavren

namespace kavren::win32 {

struct WindowRecord {
  App::Impl* app = nullptr;
  // Unique for the life of the process: late events of a destroyed window's
  // web view find no record, even when a new window took its label.
  std::uint64_t id = 0;
  std::string label;
  HWND window = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool activate_on_show = true;
  bool transparent = false;
  // Layered, to let clicks through: composed as a whole, without per-pixel
  // transparency, so its page is drawn over black and told it is cut.
  bool layered = false;
  // Cut to the parts its page names as drawn (win32_app_shape.cpp); nothing
  // shows until it has named them.
  bool cut = false;
  std::vector<DrawnPart> drawn_parts;
  std::optional<LogicalSize> min_inner;
  GdiObject background;  // a solid brush; none for a transparent window
  NavigationCallback on_navigation;
  // What the window's web view is made from, again when the browser process
  // ended with the first.
  WindowSettings settings;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  // Unique for the life of the process, as `id`: late events of a web view
  // that was replaced reach nothing.
  std::uint64_t view_id = 0;
  // The environment the web view came from (App::Impl::environment_made).
  std::uint64_t environment = 0;
  // Counts the top-level documents: an answer goes only to the document that
  // asked.
  std::uint64_t document = 0;
  // The latest top-level navigation this host let through. Only its events
  // count for the page: those of a navigation it replaced, or of the page
  // the web view shows by itself when its process ended, change nothing.
  std::optional<std::uint64_t> navigation;
  // Document scripts added whose completion has not come, and the first
  // failure among those that came.
  int scripts_pending = 0;
  HRESULT script_failure = S_OK;
  // The address the window shows: the top-level document's where it
  // committed, the first page's until then. A page loaded anew loads it.
  std::string address;
  // The scripts for the page: they wait for its load, and its state comes
  // back with a page loaded anew.
  PageScripts scripts;
  // A reload that waits for its back-off (win32_app_recovery.cpp): its
  // number, so that an earlier one's timer does nothing, and whether the web
  // view must be made anew because the browser process ended.
  bool reload_waiting = false;
  std::uint64_t reload_number = 0;
  bool view_lost = false;
  // A renderer that stopped answering: when the reports began, and when the
  // last one came.
  std::optional<std::chrono::steady_clock::time_point> stall_began, stall_reported;
};

struct App::Impl {
  App* owner = nullptr;
  // First in, last out: COM on the main thread outlives every web view.
  ComScope com{Apartment::single_threaded};
  AppContext context;
  AppOptions options;
  DWORD main_thread = 0;
  std::atomic<bool> running{true};
  std::string key;  // this run's bridge key, Z85
  std::wstring profile;
  HWND message_window = nullptr;
  std::mutex queue_mutex;
  std::deque<std::function<void()>> queue;
  // Posted work runs one piece at a time from the loop: not inside another
  // piece (whose modal loops, such as ShellExecuteExW's, would run it), not
  // inside a nested wait for WebView2, not inside one of WebView2's events.
  int nested_waits = 0;
  int in_webview_event = 0;
  bool running_work = false;
  bool loop_running = false;
  WindowRegions own_regions;
  WindowRegions* regions = &own_regions;
  std::unique_ptr<Opener> event_safe_opener;
  ComPtr<ICoreWebView2Environment> environment;
  // How many environments were made: one for the first window, one more
  // each time a browser process ends.
  std::uint64_t environment_made = 0;
  Icon icon;
  std::uint64_t next_window_id = 1;
  std::uint64_t next_view_id = 1;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;

  WindowRecord* find(std::string_view label) {
    const auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }
  WindowRecord* find(std::uint64_t id) {
    for (auto& [label, record] : windows) {
      if (record->id == id) return record.get();
    }
    return nullptr;
  }
  void window_destroyed(WindowRecord* record);
  // Runs the posted work, unless it must wait (above).
  void run_queue();
  // Has run_queue called again from the loop when work waits.
  void wake_queue();
  enum class WaitEnd { done, quit, timed_out };
  // Pumps messages until `done` holds, for at most options.web_view_wait;
  // a quit is passed on to the outer loop.
  WaitEnd wait_until(const std::function<bool()>& done);
  // The error text of a wait that ended without `done`, for `what`.
  std::string wait_error(WaitEnd end, std::string_view what) const;
  std::chrono::steady_clock::time_point now() const {
    return options.clock ? options.clock() : std::chrono::steady_clock::now();
  }
  // The environment, made at the first window and again after its browser
  // process ended; a runtime missing at the first shows its dialog and fails
  // every build.
  Result<ICoreWebView2Environment*> web_environment();
};

// Makes the window's web view from its settings, with its scripts, bridge
// and handlers, and starts loading its address; waits for the controller.
// Main thread.
Result<void> attach_web_view(WindowRecord& record);

// Runs the script in the window's page now, or when the page has loaded.
// Main thread.
void run_when_loaded(WindowRecord& record, std::string script);

// A process of the window's web view failed: the page is loaded anew when
// it was the top-level document's (win32_app_recovery.cpp). Main thread.
void process_failed(WindowRecord& record, ICoreWebView2ProcessFailedEventArgs* args);

// The window's timer of a reload waiting for its back-off went off. Main
// thread.
inline constexpr UINT_PTR RELOAD_TIMER = 1;
void reload_timer_fired(WindowRecord& record);

// Cuts a transparent window to what its page draws, showing nothing until
// the page names it; a layered one is drawn over black and its page told.
// Main thread, before the window's web view exists.
void start_cutting(WindowRecord& record);
// Takes the page's message of what it draws, a web message {"drawn":
// [...]}, and cuts the window to it; false for any other message. Main
// thread.
bool take_drawn_message(WindowRecord& record, ICoreWebView2WebMessageReceivedEventArgs* args);
// Cuts the window anew at its scale now (after a DPI change). Main thread.
void cut_again(WindowRecord& record);

// One of WebView2's events runs in the host for as long as this lives.
class InWebViewEvent {
 public:
  explicit InWebViewEvent(App::Impl& app) : app_(app) { ++app_.in_webview_event; }
  ~InWebViewEvent() {
    if (--app_.in_webview_event == 0) app_.wake_queue();
  }
  InWebViewEvent(const InWebViewEvent&) = delete;
  InWebViewEvent& operator=(const InWebViewEvent&) = delete;

 private:
  App::Impl& app_;
};

// Adds a script that runs, in the top frame only, at the start of every
// document the web view creates once its completion has come
// (record.scripts_pending). Main thread.
void add_document_script(WindowRecord& record, const std::string& script);

// Runs the script in the window's top-level document now. Main thread.
void execute_script(WindowRecord& record, const std::string& script);

// The bridge on the web view: its script with the key, the link-click
// script and the handler of the page's messages. Main thread.
void install_bridge(WindowRecord& record);

// Wraps a script so that it runs only in the top-level document (WebView2
// runs document scripts in every frame).
std::string top_frame_only(std::string_view script);

// The physical pixels per logical pixel of a DPI.
inline double dpi_scale(UINT dpi) { return dpi / 96.0; }

// The primary monitor (the one holding (0, 0)) and its effective DPI.
HMONITOR primary_monitor_handle();
UINT monitor_dpi(HMONITOR monitor);

}  // namespace kavren::win32

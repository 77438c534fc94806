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
  // Work waits while a window's web view is being made, so that no posted
  // work runs inside that wait.
  int nested_waits = 0;
  bool loop_running = false;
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
  // Runs the posted work, unless a nested wait is under way.
  void run_queue();
  // Pumps messages until `done` holds; false when the loop was told to quit
  // first (the quit is passed on to the outer loop).
  bool wait_until(const std::function<bool()>& done);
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

// Adds a script that runs, in the top frame only, at the start of every
// document the web view loads. Main thread.
void add_document_script(ICoreWebView2* view, const std::string& script);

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

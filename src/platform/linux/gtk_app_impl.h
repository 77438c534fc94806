// What the framework's files share about the running application. Main
// thread only, except `main_thread` and `running`.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "main/page_scripts.h"
#include "platform/linux/gtk_app.h"
#include "platform/linux/gtk_object.h"
#include "platform/linux/gtk_recovery.h"
#include "platform/linux/gtk_shape.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace kavren::gtk {

struct NavigationFilters;

struct WindowRecord {
  App::Impl* app = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  ObjectRef<WebKitUserContentManager> content;
  NavigationCallback on_navigation;
  bool resizable = true;
  bool built_in_only = false;
  // Centring waits for the window manager's frame to be known.
  bool centre_pending = false;
  LogicalSize inner{};
  // The top-level document: the address it committed to, whether a new load
  // is under way, and a load this window's rule refused.
  std::string committed_uri;
  bool provisional = false;
  std::string refused_uri;
  // The scripts for the page: they wait for its load, and its state comes
  // back with a page loaded anew.
  PageScripts scripts;
  // Placed, stacked and focused by the program, not the window manager; and
  // the X window that had the focus before a click gave it to this one.
  bool unmanaged = false;
  std::uint64_t focus_before = 0;
  // Minimised: the check whether the window manager iconified it, and
  // whether it was withdrawn instead.
  SourceId iconify_check;
  bool withdrawn_for_minimise = false;
  // Without a compositor the window shows only what its page draws: the
  // parts it named, and the shape they make (none: the whole window).
  bool cut_to_drawn = false;
  std::vector<DrawnPart> drawn_parts;
  std::optional<std::vector<x11::ShapeRect>> shape;
  // Counts the changes of shape, so that a wait for the page to draw itself
  // composited knows whether it still stands.
  unsigned shape_change = 0;
  // What this window's web view refuses before any request (gtk_navigation):
  // the scope, the first page while its filter is being made, and where the
  // load under way was last redirected.
  std::optional<NavigationScope> navigation_scope;
  std::string pending_first_page;
  std::string redirect_target;
  // The reload after a dead web process.
  PageRecovery recovery;
};

// The screen's composited-changed handler of the windows cut to what their
// pages draw; disconnected with the application.
struct CompositedWatch {
  unsigned long handler = 0;
  CompositedWatch() = default;
  ~CompositedWatch();
  CompositedWatch(const CompositedWatch&) = delete;
  CompositedWatch& operator=(const CompositedWatch&) = delete;
};

// Runs the script in the window's page, or keeps it in `scripts` while the
// page has not loaded.
void run_when_loaded(WindowRecord& record, std::string script);

// The address a bridge call is judged by: the document that made it, not a
// load still under way.
std::string caller_address(const WindowRecord& record);

struct App::Impl {
  App* owner = nullptr;
  AppContext context;
  AppOptions options;
  std::thread::id main_thread;
  std::atomic<bool> running{true};
  std::string key;  // this run's bridge key, Z85
  // Before `windows`: released after every window's web view.
  ObjectRef<WebKitWebsiteDataManager> data_manager;
  ObjectRef<WebKitWebContext> web_context;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;
  bool loop_running = false;
  CompositedWatch composited_watch;
  std::shared_ptr<NavigationFilters> navigation_filters;  // made on first use

  WindowRecord* find(std::string_view label) {
    const auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }
  void window_destroyed(WindowRecord* record);
};

// Installed once on the web context: serves kavren://localhost/... from the
// built-in assets.
void register_asset_scheme(App::Impl& app);

// Adds the bridge's message handler and top-frame scripts to a window's
// content manager.
void install_bridge(WindowRecord& record);

}  // namespace kavren::gtk

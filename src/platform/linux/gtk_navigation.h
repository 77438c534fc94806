// Top-level navigations refused before any request. WebKitGTK's navigation
// decisions do not say which frame they are for, but its content filters do:
// a window with a navigation scope gets a filter that blocks every top-frame
// document outside the scope in the web process, before the request exists,
// and leaves sub-frames alone. The blocked load then fails, and the window's
// rule is asked about the target there (it refuses it, and may hand it on).
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gtk_app_impl.h"
#include "shell/navigation_scope.h"

typedef struct _GCancellable GCancellable;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitUserContentFilterStore WebKitUserContentFilterStore;

namespace kavren::gtk {

// The filter's rules in WebKit's content-blocker form: block top-frame
// documents, then let through, case-sensitively, each scheme ("^data:") and
// each host after any scheme, user information and port.
std::string navigation_filter_rules(const NavigationScope& scope);

// The compiled filters of one application, one per set of rules, made on
// first use; the first page of a window that waits for one loads once it is
// there (or without it, should it fail to compile).
struct NavigationFilters {
  struct Entry {
    std::string identifier;
    bool ready = false;
    WebKitUserContentFilter* filter = nullptr;  // none when compiling failed
    std::vector<std::string> waiting;           // labels of windows whose first page waits
  };

  explicit NavigationFilters(App::Impl& app);
  ~NavigationFilters();
  NavigationFilters(const NavigationFilters&) = delete;
  NavigationFilters& operator=(const NavigationFilters&) = delete;

  App::Impl& app;
  ObjectRef<WebKitUserContentFilterStore> store;
  ObjectRef<GCancellable> cancellable;
  std::map<std::string, Entry> by_rules;
};

// Loads the window's first page; a window with a navigation scope gets its
// filter first.
void load_first_page(App::Impl& app, WindowRecord& record, const std::string& uri);

// The target of a top-level load that failed: the address that failed, or,
// where that lies inside the scope, the address outside it that a redirect
// led to (the filter blocked that one before its request).
std::string failed_target(const WindowRecord& record, const std::string& failing_uri);

}  // namespace kavren::gtk

// Web views of the windows that show only built-in pages (the overlay and
// the control bar): one web process of their own, shared among them and
// never with a window that shows the service, and painting without the GPU.
#pragma once

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace kavren::gtk {

struct WindowRecord;

// A new web view for a window with `built_in_only` set: in the web process
// of another such window when there is one. Main thread.
WebKitWebView* new_built_in_web_view(WindowRecord& record, WebKitUserContentManager* content);

}  // namespace kavren::gtk

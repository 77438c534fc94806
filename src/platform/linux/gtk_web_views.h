// Web views of the windows that show only built-in pages (the overlay and
// the control bar): each in a web process of its own, never with a window
// that shows the service, and composited only where a compositor shows them
// transparent.
#pragma once

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace kavren::gtk {

struct WindowRecord;

// A new web view for a window with `built_in_only` set, composited when it
// is `transparent` on a screen with a compositor. Main thread.
WebKitWebView* new_built_in_web_view(WindowRecord& record, WebKitUserContentManager* content,
                                     bool transparent);

// Has the window's page composited (through the GPU's path) or painted
// directly; nothing for a window that shows more than built-in pages. Main
// thread.
void set_composited_painting(WindowRecord& record, bool composited);

}  // namespace kavren::gtk

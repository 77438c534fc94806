// Bringing a page back when its web view's web process has ended (a crash,
// the out-of-memory killer): the window's last committed address is loaded
// anew, after the back-off of main/page_recovery.h, and the state script the
// page was last given runs in it again (main/page_scripts.h). Main thread.
#pragma once

namespace kavren::gtk {

struct WindowRecord;

// One window's part in it, kept in its record.
struct PageRecovery {
  // The GLib source of a reload that waits for its back-off; 0 when none.
  unsigned reload_source = 0;

  PageRecovery() = default;
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;
  // A reload still waiting is called off with the window.
  ~PageRecovery();
};

// From now on, the end of the record's web process loads its page anew. Once
// per web view, before its first load.
void watch_web_process(WindowRecord& record);

}  // namespace kavren::gtk

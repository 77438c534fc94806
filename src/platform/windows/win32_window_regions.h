// The regions of the program's own windows, and keeping windows out of the
// program's own captures where the system will not keep them out of every
// capture.
//
// A window region (SetWindowRgn) clips a window and its child windows, both
// what they show and where they take clicks: the agent windows are cut to
// what their pages draw. A capture that must leave windows out empties their
// regions while it copies and gives them back afterwards. Every region is
// set on the window's own thread, either there or through the window's
// REGION_MESSAGE, from what this object holds then: a region the page asks
// for never lands inside a capture, and the end of a capture never undoes
// it.
//
// Units: physical pixels from the window's top-left corner.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {

// Sent or posted to a window: set its region as this object holds it now.
inline constexpr UINT REGION_MESSAGE = WM_APP + 2;

// How long a capture waits for a window's thread to take its region away.
inline constexpr UINT HIDE_WAIT_MS = 1000;

class WindowRegions {
 public:
  WindowRegions() = default;
  WindowRegions(const WindowRegions&) = delete;
  WindowRegions& operator=(const WindowRegions&) = delete;

  // The region the window shows outside captures, taken over; none: the
  // whole window. Set at once unless a capture hides the window now. The
  // window's own thread.
  void set(HWND window, GdiObject region);
  // Keeps the window out of the program's captures from now on. Any thread.
  void hide_in_captures(HWND window);
  bool hidden_in_captures(HWND window) const;
  // The window is gone. The window's own thread.
  void forget(HWND window);

  // Runs `grab` with every window kept out of captures that is on the screen
  // cut away, once the screen shows what lies beneath it, and then gives the
  // windows their regions back. Only `grab` runs when no such window shows.
  // Any thread; one capture at a time.
  void while_hidden(const std::function<void()>& grab);

  // Sets the window's region as this object holds it now: its REGION_MESSAGE.
  // The window's own thread.
  void apply(HWND window);

 private:
  struct Entry {
    GdiObject region;  // none: the whole window
    bool hidden_in_captures = false;
  };
  // Held while a region is set on the window's own thread, and only briefly
  // elsewhere: a capture never waits for a window's thread while holding it.
  mutable std::recursive_mutex mutex_;
  std::map<HWND, Entry> entries_;
  bool hiding_ = false;
  std::mutex capture_;
};

}  // namespace kavren::win32

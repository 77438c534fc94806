/*
 * Keeps each window's region and its capture flag in a map under a recursive mutex. Every region
 * change goes through apply, on the window's thread. while_hidden raises hiding_ and asks each
 * listed window's thread to run apply, which then sets an empty region. After the grab it lowers
 * hiding_ and posts the same message, so apply gives each window back whatever region it holds at
 * that moment.
 */
#include "platform/windows/win32_window_regions.h"

#include <dwmapi.h>

#include <vector>

namespace kavren::win32 {

void WindowRegions::set(HWND window, GdiObject region) {
  std::lock_guard lock(mutex_);
  entries_[window].region = std::move(region);
  // apply takes mutex_ again while set already holds it, which is why the mutex is recursive.
  apply(window);
}

void WindowRegions::hide_in_captures(HWND window) {
  std::lock_guard lock(mutex_);
  entries_[window].hidden_in_captures = true;
}

bool WindowRegions::hidden_in_captures(HWND window) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(window);
  return found != entries_.end() && found->second.hidden_in_captures;
}

void WindowRegions::forget(HWND window) {
  std::lock_guard lock(mutex_);
  entries_.erase(window);
}

void WindowRegions::apply(HWND window) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(window);
  if (found == entries_.end()) return;
  const Entry& entry = found->second;
  HRGN region = nullptr;
  if (hiding_ && entry.hidden_in_captures) {
    // An empty rectangle region hides the whole window. A null region, reached when there is no
    // entry region and no hiding, gives the window its full area back.
    region = CreateRectRgn(0, 0, 0, 0);
  } else if (entry.region) {
    // The window takes over the region it is given: it gets a copy.
    region = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(region, static_cast<HRGN>(entry.region.get()), nullptr, RGN_COPY);
  }
  // After a successful call the system owns the region, so it is deleted here only when
  // SetWindowRgn fails.
  if (SetWindowRgn(window, region, TRUE) == 0 && region) DeleteObject(region);
}

void WindowRegions::while_hidden(const std::function<void()>& grab) {
  std::lock_guard one_at_a_time(capture_);
  std::vector<HWND> hidden;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [window, entry] : entries_) {
      // Windows that are invisible or minimised are left alone, since the capture cannot show them
      // anyway.
      if (entry.hidden_in_captures && IsWindowVisible(window) && !IsIconic(window)) {
        hidden.push_back(window);
      }
    }
    // hiding_ is set before the messages are sent, so each window's apply picks the empty region.
    hiding_ = !hidden.empty();
  }
  if (hidden.empty()) {
    grab();
    return;
  }
  // Each window's thread takes the region away; the next frame the desktop
  // composes shows what lies beneath.
  for (HWND window : hidden) {
    // mutex_ is not held here, so a window thread's apply can lock it. The wait is bounded by
    // HIDE_WAIT_MS per window.
    SendMessageTimeoutW(window, REGION_MESSAGE, 0, 0, SMTO_NORMAL, HIDE_WAIT_MS, nullptr);
  }
  // DwmFlush waits for the next composed frame, so the grab sees the screen without the windows.
  DwmFlush();
  grab();
  {
    std::lock_guard lock(mutex_);
    hiding_ = false;
  }
  // The messages are posted, not sent, so the capture does not wait for the regions to return.
  for (HWND window : hidden) PostMessageW(window, REGION_MESSAGE, 0, 0);
}

}  // namespace kavren::win32

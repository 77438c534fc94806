// A plain X window of the test's own, on its own connection: placed exactly
// (override-redirect, so no window manager moves or decorates it), filled
// with one colour, recording the pointer events that reach it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kavren::test {

inline bool have_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

class TestWindow {
 public:
  TestWindow(int x, int y, unsigned width, unsigned height, unsigned long rgb)
      : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no display");
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                            StructureNotifyMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    wait_for(MapNotify);
    XSync(display_, False);
  }
  ~TestWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Display* display() const { return display_; }
  Window window() const { return window_; }

  // A child window of another colour, for a second known area.
  void add_child(int x, int y, unsigned width, unsigned height, unsigned long rgb) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = rgb;
    const Window child = XCreateWindow(display_, window_, x, y, width, height, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(display_, child);
    XSync(display_, False);
  }

  void repaint(unsigned long rgb) {
    XSetWindowBackground(display_, window_, rgb);
    XClearWindow(display_, window_);
    XSync(display_, False);
  }

  // Every pointer event received so far (waits briefly for stragglers).
  std::vector<XEvent> pointer_events() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XSync(display_, False);
    std::vector<XEvent> events;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify) {
        events.push_back(event);
      }
    }
    return events;
  }

 private:
  void wait_for(int type) {
    XEvent event;
    do XNextEvent(display_, &event);
    while (event.type != type);
  }

  Display* display_;
  Window window_ = 0;
};

}  // namespace kavren::test

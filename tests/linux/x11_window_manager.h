// Waiting for the window manager instead of sleeping: it handles the events
// of every client in the order the server sent them, and it answers a
// frame-extents request only when it comes to that request. Its answer
// therefore means that everything sent to it before has been dealt with: a
// window mapped, moved or resized, a focus change, or the keyboard mapping
// changes it rebinds its keys for (each one can cost it a noticeable moment,
// so a test that remapped keys leaves it busy for seconds).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/linux/x11_receiver.h"

namespace kavren::test {

namespace detail {

// A window named by a root property of type WINDOW; 0 when there is none.
inline Window root_window_property(Display* display, Atom name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window window = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    window = static_cast<Window>(*reinterpret_cast<const long*>(data));
  }
  if (data) XFree(data);
  return window;
}

// A manager is running while the root names a check window.
inline Window wm_check_window(Display* display) {
  return root_window_property(display, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
}

}  // namespace detail

// What became of a wait for the window manager.
enum class ManagerAnswer {
  answered,  // or no manager runs, or it does not announce the request
  silent,    // it announces the request but never answers it (fluxbox
             // answers only for windows it frames): nothing to wait for
  busy,      // it has answered on this display before, but not within the limit
};

// Returns once the window manager has handled everything the server had
// passed to it before this call; requests of another connection count only
// once that connection has been synchronised (XSync, gdk_display_sync).
// A request sent while it is still starting up can go unanswered, so the
// request is repeated until an answer comes. A manager that answers is
// marked on the root (with its check window, so that a new manager is not
// taken for it) and then waited for up to `limit`; one never seen to answer
// gets `first_limit` before it counts as silent.
inline ManagerAnswer sync_with_window_manager(
    std::chrono::milliseconds limit = std::chrono::milliseconds(30000),
    std::chrono::milliseconds first_limit = std::chrono::milliseconds(10000)) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return ManagerAnswer::answered;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  const Atom mark = XInternAtom(display, "_KAVREN_TEST_MANAGER_ANSWERS", False);
  const Window check = detail::wm_check_window(display);
  if (!check || !kavren::x11::manager_announces(display, request)) {
    XCloseDisplay(display);
    return ManagerAnswer::answered;
  }
  const bool known = detail::root_window_property(display, mark) == check;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWEventMask, &attributes);
  const auto end =
      std::chrono::steady_clock::now() + (known ? limit : std::min(limit, first_limit));
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < end) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = probe;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    // A busy manager gets a second and a half before the request goes again.
    const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (!answered && std::chrono::steady_clock::now() < std::min(retry, end)) {
      while (!answered && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        answered = event.type == PropertyNotify && event.xproperty.window == probe &&
                   event.xproperty.atom == extents;
      }
      if (!answered) {
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, 50);
      }
    }
  }
  XDestroyWindow(display, probe);
  if (answered && !known) {
    XChangeProperty(display, DefaultRootWindow(display), mark, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  XCloseDisplay(display);
  if (answered) return ManagerAnswer::answered;
  return known ? ManagerAnswer::busy : ManagerAnswer::silent;
}

// True unless a manager that answers did not within `limit`.
inline bool wait_for_window_manager(
    std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
  return sync_with_window_manager(limit) != ManagerAnswer::busy;
}

}  // namespace kavren::test

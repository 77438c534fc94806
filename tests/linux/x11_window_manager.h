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

namespace kavren::test {

namespace detail {

inline bool wm_supports(Display* display, Atom hint) {
  const Window root = DefaultRootWindow(display);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A manager is running while the root names a check window.
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                         1, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
      count == 0) {
    if (data) XFree(data);
    return false;
  }
  XFree(data);
  data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == hint;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace detail

// Returns once the window manager has handled everything the server had
// passed to it before this call; requests of another connection count only
// once that connection has been synchronised (XSync, gdk_display_sync).
// True at once when no window manager runs (or no display); false when it
// never answers within `limit`. A request sent while it is still starting
// up can go unanswered, so the request is repeated until an answer comes.
inline bool wait_for_window_manager(
    std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return true;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!detail::wm_supports(display, request)) {
    XCloseDisplay(display);
    return true;
  }
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWEventMask, &attributes);
  const auto end = std::chrono::steady_clock::now() + limit;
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
  XCloseDisplay(display);
  return answered;
}

}  // namespace kavren::test

#include "platform/linux/x11_receiver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace kavren::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// Every ping of this process has its own stamp, so an answer to another one
// is never taken for this one's.
std::atomic<unsigned long> next_stamp{1};

bool takes_ping(Display* display, Window window, Atom ping) {
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = protocols[i] == ping;
  XFree(protocols);
  return found;
}

// Reads events of this connection until `matches` takes one or the time is
// up; the others are dropped (this connection asks for no others).
bool wait_for_event(Display* display, Clock::time_point end,
                    const std::function<bool(const XEvent&)>& matches) {
  while (Clock::now() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (matches(event)) return true;
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    poll(&wait, 1, 5);
  }
  return false;
}

bool supports(Display* display, Atom hint) {
  const Window root = DefaultRootWindow(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                         1, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
      count == 0) {
    if (data) XFree(data);
    return false;
  }
  XFree(data);
  return manager_announces(display, hint);
}

}  // namespace

bool manager_announces(_XDisplay* display, unsigned long hint) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == hint;
  }
  if (data) XFree(data);
  return found;
}

unsigned long ping_window(_XDisplay* display) {
  const Atom net_wm_ping = XInternAtom(display, "_NET_WM_PING", False);
  Window window = None;
  int revert = 0;
  XGetInputFocus(display, &window, &revert);
  const Window root = DefaultRootWindow(display);
  while (window != None && window != PointerRoot && window != root) {
    if (takes_ping(display, window, net_wm_ping)) return window;
    Window parent = None, unused_root = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &unused_root, &parent, &children, &count)) break;
    if (children) XFree(children);
    window = parent;
  }
  return 0;
}

// The client sends its answer to the root window.
bool answers_ping(_XDisplay* display, unsigned long target, Clock::time_point deadline) {
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Window root = DefaultRootWindow(display);
  const unsigned long stamp = next_stamp++;
  XSelectInput(display, root, SubstructureNotifyMask);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = target;
  message.xclient.message_type = protocols;
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(ping);
  message.xclient.data.l[1] = static_cast<long>(stamp);
  message.xclient.data.l[2] = static_cast<long>(target);
  XSendEvent(display, target, False, NoEventMask, &message);
  XFlush(display);
  const bool answered = wait_for_event(display, deadline, [&](const XEvent& event) {
    return event.type == ClientMessage && event.xclient.message_type == protocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == ping &&
           static_cast<unsigned long>(event.xclient.data.l[1]) == stamp &&
           static_cast<Window>(event.xclient.data.l[2]) == target;
  });
  XSelectInput(display, root, NoEventMask);
  XSync(display, False);
  return answered;
}

bool window_exists(_XDisplay* display, unsigned long window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0;
}

void settle_receiver(_XDisplay* display, unsigned long window) {
  if (window != 0) {
    answers_ping(display, window, Clock::now() + std::chrono::milliseconds(RECEIVER_SETTLE_MS));
  }
}

void wait_for_window_manager(_XDisplay* display) {
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!supports(display, request)) return;
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWEventMask, &attributes);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = probe;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(display);
  wait_for_event(display, Clock::now() + std::chrono::milliseconds(WINDOW_MANAGER_LIMIT_MS),
                 [&](const XEvent& event) {
                   return event.type == PropertyNotify && event.xproperty.window == probe &&
                          event.xproperty.atom == extents;
                 });
  XDestroyWindow(display, probe);
  XSync(display, False);
}

}  // namespace kavren::x11

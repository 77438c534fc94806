#include "platform/linux/x11_receiver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace kavren::x11 {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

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

std::optional<unsigned long> cardinal(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count == 1) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data) XFree(data);
  return value;
}

// What is known of the client with the focus: the window to ping, when it
// takes part, and its process when that runs on this machine.
struct Receiver {
  std::optional<Window> ping;
  std::optional<long> pid;
};

bool on_this_machine(Display* display, Window window) {
  XTextProperty machine{};
  if (!XGetWMClientMachine(display, window, &machine)) return false;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const bool same =
      machine.value && std::string(reinterpret_cast<char*>(machine.value), machine.nitems) == host;
  XFree(machine.value);
  return same;
}

// Walks from the focus window up to the root, stopping at the first window
// that tells either.
Receiver find_receiver(Display* display, Atom ping) {
  Receiver receiver;
  Window window = None;
  int revert = 0;
  XGetInputFocus(display, &window, &revert);
  const Window root = DefaultRootWindow(display);
  const Atom pid = XInternAtom(display, "_NET_WM_PID", False);
  while (window != None && window != PointerRoot && window != root) {
    if (takes_ping(display, window, ping)) {
      receiver.ping = window;
      return receiver;
    }
    if (auto value = cardinal(display, window, pid)) {
      if (on_this_machine(display, window)) receiver.pid = static_cast<long>(*value);
      return receiver;
    }
    Window parent = None, unused_root = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &unused_root, &parent, &children, &count)) break;
    if (children) XFree(children);
    window = parent;
  }
  return receiver;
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

// Sends the ping and waits for its answer, which the client sends to the
// root window; false when none came in time.
bool ping(Display* display, Window target, Atom ping, std::size_t key_events) {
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
  const auto end = Clock::now() + std::chrono::milliseconds(RECEIVER_ANSWER_BASE_MS) +
                   std::chrono::milliseconds(RECEIVER_ANSWER_MS_PER_KEY_EVENT) * key_events;
  const bool answered = wait_for_event(display, end, [&](const XEvent& event) {
    return event.type == ClientMessage && event.xclient.message_type == protocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == ping &&
           static_cast<unsigned long>(event.xclient.data.l[1]) == stamp &&
           static_cast<Window>(event.xclient.data.l[2]) == target;
  });
  XSelectInput(display, root, NoEventMask);
  XSync(display, False);
  return answered;
}

// The process runs (or waits for a processor), by the kernel's account.
bool running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'R';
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

void wait_for_receiver(_XDisplay* display, std::size_t key_events) {
  const Atom net_wm_ping = XInternAtom(display, "_NET_WM_PING", False);
  const Receiver receiver = find_receiver(display, net_wm_ping);
  if (receiver.ping && ping(display, *receiver.ping, net_wm_ping, key_events)) return;
  std::this_thread::sleep_for(Milliseconds(RECEIVER_SETTLE_MS + static_cast<double>(key_events) *
                                                                    RECEIVER_MS_PER_KEY_EVENT));
  if (!receiver.pid) return;
  // Asleep twice in a row: a client that waits a moment for a reply of the
  // server in the middle of its work is asleep too, but not for long.
  const auto end = Clock::now() + std::chrono::milliseconds(RECEIVER_BUSY_LIMIT_MS);
  for (int asleep = 0; asleep < 2 && Clock::now() < end;) {
    asleep = running(*receiver.pid) ? 0 : asleep + 1;
    if (asleep < 2) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

void settle_receiver(_XDisplay* display) {
  const Atom net_wm_ping = XInternAtom(display, "_NET_WM_PING", False);
  const Receiver receiver = find_receiver(display, net_wm_ping);
  if (receiver.ping) ping(display, *receiver.ping, net_wm_ping, 0);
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

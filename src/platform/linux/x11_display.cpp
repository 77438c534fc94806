#include "platform/linux/x11_display.h"

#include <mutex>
#include <unordered_map>

// Xlibint.h holds the per-connection error hooks; it defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace kavren::x11 {
namespace {

// First trapped error code per connection of ours.
std::mutex trapped_mutex;
std::unordered_map<Display*, unsigned char> trapped;

// Called by Xlib for every error on our connections before any error handler;
// returning False means "no error", so the process-wide handler never runs.
Bool trap_error(Display* display, XErrorEvent*, xError* wire) {
  std::lock_guard lock(trapped_mutex);
  auto& code = trapped[display];
  if (code == 0) code = wire->errorCode;
  return False;
}

}  // namespace

void DisplayCloser::operator()(_XDisplay* display) const {
  {
    std::lock_guard lock(trapped_mutex);
    trapped.erase(display);
  }
  XCloseDisplay(display);
}

DisplayPtr open_display() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  for (int code = 1; code < 256; ++code) XESetWireToError(display, code, trap_error);
  return DisplayPtr(display);
}

unsigned char take_x_error(_XDisplay* display, bool sync) {
  if (sync) XSync(display, False);
  std::lock_guard lock(trapped_mutex);
  auto found = trapped.find(display);
  if (found == trapped.end()) return 0;
  const unsigned char code = found->second;
  trapped.erase(found);
  return code;
}

}  // namespace kavren::x11

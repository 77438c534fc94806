#include "platform/linux/x11_compositor.h"

#include <X11/Xlib.h>

#include <string>

namespace kavren::x11 {

bool compositing_manager_running(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return XGetSelectionOwner(display, selection) != None;
}

}  // namespace kavren::x11

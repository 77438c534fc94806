// kavren-test-monitors NAME WIDTH HEIGHT X Y PRIMARY...: defines RandR
// monitors of the test's own on $DISPLAY, five numbers after each name
// (PRIMARY 1 or 0). They stay after this program ends, as a desktop's
// settings would; a monitor without an output, as `xrandr --setmonitor NAME
// GEOMETRY none` makes one.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 1) % 6 != 0) {
    std::fputs("usage: kavren-test-monitors NAME WIDTH HEIGHT X Y PRIMARY...\n", stderr);
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  // Monitors a client defines go with its resources unless they are kept.
  XSetCloseDownMode(display, RetainPermanent);
  for (int i = 1; i + 5 < argc; i += 6) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    monitor->name = XInternAtom(display, argv[i], False);
    monitor->width = std::atoi(argv[i + 1]);
    monitor->height = std::atoi(argv[i + 2]);
    monitor->x = std::atoi(argv[i + 3]);
    monitor->y = std::atoi(argv[i + 4]);
    monitor->mwidth = monitor->width / 4;
    monitor->mheight = monitor->height / 4;
    monitor->primary = std::atoi(argv[i + 5]) != 0;
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XRRFreeMonitors(monitor);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

#include "platform/linux/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <memory>

namespace kavren::x11 {
namespace {

// The id of the whole screen where RandR is missing.
constexpr MonitorId WHOLE_SCREEN = 0;

struct MonitorsDeleter {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

bool has_randr_monitors(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event_base, &error_base) &&
         XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

std::vector<X11Monitor> list_monitors(_XDisplay* display) {
  std::vector<X11Monitor> found;
  if (!has_randr_monitors(display)) {
    const int screen = DefaultScreen(display);
    found.push_back({{WHOLE_SCREEN, MONITORINFOF_PRIMARY},
                     {0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen))}});
    return found;
  }
  int count = 0;
  std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> monitors(
      XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
  if (!monitors) return found;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors.get()[i];
    const std::uint32_t flags = m.primary ? MONITORINFOF_PRIMARY : 0;
    found.push_back({{static_cast<MonitorId>(m.name), flags},
                     {m.x, m.y, static_cast<unsigned>(m.width), static_cast<unsigned>(m.height)}});
  }
  return found;
}

std::optional<std::size_t> primary_index(const std::vector<X11Monitor>& monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].entry.flags == MONITORINFOF_PRIMARY) return i;
  }
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorRect& r = monitors[i].rect;
    if (r.x <= 0 && r.y <= 0 && std::int64_t{r.x} + r.width > 0 && std::int64_t{r.y} + r.height > 0)
      return i;
  }
  if (monitors.empty()) return std::nullopt;
  return 0;
}

std::optional<MonitorRect> primary_rect(_XDisplay* display) {
  const std::vector<X11Monitor> monitors = list_monitors(display);
  const std::optional<std::size_t> index = primary_index(monitors);
  if (!index) return std::nullopt;
  return monitors[*index].rect;
}

}  // namespace kavren::x11

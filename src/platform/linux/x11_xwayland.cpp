/*
 * Tells Xwayland from other X servers by what the server itself reports. read_server_names asks
 * one connection whether the XWAYLAND extension exists and collects every RandR output's name.
 * is_xwayland applies the rule to that record, and display_is_xwayland chains the two over a
 * connection of its own.
 */
#include "platform/linux/x11_xwayland.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

#include "platform/linux/x11_display.h"

namespace kavren::x11 {
namespace {

// Serves both as the extension's name and as the prefix older Xwayland gives its outputs.
constexpr char XWAYLAND[] = "XWAYLAND";

struct ResourcesDeleter {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputDeleter {
  void operator()(XRROutputInfo* output) const { XRRFreeOutputInfo(output); }
};

}  // namespace

bool is_xwayland(const X11ServerNames& server) {
  return server.xwayland_extension ||
         std::any_of(server.output_names.begin(), server.output_names.end(),
                     [](const std::string& name) { return name.starts_with(XWAYLAND); });
}

X11ServerNames read_server_names(_XDisplay* display) {
  X11ServerNames names;
  int opcode = 0, event = 0, error = 0;
  names.xwayland_extension = XQueryExtension(display, XWAYLAND, &opcode, &event, &error) == True;
  int randr_event = 0, randr_error = 0;
  // Without RandR there are no output names, so the extension alone decides.
  if (!XRRQueryExtension(display, &randr_event, &randr_error)) return names;
  // The current configuration: asking the server to probe its outputs anew
  // could take seconds on a real screen.
  std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  if (!resources) return names;
  for (int i = 0; i < resources->noutput; ++i) {
    std::unique_ptr<XRROutputInfo, OutputDeleter> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    if (output && output->name) {
      // The string takes its length from nameLen rather than from a terminator.
      names.output_names.emplace_back(output->name, static_cast<std::size_t>(output->nameLen));
    }
  }
  return names;
}

bool display_is_xwayland() {
  DisplayPtr display = open_display();
  return display && is_xwayland(read_server_names(display.get()));
}

}  // namespace kavren::x11

/*
 * Adapts App to the commands' Host interface by forwarding each call to the App it was given.
 * Every method therefore keeps App's thread rule ("waits" or "posted") and App's errors. Only two
 * methods do more than pass the call through: run_script drops App's result, and primary_monitor
 * copies App's monitor into a MonitorArea.
 */
#include "platform/linux/gtk_host.h"

namespace kavren::gtk {

bool GtkHost::has_window(std::string_view label) { return app_.has_window(label); }

// The interface returns nothing here, so any error from the posted call, such as one raised after
// the loop has ended, is dropped.
void GtkHost::run_script(std::string_view label, std::string script) {
  (void)app_.run_script(label, std::move(script));
}

Result<double> GtkHost::scale_factor(std::string_view label) { return app_.scale_factor(label); }

const Opener& GtkHost::opener() { return app_.opener(); }

Result<void> GtkHost::post(std::function<void()> work) { return app_.post(std::move(work)); }

Result<std::optional<MonitorArea>> GtkHost::primary_monitor() {
  auto found = app_.primary_monitor();
  // An error passes on unchanged; when there is no primary monitor, the result is an empty
  // optional rather than an error.
  if (!found) return Error{found.error()};
  if (!*found) return std::optional<MonitorArea>{};
  const Monitor& m = **found;
  // Position, size and scale are copied field by field in the order x, y, width, height, scale.
  return std::optional<MonitorArea>{MonitorArea{m.x, m.y, m.width, m.height, m.scale}};
}

Result<void> GtkHost::build_window(const WindowSettings& settings) {
  return app_.build_window(settings);
}

Result<std::uint64_t> GtkHost::native_handle(std::string_view label) {
  return app_.native_handle(label);
}

Result<void> GtkHost::show(std::string_view label) { return app_.show(label); }
Result<void> GtkHost::hide(std::string_view label) { return app_.hide(label); }
Result<void> GtkHost::minimise(std::string_view label) { return app_.minimise(label); }
Result<void> GtkHost::unminimise(std::string_view label) { return app_.unminimise(label); }
Result<void> GtkHost::focus(std::string_view label) { return app_.focus(label); }

Result<void> GtkHost::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return app_.set_position(label, x, y);
}

Result<void> GtkHost::set_size(std::string_view label, std::int32_t width, std::int32_t height) {
  return app_.set_size(label, width, height);
}

Result<void> GtkHost::set_click_through(std::string_view label, bool through) {
  return app_.set_click_through(label, through);
}

}  // namespace kavren::gtk

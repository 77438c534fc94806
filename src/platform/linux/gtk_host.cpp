#include "platform/linux/gtk_host.h"

namespace kavren::gtk {

bool GtkHost::has_window(std::string_view label) { return app_.has_window(label); }

void GtkHost::run_script(std::string_view label, std::string script) {
  (void)app_.run_script(label, std::move(script));
}

Result<double> GtkHost::scale_factor(std::string_view label) { return app_.scale_factor(label); }

const Opener& GtkHost::opener() { return app_.opener(); }

Result<void> GtkHost::post(std::function<void()> work) { return app_.post(std::move(work)); }

}  // namespace kavren::gtk

// The commands' window host on the GTK framework.
#pragma once

#include "main/host.h"
#include "platform/linux/gtk_app.h"

namespace kavren::gtk {

class GtkHost final : public Host {
 public:
  explicit GtkHost(App& app) : app_(app) {}
  bool has_window(std::string_view label) override;
  void run_script(std::string_view label, std::string script) override;
  Result<double> scale_factor(std::string_view label) override;
  const Opener& opener() override;
  Result<void> post(std::function<void()> work) override;

 private:
  App& app_;
};

}  // namespace kavren::gtk

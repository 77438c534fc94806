// The commands' window host on the GTK framework.
#pragma once

#include "main/host.h"
#include "platform/linux/gtk_app.h"

namespace kavren::gtk {

// Holds only a reference to an App and keeps no state of its own; every Host call goes straight to
// that App.
class GtkHost final : public Host {
 public:
  // The App must outlive this host; the reference does not keep it alive.
  explicit GtkHost(App& app) : app_(app) {}
  bool has_window(std::string_view label) override;
  void run_script(std::string_view label, std::string script) override;
  Result<double> scale_factor(std::string_view label) override;
  const Opener& opener() override;
  Result<void> post(std::function<void()> work) override;
  Result<std::optional<MonitorArea>> primary_monitor() override;
  Result<void> build_window(const WindowSettings& settings) override;
  Result<std::uint64_t> native_handle(std::string_view label) override;
  Result<void> show(std::string_view label) override;
  Result<void> hide(std::string_view label) override;
  Result<void> minimise(std::string_view label) override;
  Result<void> unminimise(std::string_view label) override;
  Result<void> focus(std::string_view label) override;
  Result<void> set_position(std::string_view label, std::int32_t x, std::int32_t y) override;
  Result<void> set_size(std::string_view label, std::int32_t width, std::int32_t height) override;
  Result<void> set_click_through(std::string_view label, bool through) override;

 private:
  // Being a reference, this member binds the host to one App for its whole life and makes copy
  // assignment unavailable.
  App& app_;
};

}  // namespace kavren::gtk

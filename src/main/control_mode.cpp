#include "main/control_mode.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "pc/screen.h"

namespace kavren {
namespace {

WindowSettings agent_window_flags() {
  WindowSettings s;
  s.resizable = false;
  s.decorations = false;
  s.shadow = false;
  s.always_on_top = true;
  s.skip_taskbar = true;
  s.focused = false;
  s.visible = false;
  s.transparent = true;
  s.built_in_only = true;
  return s;
}

// Two's-complement wrapping, so that absurd monitor data cannot make the
// arithmetic undefined.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

const WindowSettings AGENT_WINDOW_FLAGS = agent_window_flags();

WindowSettings overlay_settings() {
  WindowSettings s = AGENT_WINDOW_FLAGS;
  s.label = std::string(OVERLAY_LABEL);
  s.page = std::string(OVERLAY_PAGE);
  s.title = std::string(OVERLAY_TITLE);
  s.click_through = true;
  return s;
}

WindowSettings panel_settings() {
  WindowSettings s = AGENT_WINDOW_FLAGS;
  s.label = std::string(PANEL_LABEL);
  s.page = std::string(PANEL_PAGE);
  s.title = std::string(PANEL_TITLE);
  s.inner_size = LogicalSize{PANEL_WIDTH, PANEL_HEIGHT};
  return s;
}

std::int32_t scaled_length(std::int32_t n, double scale) {
  const double product = static_cast<double>(n) * scale;
  if (std::isnan(product)) return 0;
  constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto highest = std::numeric_limits<std::int32_t>::max();
  if (product <= static_cast<double>(lowest)) return lowest;
  if (product >= static_cast<double>(highest)) return highest;
  return static_cast<std::int32_t>(product);  // toward zero
}

Point panel_position(const MonitorArea& m) {
  const std::int32_t from_right =
      wrapping_add(scaled_length(PANEL_MARGIN_RIGHT, m.scale), scaled_length(PANEL_WIDTH, m.scale));
  const std::int32_t from_bottom = wrapping_add(scaled_length(PANEL_MARGIN_BOTTOM, m.scale),
                                                scaled_length(PANEL_HEIGHT, m.scale));
  return Point{wrapping_sub(wrapping_add(m.x, m.width), from_right),
               wrapping_sub(wrapping_add(m.y, m.height), from_bottom)};
}

void exclude_from_capture(Host& host, const CaptureExclusion& exclusion, std::string_view label) {
  auto handle = host.native_handle(label);
  if (!handle) return;
  (void)exclusion.exclude(*handle);
}

namespace {

Result<MonitorArea> primary_monitor_area(Host& host) {
  auto monitor = host.primary_monitor();
  if (!monitor) return Error{monitor.error()};
  if (!*monitor) return error(std::string(NO_MONITOR));
  return **monitor;
}

// Window operations are posted; their errors change nothing here.
void place_overlay(Host& host, const MonitorArea& m) {
  (void)host.set_position(OVERLAY_LABEL, m.x, m.y);
  (void)host.set_size(OVERLAY_LABEL, m.width, m.height);
}

// A bar the user moved goes back to its corner; its size stays as it is.
void place_panel(Host& host, const MonitorArea& m) {
  const Point corner = panel_position(m);
  (void)host.set_position(PANEL_LABEL, corner.x, corner.y);
}

}  // namespace

Result<void> place_agent_windows(Host& host) {
  auto monitor = primary_monitor_area(host);
  if (!monitor) return Error{monitor.error()};
  if (host.has_window(OVERLAY_LABEL)) place_overlay(host, *monitor);
  if (host.has_window(PANEL_LABEL)) place_panel(host, *monitor);
  return {};
}

void prepare_agent_windows(Host& host, const CaptureExclusion& exclusion,
                           const ReplySender& reply) {
  auto monitor = primary_monitor_area(host);
  if (!monitor) return reply.send(Error{monitor.error()});

  if (!host.has_window(OVERLAY_LABEL)) {
    if (auto built = host.build_window(overlay_settings()); !built) return reply.send(built);
  }
  place_overlay(host, *monitor);
  (void)host.set_click_through(OVERLAY_LABEL, true);
  exclude_from_capture(host, exclusion, OVERLAY_LABEL);

  if (!host.has_window(PANEL_LABEL)) {
    if (auto built = host.build_window(panel_settings()); !built) return reply.send(built);
  }
  place_panel(host, *monitor);
  exclude_from_capture(host, exclusion, PANEL_LABEL);
  reply.send({});
}

Result<void> begin_control_mode(Host& host, const CaptureExclusion& exclusion,
                                std::chrono::milliseconds limit) {
  auto [sender, receiver] = reply_channel();
  // The task holds the only sender: dropped unrun, it closes the channel.
  auto posted = host.post([&host, &exclusion, sender = std::move(sender)] {
    prepare_agent_windows(host, exclusion, sender);
  });
  if (!posted) return posted;
  if (auto prepared = receiver.wait(limit); !prepared) return prepared;

  if (host.has_window(MAIN_LABEL)) {
    exclude_from_capture(host, exclusion, MAIN_LABEL);
    (void)host.minimise(MAIN_LABEL);
  }
  if (host.has_window(OVERLAY_LABEL)) {
    (void)host.show(OVERLAY_LABEL);
    (void)host.set_click_through(OVERLAY_LABEL, true);
    // On or off is the overlay's state: a reloaded overlay gets it again.
    (void)host.run_state_script(OVERLAY_LABEL, std::string(OVERLAY_START));
  }
  if (host.has_window(PANEL_LABEL)) (void)host.show(PANEL_LABEL);
  return {};
}

void end_control_mode(Host& host) {
  if (host.has_window(OVERLAY_LABEL)) {
    (void)host.run_state_script(OVERLAY_LABEL, std::string(OVERLAY_STOP));
    (void)host.hide(OVERLAY_LABEL);
  }
  if (host.has_window(PANEL_LABEL)) (void)host.hide(PANEL_LABEL);
  if (host.has_window(MAIN_LABEL)) {
    (void)host.unminimise(MAIN_LABEL);
    (void)host.show(MAIN_LABEL);
    (void)host.focus(MAIN_LABEL);
  }
}

void fill_control_mode_work(Work& work, const CaptureExclusion& exclusion) {
  work.begin = [&exclusion](Host& host) { return begin_control_mode(host, exclusion); };
  work.end = [](Host& host) { end_control_mode(host); };
}

}  // namespace kavren

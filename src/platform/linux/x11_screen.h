// The screen facility on X11: RandR monitors, capture of the root window over
// a monitor's rectangle (through a kept shared-memory segment where the server
// offers MIT-SHM), and the scale the web views use, as the host tells it.
//
// Units: physical pixels of the X screen; the monitor's rectangle is its
// RandR geometry.
#pragma once

#include <functional>
#include <memory>

#include "pc/screen.h"

namespace kavren::x11 {

class WindowShapes;

class X11Screen final : public Screen {
 public:
  // With `hidden_from_capture`, its excluded windows are hidden for every
  // capture; it outlives the screen.
  explicit X11Screen(WindowShapes* hidden_from_capture = nullptr);
  ~X11Screen() override;
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  // RandR 1.5 monitors in the server's order, the primary one flagged; the
  // whole screen as one monitor where RandR is missing; none without a
  // display. Any thread.
  Result<std::vector<MonitorEntry>> monitors() const override;
  // The monitor's rectangle of the root window as RGBA, alpha 255, without
  // the excluded windows. Captures are serialised on one connection; the
  // shared segment is kept for the next capture of the same size. Any thread.
  Result<RgbaFrame> capture(MonitorId monitor) const override;
  // The scale source's answer (X has one scale for all monitors), 1.0 while
  // none is set. Any thread.
  Result<float> scale_factor(MonitorId monitor) const override;

  // Where the scale comes from: the web views' own, which only the window
  // host knows. Set once at start-up, before any command runs.
  void set_scale_source(std::function<Result<double>()> source);

 private:
  struct State;
  std::unique_ptr<State> state_;
  WindowShapes* hidden_from_capture_;
  std::function<Result<double>()> scale_source_;
};

}  // namespace kavren::x11

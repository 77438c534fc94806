// The real facilities of the X11 desktop, made once at start-up and kept for
// the life of the program.
#pragma once

#include "codec/codec_image_decoder.h"
#include "codec/codec_image_encoder.h"
#include "main/work.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_environment.h"
#include "platform/linux/posix_files.h"
#include "platform/linux/posix_processes.h"
#include "platform/linux/posix_registry.h"
#include "platform/linux/wayland_facilities.h"
#include "platform/linux/x11_capture_exclusion.h"
#include "platform/linux/x11_input.h"
#include "platform/linux/x11_screen.h"
#include "platform/linux/x11_window_shapes.h"

namespace kavren::x11 {

struct DesktopPlatform {
  posix::PosixEnvironment environment;
  posix::PosixFiles files;
  posix::PosixRegistry registry;
  posix::PosixProcesses processes;
  gtk::GioOpener opener;
  posix::PosixClock clock;
  X11Input input;
  // The program's windows: their shapes, and those its captures hide.
  WindowShapes window_shapes;
  X11Screen screen{&window_shapes};  // keeps the capture connection and its shared segment
  X11CaptureExclusion capture_exclusion{window_shapes};
  CodecImageEncoder encoder;
  CodecImageDecoder decoder;
  // Capture and input on a Wayland session, which answer that they cannot.
  wayland::WaylandInput wayland_input;
  wayland::WaylandScreen wayland_screen;

  // The set the commands work with; `opener` and `processes` stand in for the
  // platform's own (tests give recording ones) and must outlive the work.
  // `on_wayland`: the X server is Xwayland (display_is_xwayland).
  Facilities facilities(const Opener& with_opener, const Processes& with_processes,
                        bool on_wayland) const {
    const Input& with_input = on_wayland ? static_cast<const Input&>(wayland_input) : input;
    const Screen& with_screen = on_wayland ? static_cast<const Screen&>(wayland_screen) : screen;
    return {with_input, with_screen, capture_exclusion, encoder,     decoder, environment,
            files,      registry,    with_processes,    with_opener, clock};
  }
};

}  // namespace kavren::x11

// The real facilities of the X11 desktop, made once at start-up and kept for
// the life of the program, and the command core's work slots filled with them.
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
  CodecImageEncoder encoder;
  CodecImageDecoder decoder;
};

// Fills pc_act, the screenshots, find, list, launch, paint and open-path with
// the platform's facilities; `opener` and `processes` stand in for the
// platform's own (tests give recording ones). The platform, the opener and the
// processes must outlive the work.
// pc_begin and pc_end are the window host's and stay as they are.
void fill_desktop_work(Work& work, const DesktopPlatform& platform, const Opener& opener,
                       const Processes& processes);

}  // namespace kavren::x11

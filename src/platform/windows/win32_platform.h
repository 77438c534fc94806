// The real facilities of the Windows desktop, made once at start-up and kept
// for the life of the program, and the command core's work slots filled with
// them.
#pragma once

#include "main/work.h"
#include "platform/windows/wic_image_decoder.h"
#include "platform/windows/wic_image_encoder.h"
#include "platform/windows/win32_clock.h"
#include "platform/windows/win32_environment.h"
#include "platform/windows/win32_files.h"
#include "platform/windows/win32_input.h"
#include "platform/windows/win32_opener.h"
#include "platform/windows/win32_processes.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_screen.h"

namespace kavren::win32 {

struct DesktopPlatform {
  Win32Environment environment;
  Win32Files files;
  Win32Registry registry;
  Win32Processes processes;
  Win32Opener opener;
  Win32Clock clock;
  Win32Input input;
  Win32Screen screen;
  WicImageEncoder encoder;
  WicImageDecoder decoder;
};

// Fills pc_act, the screenshots, find, list, launch, paint and open-path with
// the platform's facilities; `opener` and `processes` stand in for the
// platform's own (tests give recording ones). The platform, the opener and the
// processes must outlive the work. pc_begin and pc_end are the window host's.
// Main thread (start-up).
void fill_desktop_work(Work& work, const DesktopPlatform& platform, const Opener& opener,
                       const Processes& processes);

}  // namespace kavren::win32

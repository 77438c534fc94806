// The real facilities of the Windows desktop, made once at start-up and kept
// for the life of the program.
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
#include "platform/windows/win32_window.h"

namespace kavren::win32 {

struct DesktopPlatform {
  // The windows' regions, which the captures hide the excluded windows by;
  // the App sets them (AppOptions::regions).
  WindowRegions regions;
  Win32Environment environment;
  Win32Files files;
  Win32Registry registry;
  Win32Processes processes;
  Win32Opener opener;
  Win32Clock clock;
  Win32Input input;
  Win32Screen screen{&regions};
  Win32CaptureExclusion capture_exclusion{regions};
  WicImageEncoder encoder;
  WicImageDecoder decoder;

  // The set the commands work with; `opener` and `processes` stand in for the
  // platform's own (tests give recording ones) and must outlive the work.
  Facilities facilities(const Opener& with_opener, const Processes& with_processes) const {
    return {input, screen,   capture_exclusion, encoder,     decoder, environment,
            files, registry, with_processes,    with_opener, clock};
  }
};

}  // namespace kavren::win32

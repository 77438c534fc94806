#include "platform/windows/win32_platform.h"

#include "main/control_work.h"
#include "main/file_work.h"

namespace kavren::win32 {

void fill_desktop_work(Work& work, const DesktopPlatform& platform, const Opener& opener,
                       const Processes& processes) {
  fill_control_work(work,
                    ControlWorkFacilities{platform.input, platform.screen, platform.encoder,
                                          platform.environment, platform.files, platform.clock});
  fill_file_work(
      work, FileWorkFacilities{platform.environment, platform.files, platform.registry, processes,
                               opener, platform.clock, platform.decoder, platform.encoder});
}

}  // namespace kavren::win32

// The real work behind pc_find, pc_list, pc_launch, pc_paint_image and
// pc_open_path, put into the command core's slots.
#pragma once

#include "main/work.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/image_decoder.h"
#include "pc/image_encoder.h"
#include "pc/opener.h"
#include "pc/processes.h"
#include "pc/registry.h"

namespace kavren {

struct FileWorkFacilities {
  const Environment& env;
  const Files& files;
  const Registry& registry;
  const Processes& processes;
  const Opener& opener;
  const Clock& clock;
  const ImageDecoder& decoder;
  const ImageEncoder& encoder;
};

// Fills the five slots; the facilities must outlive every call of them.
// pc_open_path hands its path to the host's opener.
void fill_file_work(Work& work, const FileWorkFacilities& pc);

}  // namespace kavren

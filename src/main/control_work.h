// The real work behind pc_act, pc_screenshot and pc_shot_full, put into the
// command core's slots.
#pragma once

#include "main/work.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/image_encoder.h"
#include "pc/input.h"
#include "pc/screen.h"

namespace kavren {

struct ControlWorkFacilities {
  const Input& input;
  const Screen& screen;
  const ImageEncoder& encoder;
  const Environment& env;
  const Files& files;
  const Clock& clock;
};

// Fills the three slots; the facilities must outlive every call of them.
void fill_control_work(Work& work, const ControlWorkFacilities& pc);

}  // namespace kavren

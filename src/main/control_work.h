// The real work behind pc_act, pc_screenshot and pc_shot_full, put into the
// command core's slots.
#pragma once

#include "main/work.h"

namespace kavren {

// Fills the three slots; the facilities must outlive every call of them.
void fill_control_work(Work& work, const Facilities& pc);

}  // namespace kavren

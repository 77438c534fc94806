// The real work behind pc_find, pc_list, pc_launch, pc_paint_image and
// pc_open_path, put into the command core's slots.
#pragma once

#include "main/work.h"

namespace kavren {

// Fills the five slots; the facilities must outlive every call of them.
// pc_open_path hands its path to the host's opener.
void fill_file_work(Work& work, const Facilities& pc);

}  // namespace kavren

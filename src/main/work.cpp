#include "main/work.h"

#include "main/control_mode.h"
#include "main/control_work.h"
#include "main/file_work.h"

namespace kavren {

Work make_work(const Facilities& pc) {
  Work work;
  fill_control_work(work, pc);
  fill_file_work(work, pc);
  fill_control_mode_work(work, pc.capture_exclusion);
  return work;
}

}  // namespace kavren

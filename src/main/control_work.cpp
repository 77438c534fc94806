#include "main/control_work.h"

#include "pc/screenshot.h"

namespace kavren {

void fill_control_work(Work& work, const Facilities& pc) {
  work.perform_action = [pc](Action action) {
    return perform_action(std::move(action), pc.input, pc.clock);
  };
  work.capture_preview = [pc] { return capture_preview(pc.screen, pc.encoder); };
  work.capture_full = [pc] {
    return capture_full(pc.screen, pc.encoder, pc.env, pc.files, pc.clock);
  };
}

}  // namespace kavren

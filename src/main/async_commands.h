// The ten commands that run as tasks of their own. Each owns its call, reads
// its arguments, applies its guard and caption, hands the blocking work to the
// blocking pool and answers the call exactly once.
#pragma once

#include <cstdint>

#include "main/call.h"
#include "main/commands.h"
#include "main/runtime.h"

namespace kavren {

// The longest pause of pc_wait, in milliseconds.
inline constexpr std::uint64_t WAIT_MAX_MS = 5000;
// The pause at the end of a successful pc_begin.
inline constexpr std::uint64_t BEGIN_SETTLE_MS = 450;

Task pc_begin(Call call, Commands& commands);
Task pc_end(Call call, Commands& commands);
Task pc_screenshot(Call call, Commands& commands);
Task pc_shot_full(Call call, Commands& commands);
Task pc_find(Call call, Commands& commands);
Task pc_list(Call call, Commands& commands);
Task pc_launch(Call call, Commands& commands);
Task pc_paint_image(Call call, Commands& commands);
Task pc_wait(Call call, Commands& commands);

}  // namespace kavren

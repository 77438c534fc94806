// pc_act: one mouse or keyboard action, shown in the overlay first.
#pragma once

#include <cstdint>
#include <string>

#include "main/call.h"
#include "main/commands.h"
#include "main/runtime.h"
#include "pc/action.h"

namespace kavren {

// Pause after the caption when the action has no x, and when it has one.
inline constexpr std::uint64_t ACT_PAUSE_MS = 120;
inline constexpr std::uint64_t ACT_POINT_PAUSE_MS = 420;

// The number with exactly one digit after the point: the nearest tenth of the
// exact value, a tie going to the even digit, sign kept, never an exponent.
std::string one_decimal(double value);

// The overlay caption for the action at the overlay's scale factor: positions
// in the page's own pixels (-1.0 when absent), the kind, and the text, else
// the keys, else the empty text.
std::string act_caption_script(const Action& action, double scale);

Task pc_act(Call call, Commands& commands);

}  // namespace kavren

// The two control-mode flags, the only state shared between threads, and the
// guard that eight commands apply.
#pragma once

#include <atomic>
#include <string_view>

#include "core/result.h"

namespace kavren {

// Set by pc_stop, cleared by pc_begin: the user asked the assistant to stop.
extern std::atomic<bool> STOP;
// Set by pc_begin, cleared by pc_end: control mode is on.
extern std::atomic<bool> ACTIVE;

inline constexpr std::string_view STOPPED_TEXT = "stopped";

// Whether the guard would refuse now. Reads STOP before ACTIVE; one moment,
// nothing held between the check and the work.
bool guard_refuses();

// The guard as a step of a command: "stopped" when it refuses.
Result<void> check_guard();

}  // namespace kavren

// Starting a program by its short name, or opening one of the shell places.
#pragma once

#include <string>

#include "core/result.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/opener.h"
#include "pc/processes.h"
#include "pc/registry.h"

namespace kavren {

inline constexpr std::size_t LAUNCH_NAME_MAX_BYTES = 40;

// Nothing on success, else the error text. Nothing started is waited for.
// Blocking: reads the disk and the registry.
Result<void> launch_program(const Environment& env, const Files& files, const Registry& registry,
                            const Processes& processes, const Opener& opener, std::string name);

}  // namespace kavren

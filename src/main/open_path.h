// pc_open_path after its arguments were read and the guard passed: the path
// checks, the overlay caption and the opener.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "main/host.h"
#include "pc/environment.h"
#include "pc/files.h"

namespace kavren {

// Main thread, inline. The checks look at the canonical path; the opener gets
// the trimmed path as the page wrote it.
Result<void> open_path(const Environment& env, const Files& files, Host& host, std::string path,
                       std::optional<std::string> name);

}  // namespace kavren

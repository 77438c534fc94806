// The six commands that run inline, on the thread that delivers the call.
// Each reads its arguments first, then answers with a JSON value or an error.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"
#include "main/call.h"
#include "main/commands.h"

namespace kavren {

// Scalar values of a pc_say text that reach the control bar.
inline constexpr std::size_t SAY_MAX_CHARS = 160;
inline constexpr std::string_view LINK_REFUSED_TEXT = "Bu havolani ochishga ruxsat yo'q";
// Shown in the control bar when the assistant is stopped (51 bytes).
inline constexpr std::string_view STOPPING_SCRIPT =
    "window.setStatus && setStatus('To\\'xtatilmoqda\u2026')";

Result<nlohmann::json> pc_say(const Arguments& arguments, Commands& commands);
Result<nlohmann::json> pc_stop(const Arguments& arguments, Commands& commands);
Result<nlohmann::json> pc_stopped(const Arguments& arguments, Commands& commands);
Result<nlohmann::json> pc_open(const Arguments& arguments, Commands& commands);
Result<nlohmann::json> open_external(const Arguments& arguments, Commands& commands);
Result<nlohmann::json> pc_open_path(const Arguments& arguments, Commands& commands);

}  // namespace kavren

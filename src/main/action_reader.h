// Reading the Action record of pc_act from the page's JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "main/call.h"
#include "pc/action.h"

namespace kavren {

// The record from a JSON object (keys in ascending byte order, unknown keys
// skipped, a repeated known key refused) or an array of six or seven values.
// `repeated` lists the keys that the object held more than once. The error is
// the bare reason, e.g. "missing field `type`".
Result<Action> action_from_json(const nlohmann::json& value,
                                const std::vector<std::string>& repeated = {});

// The record under the key "action" of pc_act's arguments; every failure is
// the argument error for that key and command.
Result<Action> read_action(const Arguments& arguments);

}  // namespace kavren

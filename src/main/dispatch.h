// The application's one command handler.
#pragma once

#include <string_view>
#include <vector>

#include "main/call.h"
#include "main/commands.h"

namespace kavren {

// Matches the call's name against the sixteen commands, exactly and byte for
// byte. An inline command has answered before this returns; a task command
// has been started on the runtime and answers later. Either way the call has
// been moved from and the answer is true. For any other name the call is left
// untouched and the answer is false: the bridge then rejects it with
// "Command NAME not found". Main thread (the thread that delivers calls).
bool dispatch_command(Call& call, Commands& commands);

// The names the dispatcher takes, in its table's order.
std::vector<std::string_view> command_names();

}  // namespace kavren

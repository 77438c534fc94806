#include "main/dispatch.h"

#include <string_view>
#include <utility>

#include "main/act.h"
#include "main/async_commands.h"
#include "main/sync_commands.h"

namespace kavren {
namespace {

using Inline = Result<nlohmann::json> (*)(const Arguments&, Commands&);
using Start = Task (*)(Call, Commands&);

struct Entry {
  std::string_view name;
  Inline run_inline;  // exactly one of the two is set
  Start start_task;
};

constexpr Entry COMMANDS[] = {
    {"pc_begin", nullptr, pc_begin},
    {"pc_end", nullptr, pc_end},
    {"pc_act", nullptr, pc_act},
    {"pc_screenshot", nullptr, pc_screenshot},
    {"pc_shot_full", nullptr, pc_shot_full},
    {"pc_find", nullptr, pc_find},
    {"pc_list", nullptr, pc_list},
    {"pc_launch", nullptr, pc_launch},
    {"pc_paint_image", nullptr, pc_paint_image},
    {"pc_wait", nullptr, pc_wait},
    {"pc_open", kavren::pc_open, nullptr},
    {"pc_open_path", kavren::pc_open_path, nullptr},
    {"open_external", kavren::open_external, nullptr},
    {"pc_say", kavren::pc_say, nullptr},
    {"pc_stop", kavren::pc_stop, nullptr},
    {"pc_stopped", kavren::pc_stopped, nullptr},
};

const Entry* find_command(std::string_view name) {
  for (const Entry& entry : COMMANDS) {
    // Length first: most names differ there and cost no byte comparison.
    if (entry.name.size() != name.size()) continue;
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Entry& entry : COMMANDS) names.push_back(entry.name);
  return names;
}

bool dispatch_command(Call& call, Commands& commands) {
  const Entry* entry = find_command(call.name);
  if (entry == nullptr) return false;
  if (entry->start_task != nullptr) {
    commands.runtime.spawn(entry->start_task(std::move(call), commands));
    return true;
  }
  Call taken = std::move(call);
  taken.responder.complete(entry->run_inline(taken.arguments, commands));
  return true;
}

}  // namespace kavren

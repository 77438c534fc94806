// Arguments as a page sends them: through the bridge's own checks, then the
// call's JSON, then every reader a command uses. Each failure must be the
// argument error naming its key and command.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "main/action_reader.h"
#include "main/arguments.h"
#include "main/call_json.h"
#include "shell/bridge_message.h"

namespace {

using namespace kavren;

template <typename T>
void expect_argument_error(const Result<T>& read, std::string_view command, std::string_view key) {
  if (read) return;
  const std::string head =
      "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
  FUZZ_CHECK(read.error().starts_with(head));
  FUZZ_CHECK(read.error().size() > head.size());
}

void read_all(const Arguments& arguments) {
  expect_argument_error(read_text(arguments, "pc_say", "text"), "pc_say", "text");
  expect_argument_error(read_optional_text(arguments, "pc_open_path", "name"), "pc_open_path",
                        "name");
  expect_argument_error(read_u64(arguments, "pc_wait", "ms"), "pc_wait", "ms");
  Result<Action> action = read_action(arguments);
  expect_argument_error(action, "pc_act", "action");
  if (action) FUZZ_CHECK(arguments.index() == 0);
}

std::size_t depth_of(const nlohmann::json& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
    return deepest + 1;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  BridgeMessage message;
  message.is_object = true;
  message.key = "k";
  message.command = "pc_act";
  message.args = text;
  Result<BridgeRequest> request = read_bridge_message(message, "k");
  if (!request) {
    FUZZ_CHECK(request.error() == REFUSED_DEPTH);
    FUZZ_CHECK(json_depth(text) > MAX_ARGUMENT_DEPTH);
  } else {
    JsonArguments parsed = parse_call_arguments(text);
    if (parsed.malformed) {
      // Unreadable text fails every reader with the program's own reason.
      FUZZ_CHECK(parsed.malformed->starts_with("the arguments are not valid JSON: "));
      FUZZ_CHECK(
          read_text(Arguments(parsed), "pc_say", "text").error().ends_with(*parsed.malformed));
    } else {
      // The bridge's quick count never under-reads what the parser built.
      FUZZ_CHECK(depth_of(parsed.value) <= json_depth(text));
      // The Action reader also meets the value itself, whatever its kind.
      (void)action_from_json(parsed.value);
    }
    read_all(Arguments(parsed));
  }

  read_all(Arguments(Bytes{std::vector<std::uint8_t>(data, data + size)}));
  return 0;
}

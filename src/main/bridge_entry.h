// The one entry of the messages pages send over the command bridge, the same
// for every host: key and shape, the caller's access, the framework's own
// commands, the arguments and the dispatch, with every refusal text. A host
// only turns its script values into a BridgeMessage and delivers the reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "main/call.h"
#include "shell/bridge_message.h"
#include "shell/context.h"

namespace kavren {

// Hands a call to the program's commands; false when no command has the
// call's name (the call is then left as it was). Main thread.
using Dispatch = std::function<bool(Call& call)>;

struct BridgeEndpoint {
  std::string_view key;  // this run's bridge key
  const AppContext& context;
  const Dispatch& dispatch;
};

// Delivers the reply text to the calling page. Called exactly once per
// message, on any thread: the host posts the delivery to its main thread.
using BridgeAnswer = std::function<void(std::string reply)>;

// The reply text a page's bridge script reads: {"value": ...} or
// {"error": "..."}, invalid UTF-8 in texts replaced (a lone surrogate of a
// command's name by one U+FFFD).
std::string bridge_reply(Result<nlohmann::json> outcome);

// Takes one message from the window `label` whose top-level document is at
// `address` at this moment. Answers at once when the message is refused or
// names one of the framework's own commands, else when the command ends; a
// command that drops its call unanswered is answered with an error. Main
// thread.
void receive_bridge_message(const BridgeEndpoint& endpoint, BridgeMessage message,
                            std::string_view label, std::string_view address, BridgeAnswer answer);

}  // namespace kavren

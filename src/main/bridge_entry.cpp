#include "main/bridge_entry.h"

#include <memory>
#include <optional>
#include <utility>

#include "main/call_json.h"
#include "shell/access.h"

namespace kavren {
namespace {

// Answers exactly once: a call dropped without an answer is rejected rather
// than left hanging in the page.
class ReplyOnce {
 public:
  explicit ReplyOnce(BridgeAnswer answer) : answer_(std::move(answer)) {}
  ~ReplyOnce() {
    if (answer_) send(error("the command ended without an answer"));
  }
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;

  void send(const Result<nlohmann::json>& outcome) {
    if (auto answer = std::exchange(answer_, nullptr)) answer(bridge_reply(outcome));
  }

 private:
  BridgeAnswer answer_;
};

std::optional<Result<nlohmann::json>> framework_command(const AppContext& context,
                                                        std::string_view command) {
  if (command == APP_NAME_COMMAND) return nlohmann::json(context.identity.product_name);
  if (command == APP_VERSION_COMMAND) return nlohmann::json(version_text(context.identity.version));
  if (command == APP_IDENTIFIER_COMMAND) return nlohmann::json(context.config.identifier);
  return std::nullopt;
}

}  // namespace

std::string bridge_reply(const Result<nlohmann::json>& outcome) {
  nlohmann::json reply = nlohmann::json::object();
  if (outcome) {
    reply["value"] = outcome.value();
  } else {
    reply["error"] = outcome.error();
  }
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void receive_bridge_message(const BridgeEndpoint& endpoint, BridgeMessage message,
                            std::string_view label, std::string_view address, BridgeAnswer answer) {
  auto reply = std::make_shared<ReplyOnce>(std::move(answer));
  auto request = read_bridge_message(std::move(message), endpoint.key);
  if (!request) return reply->send(error(request.error()));
  const std::string& command = request->command;
  // The window has one web view, labelled as the window.
  if (auto allowed = check_access(endpoint.context.access, command, label, label, address);
      !allowed) {
    return reply->send(error(allowed.error()));
  }
  if (auto answered = framework_command(endpoint.context, command)) return reply->send(*answered);

  Call call;
  call.name = command;
  if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&request->payload)) {
    call.arguments = Bytes{std::move(*bytes)};
  } else {
    // Unreadable text reaches the command, whose first key read reports it.
    call.arguments = parse_call_arguments(std::get<std::string>(request->payload));
  }
  call.responder = Responder([reply](Result<nlohmann::json> outcome) { reply->send(outcome); });
  if (!endpoint.dispatch || !endpoint.dispatch(call)) {
    reply->send(error("Command " + command + " not found"));
  }
}

}  // namespace kavren

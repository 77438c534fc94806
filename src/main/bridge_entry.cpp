#include "main/bridge_entry.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "core/json_string.h"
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

  void send(Result<nlohmann::json> outcome) {
    if (auto answer = std::exchange(answer_, nullptr)) answer(bridge_reply(std::move(outcome)));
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

std::string dumped(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Bytes from 0x20 to 0x7E other than the quote and the backslash are written
// as they are. Eight bytes at a time: in each of the four tests a byte that
// needs escaping sets a top bit (and only such a byte, or a byte after one).
bool needs_no_escapes(const std::string& text) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  std::uint64_t bad = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    bad |= (x - ones * 0x20) & ~x & highs;  // a byte below 0x20
    bad |= ((x + ones) | x) & highs;        // a byte above 0x7E
    bad |= has_zero(x ^ (ones * '"')) | has_zero(x ^ (ones * '\\'));
  }
  for (; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u > 0x7E || u == '"' || u == '\\') return false;
  }
  return bad == 0;
}

void append_string(const std::string& text, std::string& out) {
  if (needs_no_escapes(text)) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += dumped(nlohmann::json(text));
  }
}

// The same text as nlohmann's compact dump, but a text that needs no
// escaping (a screenshot's half megabyte of Base64) is copied whole rather
// than character by character.
void append_json(const nlohmann::json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(key, out);
        out += ':';
        append_json(item, out);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ',';
        append_json(value[i], out);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::string:
      return append_string(value.get_ref<const std::string&>(), out);
    default:
      out += dumped(value);
      return;
  }
}

}  // namespace

std::string bridge_reply(Result<nlohmann::json> outcome) {
  // A refusal names the command as the page sent it.
  if (!outcome) return dumped(nlohmann::json{{"error", show_lone_surrogates(outcome.error())}});
  std::string text = "{\"value\":";
  append_json(*outcome, text);
  text += '}';
  return text;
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
  call.responder =
      Responder([reply](Result<nlohmann::json> outcome) { reply->send(std::move(outcome)); });
  if (!endpoint.dispatch || !endpoint.dispatch(call)) {
    reply->send(error("Command " + command + " not found"));
  }
}

}  // namespace kavren

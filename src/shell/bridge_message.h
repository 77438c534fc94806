// Reading one message that a page sent over the command bridge. Pages can
// send anything; every defect gets a refusal text and nothing else happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

namespace kavren {

// The fields of the page's message as far as they had the expected kinds.
struct BridgeMessage {
  bool is_object = false;
  std::optional<std::string> key;
  // The name as sent, U+0000 and lone surrogates kept (core/json_string.h).
  std::optional<std::string> command;
  std::optional<std::string> args;   // JSON text
  std::optional<std::string> bytes;  // a byte payload instead, as Base64
};

struct BridgeRequest {
  std::string command;
  std::variant<std::string, std::vector<std::uint8_t>> payload;  // JSON text or bytes
};

// Deeper arguments are refused before they are parsed.
inline constexpr std::size_t MAX_ARGUMENT_DEPTH = 128;

inline constexpr std::string_view REFUSED_KEY = "Bridge call refused: missing or wrong key";
inline constexpr std::string_view REFUSED_MALFORMED =
    "Bridge call refused: malformed message (expected key, command and args or bytes)";
inline constexpr std::string_view REFUSED_DEPTH =
    "Bridge call refused: arguments nested too deeply";
inline constexpr std::string_view REFUSED_BYTES =
    "Bridge call refused: the byte payload is not Base64";

// Checks the key (in time independent of where it differs) and the shape.
Result<BridgeRequest> read_bridge_message(BridgeMessage message, std::string_view expected_key);

// Deepest nesting of arrays and objects in JSON text, strings skipped.
std::size_t json_depth(std::string_view text);

}  // namespace kavren

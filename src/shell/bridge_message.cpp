/*
 * Turns a page's bridge message into a request, refusing it at the first defect in a fixed order:
 * the key, then the shape, then the payload. A Base64 payload is decoded into bytes. JSON
 * arguments stay text, and json_depth first checks how deeply they nest without parsing them.
 */
#include "shell/bridge_message.h"

#include <algorithm>

#include "core/base64.h"

namespace kavren {
namespace {

bool same_key(std::string_view given, std::string_view expected) {
  // A length mismatch marks the keys unequal from the start. The loop still runs over the shorter
  // length, so the time taken does not show where the keys differ.
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  const std::size_t n = std::min(given.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  // An empty expected key refuses every message, even one whose key is also empty.
  return diff == 0 && !expected.empty();
}

}  // namespace

std::size_t json_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Example: {"a":[1,"]"]} gives 2, because the bracket inside the string is skipped. Closers
      // with no opener are ignored.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

Result<BridgeRequest> read_bridge_message(BridgeMessage message, std::string_view expected_key) {
  if (!message.is_object || !message.key || !same_key(*message.key, expected_key)) {
    return error(std::string(REFUSED_KEY));
  }
  // Exactly one of args and bytes must be present: both or neither is malformed.
  if (!message.command || message.args.has_value() == message.bytes.has_value()) {
    return error(std::string(REFUSED_MALFORMED));
  }
  BridgeRequest request;
  request.command = std::move(*message.command);
  if (message.bytes) {
    auto bytes = base64_decode(*message.bytes);
    if (!bytes) return error(std::string(REFUSED_BYTES));
    request.payload = std::move(*bytes);
  } else {
    if (json_depth(*message.args) > MAX_ARGUMENT_DEPTH) return error(std::string(REFUSED_DEPTH));
    request.payload = std::move(*message.args);
  }
  return request;
}

}  // namespace kavren

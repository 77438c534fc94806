// One command call as the bridge hands it to the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"

namespace kavren {

// A key that an object of the page's JSON held more than once. The parsed
// value keeps the first occurrence; this records that there were more.
struct RepeatedKey {
  std::string object;  // JSON pointer of the object, "" for the top level
  std::string key;
};

// Arguments the page sent as JSON text. Objects keep their keys in ascending
// byte order.
struct JsonArguments {
  nlohmann::json value = nlohmann::json::object();
  std::vector<RepeatedKey> repeated;
  // Why the text could not be read, when it could not; then every key a
  // command reads fails with this reason, and `value` holds nothing.
  std::optional<std::string> malformed;
};

// Arguments the page sent as raw bytes instead of JSON.
struct Bytes {
  std::vector<std::uint8_t> data;
};

using Arguments = std::variant<JsonArguments, Bytes>;

// Completes the page's pending call exactly once: a JSON value resolves it, an
// error text rejects it with that text unchanged. Later answers are ignored.
// Move-only; the completion may run on any thread, so the shell's completion
// posts the reply to the main thread itself.
class Responder {
 public:
  using Complete = std::function<void(Result<nlohmann::json>)>;

  Responder() = default;
  explicit Responder(Complete complete) : complete_(std::move(complete)) {}
  Responder(Responder&& other) noexcept : complete_(std::exchange(other.complete_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept {
    complete_ = std::exchange(other.complete_, nullptr);
    return *this;
  }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void resolve(nlohmann::json value) { complete(Result<nlohmann::json>(std::move(value))); }
  void reject(std::string text) { complete(Result<nlohmann::json>(Error{std::move(text)})); }
  void complete(Result<nlohmann::json> outcome) {
    if (auto done = std::exchange(complete_, nullptr)) done(std::move(outcome));
  }
  // Whether the responder can still answer.
  bool pending() const { return static_cast<bool>(complete_); }

 private:
  Complete complete_;
};

struct Call {
  std::string name;
  Arguments arguments;
  Responder responder;
};

}  // namespace kavren

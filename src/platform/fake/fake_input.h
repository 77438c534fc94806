// A recording input facility: every simulator operation, every pause of the
// clock and every discarded simulator lands in one log, in order; chosen
// operations fail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/input.h"

namespace kavren::fake {

// Log lines: "move X Y", "position", "button left|right press|release|click",
// "wheel N", "key press|release|click named 0xVK" or "... char U+XXXX",
// "type TEXT", "discard", and "pause MS" from the clock.
struct InputLog {
  std::vector<std::string> lines;
};

struct FakeInput : Input {
  FakeInput() : log(std::make_shared<InputLog>()) {}

  Result<std::unique_ptr<InputSimulator>> open_simulator() const override;

  std::shared_ptr<InputLog> log;
  // Called with each operation's line before it is logged; a text makes the
  // operation fail with it (the line is still logged, with " -> failed").
  std::function<std::optional<std::string>(const std::string& line)> fail;
  PointerPosition pointer{0, 0};
  std::optional<std::string> open_error;
};

// Writes pauses into the same log instead of sleeping. Its steady count moves
// only by the pauses and by what a test adds (the time an operation takes);
// a pause to a deadline already passed is not logged.
struct InputLogClock : Clock {
  explicit InputLogClock(std::shared_ptr<InputLog> log) : log(std::move(log)) {}
  std::int64_t now_file_time() const override { return 0; }
  std::uint64_t steady_ms() const override { return steady; }
  void sleep_ms(std::uint64_t ms) const override {
    log->lines.push_back("pause " + std::to_string(ms));
    steady += ms;
  }
  void sleep_until_ms(std::uint64_t deadline_ms) const override {
    if (deadline_ms > steady) sleep_ms(deadline_ms - steady);
  }
  std::shared_ptr<InputLog> log;
  mutable std::uint64_t steady = 0;
};

std::string describe(Key key);

}  // namespace kavren::fake

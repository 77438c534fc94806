/*
 * Implements the recording simulator. Each operation builds its log line, passes it through the
 * optional fail hook and appends it to the shared InputLog, so one log holds the simulator
 * operations in call order. The simulator keeps a reference to the FakeInput that opened it, which
 * must outlive it, and its destructor appends "discard".
 */
#include "platform/fake/fake_input.h"

#include <cstdio>

namespace kavren::fake {

namespace {

const char* direction_name(Direction direction) {
  switch (direction) {
    case Direction::press:
      return "press";
    case Direction::release:
      return "release";
    case Direction::click:
      return "click";
  }
  // Values outside the three enumerators fall through to "?".
  return "?";
}

class FakeSimulator : public InputSimulator {
 public:
  explicit FakeSimulator(const FakeInput& input) : input_(input) {}
  ~FakeSimulator() override { input_.log->lines.push_back("discard"); }

  Result<void> move_to(std::int32_t x, std::int32_t y) override {
    return record("move " + std::to_string(x) + " " + std::to_string(y));
  }
  Result<PointerPosition> pointer_position() override {
    Result<void> recorded = record("position");
    // A failed "position" returns the hook's error and no pointer. Otherwise the pointer is read
    // at call time, so a test may change it between calls.
    if (!recorded) return error(recorded.error());
    return input_.pointer;
  }
  Result<void> send_button(MouseButton button, Direction direction) override {
    return record(std::string("button ") + (button == MouseButton::left ? "left " : "right ") +
                  direction_name(direction));
  }
  Result<void> send_wheel(std::int32_t notches) override {
    return record("wheel " + std::to_string(notches));
  }
  Result<void> send_key(Key key, Direction direction) override {
    return record(std::string("key ") + direction_name(direction) + " " + describe(key));
  }
  Result<void> type_text(std::string_view text) override {
    return record("type " + std::string(text));
  }

 private:
  Result<void> record(std::string line) {
    // The hook sees the complete line, for example "wheel -3", and may choose to fail by its text.
    std::optional<std::string> failure = input_.fail ? input_.fail(line) : std::nullopt;
    if (failure) {
      input_.log->lines.push_back(line + " -> failed");
      return error(*failure);
    }
    input_.log->lines.push_back(std::move(line));
    return {};
  }

  const FakeInput& input_;
};

}  // namespace

std::string describe(Key key) {
  char text[32];
  if (key.kind == Key::Kind::named) {
    // Named keys print at least two hex digits and characters at least four; for example, code 65
    // as a character gives "char U+0041".
    std::snprintf(text, sizeof text, "named 0x%02X", static_cast<unsigned>(key.code));
  } else {
    std::snprintf(text, sizeof text, "char U+%04X", static_cast<unsigned>(key.code));
  }
  return text;
}

Result<std::unique_ptr<InputSimulator>> FakeInput::open_simulator() const {
  // When open_error is set no simulator is made, so no "discard" line follows.
  if (open_error) return error(*open_error);
  return std::unique_ptr<InputSimulator>(std::make_unique<FakeSimulator>(*this));
}

}  // namespace kavren::fake

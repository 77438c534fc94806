#include "platform/linux/x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <limits>

#include "core/utf8.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_keyboard.h"
#include "platform/linux/x11_monitors.h"

namespace kavren::x11 {
namespace {

constexpr unsigned BUTTON_LEFT = 1;
constexpr unsigned BUTTON_RIGHT = 3;
constexpr unsigned BUTTON_WHEEL_UP = 4;
constexpr unsigned BUTTON_WHEEL_DOWN = 5;

Error failed(std::string_view inner) {
  return error(std::string(INPUT_FAILED_HEAD) + std::string(inner) + ")");
}

Error invalid(std::string_view inner) {
  return error(std::string(INVALID_INPUT_HEAD) + std::string(inner) + ")");
}

// XTest carries root positions as 16-bit values; beyond them a position would
// wrap around to the other side instead of stopping at the edge.
int to_wire(std::int64_t position) {
  return static_cast<int>(std::clamp<std::int64_t>(position,
                                                   std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

bool is_control(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

class X11Simulator final : public InputSimulator {
 public:
  explicit X11Simulator(DisplayPtr display)
      : display_(std::move(display)), keyboard_(display_.get()) {}

  // Whatever this simulator still holds down goes up before the connection
  // closes, and spare key codes are given back.
  ~X11Simulator() override {
    for (unsigned code : held_) XTestFakeKeyEvent(d(), code, False, CurrentTime);
    XSync(d(), False);
  }

  Result<void> move_to(std::int32_t x, std::int32_t y) override {
    const std::optional<MonitorRect> primary = primary_rect(d());
    if (!primary || primary->width == 0 || primary->height == 0) return failed(NO_SCREEN_SIZE);
    const bool sent =
        XTestFakeMotionEvent(d(), DefaultScreen(d()), to_wire(std::int64_t{x} + primary->x),
                             to_wire(std::int64_t{y} + primary->y), CurrentTime);
    return finish(sent);
  }

  Result<PointerPosition> pointer_position() override {
    Window root = None, child = None;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d(), DefaultRootWindow(d()), &root, &child, &root_x, &root_y, &window_x,
                       &window_y, &mask)) {
      return failed(NO_POINTER_POSITION);
    }
    const MonitorRect primary = primary_rect(d()).value_or(MonitorRect{});
    return PointerPosition{root_x - primary.x, root_y - primary.y};
  }

  Result<void> send_button(MouseButton button, Direction direction) override {
    const unsigned number = button == MouseButton::left ? BUTTON_LEFT : BUTTON_RIGHT;
    bool sent = true;
    if (direction != Direction::release)
      sent = XTestFakeButtonEvent(d(), number, True, CurrentTime) && sent;
    if (direction != Direction::press)
      sent = XTestFakeButtonEvent(d(), number, False, CurrentTime) && sent;
    return finish(sent);
  }

  // One click of the wheel button per notch; 0 sends nothing and succeeds.
  Result<void> send_wheel(std::int32_t notches) override {
    const unsigned number = notches < 0 ? BUTTON_WHEEL_UP : BUTTON_WHEEL_DOWN;
    const std::int64_t count = notches < 0 ? -std::int64_t{notches} : notches;
    bool sent = true;
    for (std::int64_t i = 0; i < count; ++i) {
      sent = XTestFakeButtonEvent(d(), number, True, CurrentTime) && sent;
      sent = XTestFakeButtonEvent(d(), number, False, CurrentTime) && sent;
    }
    return finish(sent);
  }

  Result<void> send_key(Key key, Direction direction) override {
    std::optional<unsigned> code;
    bool always_click = false;
    if (key.kind == Key::Kind::named) {
      const std::optional<KeySymbol> keysym = named_keysym(key.code);
      if (!keysym) return invalid("the key has no X keysym");
      code = keyboard_.find_keysym(*keysym);
      if (!code) code = keyboard_.bind_spare(*keysym);
    } else {
      const auto ch = static_cast<char32_t>(key.code);
      if (ch == U'\t' || ch == U'\n') {
        const KeySymbol keysym = ch == U'\t' ? XK_Tab : XK_Return;
        code = keyboard_.find_keysym(keysym);
        if (!code) code = keyboard_.bind_spare(keysym);
      } else if (const std::optional<KeyStroke> stroke = keyboard_.find_character(ch)) {
        // The layout's key alone: a shifted character does not press Shift
        // of itself, the combination says whether Shift is held.
        code = stroke->keycode;
      } else {
        // A character the layout lacks is typed whole, whatever the direction.
        const KeySymbol keysym = character_keysym(ch);
        if (keysym == 0) return invalid("the character has no X keysym");
        code = keyboard_.bind_spare(keysym);
        always_click = true;
      }
    }
    if (!code) return failed(NO_SPARE_KEYCODE);
    if (always_click) direction = Direction::click;
    bool sent = true;
    if (direction != Direction::release) sent = key_event(*code, true) && sent;
    if (direction != Direction::press) sent = key_event(*code, false) && sent;
    return finish(sent);
  }

  // Every character through the layout where it has a key (with Shift for a
  // shifted one), else through a spare key code; tab and line feed as their
  // keys, a carriage return as Return unless a line feed follows it. Other
  // control characters have no key and are left out.
  Result<void> type_text(std::string_view text) override {
    // Checked whole first, so a refused text sends nothing at all.
    for (std::size_t pos = 0; pos < text.size();) {
      const std::optional<char32_t> scalar = next_scalar(text, pos);
      if (scalar == U'\0') return invalid(TEXT_HAS_NUL);
      if (scalar && !is_control(*scalar) && !keyboard_.find_character(*scalar) &&
          character_keysym(*scalar) == 0) {
        return invalid("the character has no X keysym");
      }
    }
    bool sent = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::optional<char32_t> scalar = next_scalar(text, pos);
      if (!scalar) continue;
      const char32_t ch = *scalar;
      std::optional<KeyStroke> stroke;
      if (ch == U'\t' || ch == U'\n' || ch == U'\r') {
        if (ch == U'\r' && pos < text.size() && text[pos] == '\n') continue;
        const KeySymbol keysym = ch == U'\t' ? XK_Tab : XK_Return;
        if (auto code = keyboard_.find_keysym(keysym))
          stroke = KeyStroke{*code, false};
        else if (auto spare = keyboard_.bind_spare(keysym))
          stroke = KeyStroke{*spare, false};
      } else if (is_control(ch)) {
        continue;
      } else {
        stroke = keyboard_.find_character(ch);
        if (!stroke) {
          if (auto spare = keyboard_.bind_spare(character_keysym(ch)))
            stroke = KeyStroke{*spare, false};
        }
      }
      if (!stroke) return failed(NO_SPARE_KEYCODE);
      const bool shift = stroke->shift && keyboard_.shift_keycode() != 0;
      if (shift)
        sent = XTestFakeKeyEvent(d(), keyboard_.shift_keycode(), True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(d(), stroke->keycode, True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(d(), stroke->keycode, False, CurrentTime) && sent;
      if (shift)
        sent = XTestFakeKeyEvent(d(), keyboard_.shift_keycode(), False, CurrentTime) && sent;
    }
    return finish(sent);
  }

 private:
  static constexpr std::string_view NO_SPARE_KEYCODE = "no free key code for the character";

  Display* d() const { return display_.get(); }

  bool key_event(unsigned code, bool down) {
    if (down) {
      if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.push_back(code);
    } else {
      held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
    }
    return XTestFakeKeyEvent(d(), code, down ? True : False, CurrentTime);
  }

  // Waits until the server has taken every event, so pauses that follow
  // start after the input arrived.
  Result<void> finish(bool sent) {
    const bool rejected = take_x_error(d()) != 0;
    if (!sent || rejected) return failed(EVENTS_BLOCKED);
    return {};
  }

  DisplayPtr display_;
  Keyboard keyboard_;  // after display_: gives its codes back before the connection closes
  std::vector<unsigned> held_;
};

}  // namespace

Result<std::unique_ptr<InputSimulator>> X11Input::open_simulator() const {
  DisplayPtr display = open_display();
  if (!display) return failed("could not open the X display");
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    return failed("the X server has no XTest extension");
  }
  return std::unique_ptr<InputSimulator>(std::make_unique<X11Simulator>(std::move(display)));
}

}  // namespace kavren::x11

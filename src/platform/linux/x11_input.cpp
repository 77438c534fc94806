#include "platform/linux/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/utf8.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_keyboard.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_spare_keys.h"
#include "platform/linux/x11_typing.h"

namespace kavren::x11 {
namespace {

constexpr unsigned BUTTON_LEFT = 1;
constexpr unsigned BUTTON_RIGHT = 3;
constexpr unsigned BUTTON_WHEEL_UP = 4;
constexpr unsigned BUTTON_WHEEL_DOWN = 5;

// XTest carries root positions as 16-bit values; beyond them a position would
// wrap around to the other side instead of stopping at the edge.
int to_wire(std::int64_t position) {
  return static_cast<int>(std::clamp<std::int64_t>(position,
                                                   std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

class X11Simulator final : public InputSimulator {
 public:
  X11Simulator(DisplayPtr display, std::shared_ptr<SpareKeys> spares)
      : display_(std::move(display)), spares_(std::move(spares)) {}

  // Whatever this simulator still holds down goes up before the connection
  // closes.
  ~X11Simulator() override {
    for (unsigned code : held_) XTestFakeKeyEvent(d(), code, False, CurrentTime);
    XSync(d(), False);
  }

  Result<void> move_to(std::int32_t x, std::int32_t y) override {
    const std::optional<MonitorRect> primary = primary_rect(d());
    if (!primary || primary->width == 0 || primary->height == 0)
      return input_failed(NO_SCREEN_SIZE);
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
      return input_failed(NO_POINTER_POSITION);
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
    KeySymbol keysym = 0;
    if (key.kind == Key::Kind::named) {
      const std::optional<KeySymbol> named = named_keysym(key.code);
      if (!named) return invalid_input("the key has no X keysym");
      keysym = *named;
      code = keyboard().find_keysym(keysym);
    } else {
      const auto ch = static_cast<char32_t>(key.code);
      if (ch == U'\t' || ch == U'\n') {
        keysym = ch == U'\t' ? XK_Tab : XK_Return;
        code = keyboard().find_keysym(keysym);
      } else if (const std::optional<KeyStroke> stroke = keyboard().find_character(ch)) {
        // The layout's key alone: a shifted character does not press Shift
        // of itself, the combination says whether Shift is held.
        code = stroke->keycode;
      } else {
        // A character the layout lacks is typed whole, whatever the
        // direction, with the keys of the combination still held.
        return type_characters(std::u32string(1, ch));
      }
    }
    if (!code) return send_spare(keysym, direction);
    bool sent = true;
    if (direction != Direction::release) sent = key_event(*code, true) && sent;
    if (direction != Direction::press) sent = key_event(*code, false) && sent;
    return finish(sent);
  }

  // See type_text_keys; a carriage return is Return unless a line feed
  // follows it.
  Result<void> type_text(std::string_view text) override {
    std::u32string characters;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::optional<char32_t> scalar = next_scalar(text, pos);
      if (!scalar) continue;
      if (*scalar == U'\0') return invalid_input(TEXT_HAS_NUL);
      if (*scalar == U'\r' && pos < text.size() && text[pos] == '\n') continue;
      characters += *scalar == U'\r' ? U'\n' : *scalar;
    }
    return type_characters(characters);
  }

 private:
  Display* d() const { return display_.get(); }

  Keyboard& keyboard() {
    if (!keyboard_) keyboard_.emplace(d(), spares_->keycodes());
    return *keyboard_;
  }

  // A named key the layout lacks, on a spare code in the group in use, which
  // the keys of the combination leave as it is; released through the code
  // it was pressed with.
  Result<void> send_spare(KeySymbol keysym, Direction direction) {
    SpareKeys::Hold spares = spares_->hold();
    XkbStateRec state{};
    XkbGetState(d(), XkbUseCoreKbd, &state);
    Pressing pressing;
    pressing.home_group = state.group;
    pressing.only_group = state.group;
    pressing.held = state.mods & ShiftMask ? SHIFT_LEVEL : 0;
    pressing.free = 0;
    SpareStroke stroke;
    auto pressed = named_pressed_.find(keysym);
    if (direction == Direction::release && pressed != named_pressed_.end()) {
      stroke = pressed->second;
    } else {
      Result<SpareStrokes> run = spares.next_run({keysym}, 0, pressing, state.mods);
      if (!run) return error(run.error());
      stroke = *run->strokes.front();
    }
    bool sent = true;
    if (direction != Direction::release) {
      sent = key_event(stroke.keycode, true) && sent;
      named_pressed_[keysym] = stroke;
    }
    if (direction != Direction::press) {
      sent = key_event(stroke.keycode, false) && sent;
      named_pressed_.erase(keysym);
    }
    XSync(d(), False);
    spares.sent({stroke});
    return finish(sent);
  }

  Result<void> type_characters(const std::u32string& characters) {
    Result<void> typed = type_text_keys(d(), characters, held_, *spares_);
    Result<void> finished = finish(true);
    return typed ? finished : typed;
  }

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
    if (!sent || rejected) return input_failed(EVENTS_BLOCKED);
    return {};
  }

  DisplayPtr display_;
  std::shared_ptr<SpareKeys> spares_;
  std::optional<Keyboard> keyboard_;
  std::vector<unsigned> held_;
  // Named keys the layout lacks that are down, and their spare codes.
  std::unordered_map<KeySymbol, SpareStroke> named_pressed_;
};

}  // namespace

Result<std::unique_ptr<InputSimulator>> X11Input::open_simulator() const {
  DisplayPtr display = open_display();
  if (!display) return input_failed("could not open the X display");
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    return input_failed("the X server has no XTest extension");
  }
  return std::unique_ptr<InputSimulator>(
      std::make_unique<X11Simulator>(std::move(display), spares_));
}

}  // namespace kavren::x11

// The input-simulation facility and the one mouse or keyboard action that
// pc_act performs with it.
//
// Units: every position is in physical pixels of the primary monitor (the
// process is DPI aware), the same pixels as a full-size screenshot. No range
// applies: a position outside the primary monitor is passed on unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "pc/action.h"
#include "pc/clock.h"

namespace kavren {

inline constexpr std::uint64_t POINTER_SETTLE_MS = 60;
inline constexpr std::uint64_t DOUBLE_CLICK_GAP_MS = 70;
inline constexpr std::uint64_t DRAG_GRAB_MS = 90;
inline constexpr std::uint64_t DRAG_HOLD_MS = 40;
inline constexpr std::uint64_t DRAG_STEP_MS = 7;
inline constexpr std::size_t DRAG_MAX_POINTS = 800;
inline constexpr std::int32_t SCROLL_LIMIT = 30;
inline constexpr std::int32_t SCROLL_DEFAULT_NOTCHES = 3;
inline constexpr std::size_t TYPE_MAX_CHARS = 2000;
inline constexpr std::size_t KEY_COMBO_MAX_PARTS = 4;
inline constexpr std::uint32_t INPUT_EVENT_MARKER = 100;
inline constexpr std::int32_t WHEEL_DELTA = 120;

// The fixed heads of the facility's error texts; each text is head, inner
// text and ")".
inline constexpr std::string_view INPUT_FAILED_HEAD = "simulating input failed: (";
inline constexpr std::string_view INVALID_INPUT_HEAD = "you tried to simulate invalid input: (";
inline constexpr std::string_view NO_SCREEN_SIZE = "could not get the dimensions of the screen";
inline constexpr std::string_view NO_POINTER_POSITION = "could not get the current mouse location";
inline constexpr std::string_view EVENTS_BLOCKED =
    "not all input events were sent. they may have been blocked by UIPI";
inline constexpr std::string_view TEXT_HAS_NUL = "the text contained a null byte";
inline constexpr std::string_view SCAN_CODE_TOO_BIG = "result did not fit into u16";

// Every action's answer where simulated input cannot reach the user's
// windows: on a Wayland session the X server is Xwayland, whose XTest events
// reach only its own X clients.
inline constexpr std::string_view NO_INPUT_ON_WAYLAND =
    "Wayland seansida sichqoncha va klaviatura amallarini bajarib bo'lmaydi";

// "simulating input failed: (" + inner + ")".
Error input_failed(std::string_view inner);
// "you tried to simulate invalid input: (" + inner + ")".
Error invalid_input(std::string_view inner);

enum class MouseButton { left, right };
// click is a press and a release injected together.
enum class Direction { press, release, click };

// A named key stands for one Windows virtual-key code (the X11 layer maps
// that code to a keysym); a character key is one Unicode scalar value,
// already lower-cased by parse_key.
struct Key {
  enum class Kind { named, character };
  Kind kind = Kind::named;
  std::uint32_t code = 0;  // virtual-key code, or the scalar value

  static Key named(std::uint32_t virtual_key) { return {Kind::named, virtual_key}; }
  static Key character(char32_t ch) { return {Kind::character, static_cast<std::uint32_t>(ch)}; }
  bool operator==(const Key&) const = default;
};

struct KeyName {
  std::string_view name;
  std::uint32_t virtual_key;
};

// Every name a key part may use, compared after trimming and Unicode
// lower-casing.
extern const std::array<KeyName, 38> KEY_NAMES;

// Virtual-key codes that Windows injects with the extended-key flag.
bool is_extended_key_code(std::uint32_t virtual_key);

struct PointerPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// One simulator serves one action and is then destroyed. Each operation
// either injects everything it stands for or reports the facility's error
// text; none of them pauses. Backends only make the OS calls: held keys,
// pauses, limits and the order of operations are kept by perform_action.
struct InputSimulator {
  virtual ~InputSimulator() = default;
  // Moves the pointer to (x, y) on the primary monitor, physical pixels.
  virtual Result<void> move_to(std::int32_t x, std::int32_t y) = 0;
  // Where the pointer is now, physical pixels of the primary monitor.
  virtual Result<PointerPosition> pointer_position() = 0;
  virtual Result<void> send_button(MouseButton button, Direction direction) = 0;
  // One vertical wheel event of `notches` steps; positive scrolls down
  // (towards the user), 0 still sends one event.
  virtual Result<void> send_wheel(std::int32_t notches) = 0;
  virtual Result<void> send_key(Key key, Direction direction) = 0;
  // Types the whole text so that it arrives exactly as given, whatever the
  // keyboard's layout, locks and held keys (Windows sends it as Unicode key
  // events in one injection). UTF-8; never called with an empty text or one
  // holding U+0000 (perform_action checks first).
  virtual Result<void> type_text(std::string_view text) = 0;
};

// The facility: makes a fresh simulator for each action. Any thread.
struct Input {
  virtual ~Input() = default;
  virtual Result<std::unique_ptr<InputSimulator>> open_simulator() const = 0;
};

// Performs one action: dispatch on `type`, pointer moves, pauses through the
// clock, limits and error texts. Keys still held when it returns are
// released. Does not look at the control-mode flags. Blocking-pool thread.
Result<void> perform_action(Action action, const Input& input, const Clock& clock);

// The pieces between "+" whose trimmed form is not empty, untrimmed.
std::vector<std::string_view> key_combo_parts(std::string_view keys);

// One part of a key combination: a name of KEY_NAMES or one character, else
// "Noma'lum tugma: " and the part as given.
Result<Key> parse_key(std::string_view part);

}  // namespace kavren

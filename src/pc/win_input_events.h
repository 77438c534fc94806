// The Windows input events as plain records: pure arithmetic that the Win32
// layer copies field by field into INPUT records for SendInput, so that
// every flag, code and batch is decided and tested here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "pc/input.h"

namespace kavren {

inline constexpr std::uint32_t MOUSEEVENTF_MOVE = 0x0001;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr std::uint32_t MOUSEEVENTF_WHEEL = 0x0800;
inline constexpr std::uint32_t MOUSEEVENTF_ABSOLUTE = 0x8000;
inline constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr std::uint32_t KEYEVENTF_KEYUP = 0x0002;
inline constexpr std::uint32_t KEYEVENTF_UNICODE = 0x0004;
inline constexpr std::uint32_t KEYEVENTF_SCANCODE = 0x0008;
inline constexpr std::uint32_t MAPVK_VK_TO_VSC_EX = 4;
// sizeof(INPUT) on 64-bit Windows, the size argument of every SendInput call.
inline constexpr int INPUT_RECORD_SIZE = 40;

// One INPUT record: a mouse event (MOUSEINPUT fields) or a key event
// (KEYBDINPUT fields). time is always 0, extra_info always INPUT_EVENT_MARKER.
struct WinInputEvent {
  enum class Kind { mouse, keyboard };
  Kind kind = Kind::mouse;
  // mouse
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::uint32_t mouse_data = 0;  // the wheel's signed delta, as DWORD
  // keyboard
  std::uint16_t vk = 0;
  std::uint16_t scan = 0;
  // both
  std::uint32_t flags = 0;
  std::uint32_t time = 0;
  std::uint64_t extra_info = INPUT_EVENT_MARKER;

  bool operator==(const WinInputEvent&) const = default;
};

// One batch is one SendInput call.
using WinInputBatch = std::vector<WinInputEvent>;

// x * 65535 / (extent - 1) to the nearest integer, halves away from zero, in
// signed 64-bit arithmetic. extent is the primary screen's width or height
// in physical pixels and must be at least 2.
std::int32_t normalise_absolute(std::int32_t position, std::int32_t extent);

// The absolute move to (x, y) on a primary screen of width x height; the
// "dimensions of the screen" error when either is 0.
Result<WinInputBatch> win_move_events(std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height);
WinInputBatch win_button_events(MouseButton button, Direction direction);
WinInputBatch win_wheel_events(std::int32_t notches);

// The keyboard-layout lookups of the foreground window's layout.
struct WinKeyboardLayout {
  virtual ~WinKeyboardLayout() = default;
  // VkKeyScanExW: the whole 16-bit result, -1 (0xFFFF) when no key makes ch.
  virtual std::uint16_t vk_key_scan(char16_t ch) const = 0;
  // MapVirtualKeyExW with MAPVK_VK_TO_VSC_EX.
  virtual std::uint32_t scan_code(std::uint32_t virtual_key) const = 0;
};

// The events of one send_key; a character key the layout lacks (and U+0000
// or one above U+FFFF) becomes Unicode events, always down and up.
Result<WinInputBatch> win_key_events(Key key, Direction direction, const WinKeyboardLayout& layout);
// The events of a whole type_text, to be injected in one call; the null
// character error when the text holds U+0000. UTF-8 text.
Result<WinInputBatch> win_text_events(std::string_view text, const WinKeyboardLayout& layout);
// Down and up for each UTF-16 unit of ch.
void append_unicode_events(WinInputBatch& batch, char32_t ch);

// The result of one SendInput call that inserted `inserted` of `asked` events.
Result<void> win_injection_result(std::uint32_t inserted, std::uint32_t asked);

}  // namespace kavren

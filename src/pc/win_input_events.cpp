#include "pc/win_input_events.h"

#include <optional>

#include "core/utf8.h"

namespace kavren {

namespace {

WinInputEvent mouse_event(std::uint32_t flags) {
  WinInputEvent event;
  event.kind = WinInputEvent::Kind::mouse;
  event.flags = flags;
  return event;
}

WinInputEvent key_event(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
  WinInputEvent event;
  event.kind = WinInputEvent::Kind::keyboard;
  event.vk = vk;
  event.scan = scan;
  event.flags = flags;
  return event;
}

void append_directed(WinInputBatch& batch, const WinInputEvent& down, const WinInputEvent& up,
                     Direction direction) {
  if (direction != Direction::release) batch.push_back(down);
  if (direction != Direction::press) batch.push_back(up);
}

// A key that goes through the layout: a named key, or a character key whose
// virtual-key code the layout gave.
Result<void> append_layout_key(WinInputBatch& batch, std::uint32_t vk, bool character,
                               Direction direction, const WinKeyboardLayout& layout) {
  std::uint32_t scan = layout.scan_code(vk);
  if (scan > 0xFFFF) return invalid_input(SCAN_CODE_TOO_BIG);
  std::uint32_t flags = 0;
  if (is_extended_key_code(vk)) flags |= KEYEVENTF_EXTENDEDKEY;
  if (character) flags |= KEYEVENTF_SCANCODE;
  WinInputEvent down =
      key_event(static_cast<std::uint16_t>(vk), static_cast<std::uint16_t>(scan), flags);
  WinInputEvent up = down;
  up.flags |= KEYEVENTF_KEYUP;
  append_directed(batch, down, up, direction);
  return {};
}

}  // namespace

std::int32_t normalise_absolute(std::int32_t position, std::int32_t extent) {
  const std::int64_t divisor = static_cast<std::int64_t>(extent) - 1;
  const std::int64_t value = position;
  const std::int64_t sign = (value > 0) - (value < 0);
  const std::int64_t half = divisor / 2;
  return static_cast<std::int32_t>((value * 65535 + sign * half) / divisor);
}

Result<WinInputBatch> win_move_events(std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height) {
  // A 1-pixel screen would divide by zero; treat it like a screen without size.
  if (width < 2 || height < 2) return input_failed(NO_SCREEN_SIZE);
  WinInputEvent event = mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
  event.dx = normalise_absolute(x, width);
  event.dy = normalise_absolute(y, height);
  return WinInputBatch{event};
}

WinInputBatch win_button_events(MouseButton button, Direction direction) {
  const bool left = button == MouseButton::left;
  WinInputBatch batch;
  append_directed(batch, mouse_event(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
                  mouse_event(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP), direction);
  return batch;
}

WinInputBatch win_wheel_events(std::int32_t notches) {
  WinInputEvent event = mouse_event(MOUSEEVENTF_WHEEL);
  const auto delta = static_cast<std::int32_t>(static_cast<std::int64_t>(notches) * -WHEEL_DELTA);
  event.mouse_data = static_cast<std::uint32_t>(delta);
  return WinInputBatch{event};
}

void append_unicode_events(WinInputBatch& batch, char32_t ch) {
  auto append_unit = [&batch](std::uint16_t unit) {
    batch.push_back(key_event(0, unit, KEYEVENTF_UNICODE));
    batch.push_back(key_event(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  };
  if (ch > 0xFFFF) {
    const std::uint32_t rest = static_cast<std::uint32_t>(ch) - 0x10000;
    append_unit(static_cast<std::uint16_t>(0xD800 + (rest >> 10)));
    append_unit(static_cast<std::uint16_t>(0xDC00 + (rest & 0x3FF)));
  } else {
    append_unit(static_cast<std::uint16_t>(ch));
  }
}

Result<WinInputBatch> win_key_events(Key key, Direction direction,
                                     const WinKeyboardLayout& layout) {
  WinInputBatch batch;
  std::uint32_t vk = key.code;
  const bool character = key.kind == Key::Kind::character;
  if (character) {
    const auto ch = static_cast<char32_t>(key.code);
    if (ch == U'\t') {
      vk = 0x09;
    } else if (ch == U'\n') {
      vk = 0x0D;
    } else if (ch == 0 || ch > 0xFFFF) {
      append_unicode_events(batch, ch);
      return batch;
    } else {
      const std::uint16_t scanned = layout.vk_key_scan(static_cast<char16_t>(ch));
      if (scanned == 0xFFFF) {
        // No key of this layout makes the character: it is typed instead,
        // down and up whatever the direction.
        append_unicode_events(batch, ch);
        return batch;
      }
      vk = scanned;
    }
  }
  Result<void> added = append_layout_key(batch, vk, character, direction, layout);
  if (!added) return error(added.error());
  return batch;
}

Result<WinInputBatch> win_text_events(std::string_view text, const WinKeyboardLayout& layout) {
  WinInputBatch batch;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::optional<char32_t> ch = next_scalar(text, pos);
    const char32_t value = ch.value_or(U'\uFFFD');
    if (value == 0) return invalid_input(TEXT_HAS_NUL);
    if (value == U'\t' || value == U'\n') {
      Result<void> added =
          append_layout_key(batch, value == U'\t' ? 0x09 : 0x0D, false, Direction::click, layout);
      if (!added) return error(added.error());
    }
    append_unicode_events(batch, value);
  }
  return batch;
}

Result<void> win_injection_result(std::uint32_t inserted, std::uint32_t asked) {
  if (inserted < asked) return input_failed(EVENTS_BLOCKED);
  return {};
}

}  // namespace kavren

#include "platform/windows/win32_input.h"

#include <vector>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

static_assert(sizeof(INPUT) == INPUT_RECORD_SIZE);

INPUT to_input(const WinInputEvent& event) {
  INPUT record{};
  if (event.kind == WinInputEvent::Kind::mouse) {
    record.type = INPUT_MOUSE;
    record.mi.dx = event.dx;
    record.mi.dy = event.dy;
    record.mi.mouseData = event.mouse_data;
    record.mi.dwFlags = event.flags;
    record.mi.time = event.time;
    record.mi.dwExtraInfo = static_cast<ULONG_PTR>(event.extra_info);
  } else {
    record.type = INPUT_KEYBOARD;
    record.ki.wVk = event.vk;
    record.ki.wScan = event.scan;
    record.ki.dwFlags = event.flags;
    record.ki.time = event.time;
    record.ki.dwExtraInfo = static_cast<ULONG_PTR>(event.extra_info);
  }
  return record;
}

class Win32InputSimulator final : public InputSimulator {
 public:
  Result<void> move_to(std::int32_t x, std::int32_t y) override {
    // The primary screen's size is read at every move.
    auto events =
        win_move_events(x, y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (!events) return error(events.error());
    return inject(*events);
  }

  Result<PointerPosition> pointer_position() override {
    POINT point{};
    if (!GetCursorPos(&point)) return input_failed(NO_POINTER_POSITION);
    return PointerPosition{point.x, point.y};
  }

  Result<void> send_button(MouseButton button, Direction direction) override {
    return inject(win_button_events(button, direction));
  }

  Result<void> send_wheel(std::int32_t notches) override {
    return inject(win_wheel_events(notches));
  }

  Result<void> send_key(Key key, Direction direction) override {
    auto events = win_key_events(key, direction, ForegroundKeyboardLayout());
    if (!events) return error(events.error());
    return inject(*events);
  }

  Result<void> type_text(std::string_view text) override {
    auto events = win_text_events(text, ForegroundKeyboardLayout());
    if (!events) return error(events.error());
    return inject(*events);
  }
};

}  // namespace

ForegroundKeyboardLayout::ForegroundKeyboardLayout()
    : layout_(GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr))) {}

std::uint16_t ForegroundKeyboardLayout::vk_key_scan(char16_t ch) const {
  return static_cast<std::uint16_t>(
      VkKeyScanExW(static_cast<wchar_t>(ch), static_cast<HKL>(layout_)));
}

std::uint32_t ForegroundKeyboardLayout::scan_code(std::uint32_t virtual_key) const {
  return MapVirtualKeyExW(virtual_key, MAPVK_VK_TO_VSC_EX, static_cast<HKL>(layout_));
}

Result<void> inject(const WinInputBatch& batch) {
  if (batch.empty()) return {};
  std::vector<INPUT> records;
  records.reserve(batch.size());
  for (const WinInputEvent& event : batch) records.push_back(to_input(event));
  const auto asked = static_cast<UINT>(records.size());
  const UINT inserted = SendInput(asked, records.data(), INPUT_RECORD_SIZE);
  if (inserted < asked) GetLastError();  // the reason is not part of the text
  return win_injection_result(inserted, asked);
}

Result<std::unique_ptr<InputSimulator>> Win32Input::open_simulator() const {
  return std::unique_ptr<InputSimulator>(std::make_unique<Win32InputSimulator>());
}

}  // namespace kavren::win32

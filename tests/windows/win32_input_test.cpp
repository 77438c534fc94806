#include "platform/windows/win32_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "pc/action.h"
#include "platform/windows/win32_clock.h"
#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

// What a low-level hook saw of one injected event.
struct Seen {
  bool mouse = false;
  WPARAM message = 0;
  DWORD flags = 0;       // LLMHF_* or LLKHF_*
  ULONG_PTR extra = 0;   // dwExtraInfo
  DWORD mouse_data = 0;  // mouse: wheel delta in the high word
  DWORD vk = 0, scan = 0;
  POINT point{};
};

std::vector<Seen>* g_seen = nullptr;

LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && g_seen != nullptr) {
    const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    g_seen->push_back({true, message, m->flags, m->dwExtraInfo, m->mouseData, 0, 0, m->pt});
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && g_seen != nullptr) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    g_seen->push_back({false, message, k->flags, k->dwExtraInfo, 0, k->vkCode, k->scanCode, {}});
  }
  return CallNextHookEx(nullptr, code, message, data);
}

// Low-level hooks run on the thread that installed them while it pumps
// messages, so the input is made on a worker thread, as the blocking pool does.
class Win32InputTest : public testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen_;
    mouse_ = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, GetModuleHandleW(nullptr), 0);
    keyboard_ = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(mouse_, nullptr);
    ASSERT_NE(keyboard_, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(mouse_);
    UnhookWindowsHookEx(keyboard_);
    g_seen = nullptr;
  }

  template <class Work>
  auto run(Work work) {
    auto done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) pump(5);
    pump(50);  // hooks of the last events
    return done.get();
  }

  static void pump(DWORD ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    do {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    } while (GetTickCount64() < until);
  }

  // Wine settles the pointer with the display server shortly after the
  // injection; wait for it, within half a second.
  static POINT settled_cursor(POINT expected) {
    POINT p{};
    for (int i = 0; i < 50; ++i) {
      GetCursorPos(&p);
      if (p.x == expected.x && p.y == expected.y) break;
      pump(10);
    }
    return p;
  }

  std::vector<Seen> seen_;
  HHOOK mouse_ = nullptr;
  HHOOK keyboard_ = nullptr;
  Win32Input input_;
};

TEST_F(Win32InputTest, MovesThePointerToTheComputedPosition) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const struct { int x, y; } targets[] = {{300, 200}, {0, 0}, {w - 1, h - 1}, {w / 2, h / 3}};
  for (const auto& t : targets) {
    auto result = run([&] {
      auto sim = input_.open_simulator();
      return sim ? (*sim)->move_to(t.x, t.y) : Result<void>(error(sim.error()));
    });
    ASSERT_TRUE(result.ok()) << result.error();
    const POINT p = settled_cursor({t.x, t.y});
    EXPECT_EQ(p.x, t.x);
    EXPECT_EQ(p.y, t.y);
    auto position = run([&] { return (*input_.open_simulator())->pointer_position(); });
    ASSERT_TRUE(position.ok());
    EXPECT_EQ(position->x, t.x);
    EXPECT_EQ(position->y, t.y);
  }
  ASSERT_FALSE(seen_.empty());
  for (const Seen& s : seen_) {
    EXPECT_EQ(s.extra, INPUT_EVENT_MARKER);
    EXPECT_EQ(s.message, static_cast<WPARAM>(WM_MOUSEMOVE));
    EXPECT_TRUE(s.flags & LLMHF_INJECTED);
  }
}

TEST_F(Win32InputTest, ClicksAndWheelCarryTheMarker) {
  auto result = run([&]() -> Result<void> {
    auto sim = input_.open_simulator().value();
    if (auto r = sim->move_to(400, 300); !r) return r;
    if (auto r = sim->send_button(MouseButton::left, Direction::click); !r) return r;
    if (auto r = sim->send_button(MouseButton::right, Direction::press); !r) return r;
    if (auto r = sim->send_button(MouseButton::right, Direction::release); !r) return r;
    if (auto r = sim->send_wheel(3); !r) return r;
    return sim->send_wheel(-30);
  });
  ASSERT_TRUE(result.ok()) << result.error();
  std::vector<Seen> buttons;
  for (const Seen& s : seen_) {
    EXPECT_EQ(s.extra, INPUT_EVENT_MARKER);
    if (s.message != WM_MOUSEMOVE) buttons.push_back(s);
  }
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(buttons[0].message, static_cast<WPARAM>(WM_LBUTTONDOWN));
  EXPECT_EQ(buttons[1].message, static_cast<WPARAM>(WM_LBUTTONUP));
  EXPECT_EQ(buttons[2].message, static_cast<WPARAM>(WM_RBUTTONDOWN));
  EXPECT_EQ(buttons[3].message, static_cast<WPARAM>(WM_RBUTTONUP));
  EXPECT_EQ(buttons[4].message, static_cast<WPARAM>(WM_MOUSEWHEEL));
  EXPECT_EQ(static_cast<short>(HIWORD(buttons[4].mouse_data)), -360);  // positive scrolls down
  EXPECT_EQ(static_cast<short>(HIWORD(buttons[5].mouse_data)), 3600);
  for (const Seen& b : buttons) {
    EXPECT_EQ(b.point.x, 400);  // buttons act where the pointer is
    EXPECT_EQ(b.point.y, 300);
  }
}

TEST_F(Win32InputTest, KeysCarryTheMarkerAndTheirFlags) {
  auto result = run([&]() -> Result<void> {
    auto sim = input_.open_simulator().value();
    if (auto r = sim->send_key(Key::named(0x11), Direction::press); !r) return r;  // Control
    if (auto r = sim->send_key(Key::named(0x2E), Direction::click); !r) return r;  // Delete
    if (auto r = sim->send_key(Key::named(0x11), Direction::release); !r) return r;
    return sim->send_key(Key::character(U'a'), Direction::click);
  });
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(seen_.size(), 6u);
  for (const Seen& s : seen_) {
    EXPECT_FALSE(s.mouse);
    EXPECT_EQ(s.extra, INPUT_EVENT_MARKER);
    EXPECT_TRUE(s.flags & LLKHF_INJECTED);
  }
  EXPECT_EQ(seen_[0].vk, 0x11u);
  EXPECT_EQ(seen_[0].message, static_cast<WPARAM>(WM_KEYDOWN));
  EXPECT_EQ(seen_[1].vk, 0x2Eu);
  EXPECT_TRUE(seen_[1].flags & LLKHF_EXTENDED);
  EXPECT_FALSE(seen_[1].flags & LLKHF_UP);
  EXPECT_TRUE(seen_[2].flags & LLKHF_UP);
  EXPECT_TRUE(seen_[2].flags & LLKHF_EXTENDED);
  EXPECT_EQ(seen_[3].vk, 0x11u);
  EXPECT_TRUE(seen_[3].flags & LLKHF_UP);
  EXPECT_FALSE(seen_[0].flags & LLKHF_EXTENDED);
  // The character key goes by the scan code that the layout gives for "a".
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
  const UINT scan =
      MapVirtualKeyExW(static_cast<UINT>(VkKeyScanExW(L'a', layout)), MAPVK_VK_TO_VSC_EX, layout);
  EXPECT_EQ(seen_[4].scan, scan & 0xFF);
  EXPECT_FALSE(seen_[4].flags & LLKHF_UP);
  EXPECT_TRUE(seen_[5].flags & LLKHF_UP);
}

TEST_F(Win32InputTest, TextGoesAsUnicodeEventsInOneInjection) {
  // a, tab, e-acute, a character beyond the BMP.
  auto result =
      run([&] { return (*input_.open_simulator())->type_text("a\t\xC3\xA9\xF0\x9F\x98\x80"); });
  ASSERT_TRUE(result.ok()) << result.error();
  const struct {
    DWORD vk, scan;
    bool up;
  } expected[] = {
      {VK_PACKET, L'a', false},  {VK_PACKET, L'a', true},    {VK_TAB, 0, false},
      {VK_TAB, 0, true},         {VK_PACKET, L'\t', false},  {VK_PACKET, L'\t', true},
      {VK_PACKET, 0xE9, false},  {VK_PACKET, 0xE9, true},    {VK_PACKET, 0xD83D, false},
      {VK_PACKET, 0xD83D, true}, {VK_PACKET, 0xDE00, false}, {VK_PACKET, 0xDE00, true},
  };
  ASSERT_EQ(seen_.size(), std::size(expected));
  for (std::size_t i = 0; i < seen_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen_[i].extra, INPUT_EVENT_MARKER);
    EXPECT_EQ(seen_[i].vk, expected[i].vk);
    if (expected[i].vk == VK_PACKET) {
      EXPECT_EQ(seen_[i].scan, expected[i].scan);
    }
    // The message tells up from down (Wine leaves LLKHF_UP off Unicode events).
    EXPECT_EQ(seen_[i].message, static_cast<WPARAM>(expected[i].up ? WM_KEYUP : WM_KEYDOWN));
  }
}

TEST_F(Win32InputTest, PerformActionClicksWhereItWasTold) {
  Win32Clock clock;
  Action click;
  click.type = "click_restore";
  click.x = 640;
  click.y = 360;
  ASSERT_TRUE(run([&] { return input_.open_simulator().value()->move_to(10, 20); }).ok());
  settled_cursor({10, 20});
  auto result = run([&] { return perform_action(click, input_, clock); });
  ASSERT_TRUE(result.ok()) << result.error();
  std::vector<Seen> presses;
  for (const Seen& s : seen_) {
    if (s.message == WM_LBUTTONDOWN || s.message == WM_LBUTTONUP) presses.push_back(s);
  }
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].point.x, 640);
  EXPECT_EQ(presses[0].point.y, 360);
  const POINT p = settled_cursor({10, 20});
  EXPECT_EQ(p.x, 10);  // click_restore puts the pointer back
  EXPECT_EQ(p.y, 20);
}

}  // namespace
}  // namespace kavren::win32

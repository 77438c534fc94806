/*
 * Tests how the Windows input module turns pointer moves, buttons, wheel turns, keys and text into
 * batches of WinInputEvent, and how it reports failures. UsLayout is the keyboard layout that
 * win_key_events and win_text_events query. The key, mouse and unicode helpers build expected
 * events so that whole batches can be compared. Produced events are expected to carry extra_info
 * 100.
 */
#include "pc/win_input_events.h"

#include <gtest/gtest.h>

#include <map>

namespace kavren {
namespace {

// A US layout for the characters the tests use: '!' is Shift (0x01 in the
// high byte) with the 1 key.
struct UsLayout : WinKeyboardLayout {
  // Letters map to 0x41 plus their offset from 'a', so 's' gives 0x53. Anything else but '!'
  // returns 0xFFFF, which the tests treat as missing from the layout.
  std::uint16_t vk_key_scan(char16_t ch) const override {
    if (ch >= u'a' && ch <= u'z') return static_cast<std::uint16_t>(0x41 + (ch - u'a'));
    if (ch == u'!') return 0x0131;
    return 0xFFFF;
  }
  // Virtual keys not in codes get 0x99, so a test expecting a listed scan code fails visibly if
  // the wrong key is asked for.
  std::uint32_t scan_code(std::uint32_t vk) const override {
    auto found = codes.find(vk);
    return found == codes.end() ? 0x99 : found->second;
  }
  // The 0x0131 entry is keyed by the full vk_key_scan value, shift byte included, which is how the
  // '!' case gets scan code 0x02.
  std::map<std::uint32_t, std::uint32_t> codes{{0x09, 0x0F},   {0x0D, 0x1C}, {0x11, 0x1D},
                                               {0x2E, 0xE053}, {0x53, 0x1F}, {0x0131, 0x02}};
};

WinInputEvent key(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
  WinInputEvent event;
  event.kind = WinInputEvent::Kind::keyboard;
  event.vk = vk;
  event.scan = scan;
  event.flags = flags;
  return event;
}

// Leaves kind at WinInputEvent's default. In the wheel cases, data holds the wheel amount.
WinInputEvent mouse(std::uint32_t flags, std::int32_t dx = 0, std::int32_t dy = 0,
                    std::uint32_t data = 0) {
  WinInputEvent event;
  event.dx = dx;
  event.dy = dy;
  event.mouse_data = data;
  event.flags = flags;
  return event;
}

// A Unicode event has no virtual key and carries the UTF-16 unit in scan. The up flags are the
// down flags 0x0004 plus 0x0002.
WinInputEvent unicode(std::uint16_t unit, bool up) { return key(0, unit, up ? 0x0006 : 0x0004); }

TEST(WinInputEvents, AbsoluteNormalisation) {
  struct Case {
    std::int32_t position, extent, expected;
  };
  // The expected values fit position × 65535 / (extent − 1), rounded. For example, 960 × 65535 /
  // 1919 ≈ 32784.6 gives 32785, the last pixel 1919 gives 65535, and a position equal to the
  // extent lands beyond that, at 65596.
  for (const Case& c : std::vector<Case>{{0, 1920, 0},
                                         {1919, 1920, 65535},
                                         {960, 1920, 32785},
                                         {1, 1920, 34},
                                         {-960, 1920, -32785},
                                         {1080, 1080, 65596},
                                         {540, 1080, 32798}}) {
    EXPECT_EQ(normalise_absolute(c.position, c.extent), c.expected)
        << c.position << "/" << c.extent;
  }
}

TEST(WinInputEvents, MoveEventAndScreenWithoutSize) {
  // The point (960, 1079) on a 1920 by 1080 screen normalises to 32785 and 65535, the bottom edge.
  Result<WinInputBatch> moved = win_move_events(960, 1079, 1920, 1080);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(*moved, WinInputBatch{mouse(0x8001, 32785, 65535)});
  EXPECT_EQ(moved->front().extra_info, 100u);
  EXPECT_EQ(moved->front().time, 0u);
  // Either extent at zero gives the screen-size error instead of a batch.
  for (auto [w, h] : {std::pair{0, 1080}, std::pair{1920, 0}}) {
    Result<WinInputBatch> failed = win_move_events(1, 1, w, h);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(),
              "simulating input failed: (could not get the dimensions of the screen)");
  }
}

TEST(WinInputEvents, ButtonsAndWheel) {
  EXPECT_EQ(win_button_events(MouseButton::left, Direction::click),
            (WinInputBatch{mouse(0x0002), mouse(0x0004)}));
  EXPECT_EQ(win_button_events(MouseButton::left, Direction::press), WinInputBatch{mouse(0x0002)});
  EXPECT_EQ(win_button_events(MouseButton::left, Direction::release), WinInputBatch{mouse(0x0004)});
  EXPECT_EQ(win_button_events(MouseButton::right, Direction::click),
            (WinInputBatch{mouse(0x0008), mouse(0x0010)}));
  // The wheel amount is the input times 120 with the sign turned. 30 gives −3600, stored as an
  // unsigned value, −30 gives 3600, and 0 gives an event with no amount.
  EXPECT_EQ(win_wheel_events(30),
            WinInputBatch{mouse(0x0800, 0, 0, static_cast<std::uint32_t>(-3600))});
  EXPECT_EQ(win_wheel_events(-30), WinInputBatch{mouse(0x0800, 0, 0, 3600)});
  EXPECT_EQ(win_wheel_events(3),
            WinInputBatch{mouse(0x0800, 0, 0, static_cast<std::uint32_t>(-360))});
  EXPECT_EQ(win_wheel_events(0), WinInputBatch{mouse(0x0800)});
}

TEST(WinInputEvents, Keys) {
  const UsLayout layout;
  struct Case {
    const char* name;
    Key key;
    Direction direction;
    WinInputBatch expected;
  };
  // A release adds 0x0002 to the flags of the matching press, and a click is the press followed by
  // the release. Characters typed as Unicode always get both down and up, whatever the direction
  // asked for.
  const std::vector<Case> cases = {
      {"control press", Key::named(0x11), Direction::press, {key(0x11, 0x1D, 0)}},
      {"control release", Key::named(0x11), Direction::release, {key(0x11, 0x1D, 0x0002)}},
      {"delete is extended",
       Key::named(0x2E),
       Direction::click,
       {key(0x2E, 0xE053, 0x0001), key(0x2E, 0xE053, 0x0003)}},
      {"character by scan code",
       Key::character(U's'),
       Direction::click,
       {key(0x53, 0x1F, 0x0008), key(0x53, 0x1F, 0x000A)}},
      {"shift state stays in the code",
       Key::character(U'!'),
       Direction::press,
       {key(0x0131, 0x02, 0x0008)}},
      {"tab character",
       Key::character(U'\t'),
       Direction::click,
       {key(0x09, 0x0F, 0x0008), key(0x09, 0x0F, 0x000A)}},
      {"line feed character is Return",
       Key::character(U'\n'),
       Direction::press,
       {key(0x0D, 0x1C, 0x0008)}},
      {"missing from the layout: unicode, down and up even for a release",
       Key::character(U'\u0436'),
       Direction::release,
       {unicode(0x0436, false), unicode(0x0436, true)}},
      {"above the BMP: surrogates",
       Key::character(U'\U0001F600'),
       Direction::press,
       {unicode(0xD83D, false), unicode(0xD83D, true), unicode(0xDE00, false),
        unicode(0xDE00, true)}},
      {"NUL character",
       Key::character(U'\0'),
       Direction::click,
       {unicode(0, false), unicode(0, true)}},
  };
  for (const Case& c : cases) {
    Result<WinInputBatch> events = win_key_events(c.key, c.direction, layout);
    ASSERT_TRUE(events.ok()) << c.name;
    EXPECT_EQ(*events, c.expected) << c.name;
    // Each event of the batch is checked, not just the first.
    for (const WinInputEvent& event : *events) EXPECT_EQ(event.extra_info, 100u);
  }
}

TEST(WinInputEvents, ScanCodeTooBig) {
  UsLayout layout;
  // 0x10000 is one more than the largest u16, so the scan code cannot be stored and the whole
  // batch is refused.
  layout.codes[0x11] = 0x10000;
  Result<WinInputBatch> events = win_key_events(Key::named(0x11), Direction::click, layout);
  ASSERT_FALSE(events.ok());
  EXPECT_EQ(events.error(), "you tried to simulate invalid input: (result did not fit into u16)");
}

TEST(WinInputEvents, TextIsOneBatchOfUnicodeEvents) {
  const UsLayout layout;
  Result<WinInputBatch> tab = win_text_events("a\tb", layout);
  ASSERT_TRUE(tab.ok());
  // Text goes out as Unicode events. Tab is sent first as its key with flags 0 and 0x0002, without
  // the scan-code flag win_key_events uses, and then as Unicode as well.
  EXPECT_EQ(*tab, (WinInputBatch{unicode('a', false), unicode('a', true), key(0x09, 0x0F, 0),
                                 key(0x09, 0x0F, 0x0002), unicode(9, false), unicode(9, true),
                                 unicode('b', false), unicode('b', true)}));
  Result<WinInputBatch> line = win_text_events("\n\r", layout);
  ASSERT_TRUE(line.ok());
  // A line feed gets the Return key before its Unicode events, while a carriage return is sent
  // only as Unicode.
  EXPECT_EQ(*line, (WinInputBatch{key(0x0D, 0x1C, 0), key(0x0D, 0x1C, 0x0002), unicode(10, false),
                                  unicode(10, true), unicode(13, false), unicode(13, true)}));
  Result<WinInputBatch> emoji = win_text_events("\U0001F600", layout);
  ASSERT_TRUE(emoji.ok());
  EXPECT_EQ(emoji->size(), 4u);
  // Empty text gives an empty batch, not an error.
  EXPECT_TRUE(win_text_events("", layout)->empty());
  Result<WinInputBatch> nul = win_text_events(std::string("ab\0c", 4), layout);
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error(), "you tried to simulate invalid input: (the text contained a null byte)");
  Result<WinInputBatch> long_text = win_text_events(std::string(2000, 'x'), layout);
  // Each of the 2000 characters gives a down and an up, so one batch holds 4000 events.
  EXPECT_EQ(long_text->size(), 4000u);
}

TEST(WinInputEvents, InjectionResult) {
  // Sending as many events as were asked for succeeds, zero of zero included. Fewer, as 1 of 4, is
  // reported as possibly blocked.
  EXPECT_TRUE(win_injection_result(4, 4).ok());
  EXPECT_TRUE(win_injection_result(0, 0).ok());
  Result<void> blocked = win_injection_result(1, 4);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(),
            "simulating input failed: (not all input events were sent. they may have been blocked "
            "by UIPI)");
}

}  // namespace
}  // namespace kavren

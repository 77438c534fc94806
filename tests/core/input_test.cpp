#include "pc/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_input.h"

namespace kavren {
namespace {

using Lines = std::vector<std::string>;

struct Rig {
  fake::FakeInput input;
  fake::InputLogClock clock{input.log};

  Result<void> act(Action action) { return perform_action(std::move(action), input, clock); }
  const Lines& log() const { return input.log->lines; }
};

Action make(std::string type) {
  Action action;
  action.type = std::move(type);
  return action;
}

Action at(std::string type, std::int32_t x, std::int32_t y) {
  Action action = make(std::move(type));
  action.x = x;
  action.y = y;
  return action;
}

struct SequenceCase {
  std::string name;
  Action action;
  Lines expected;
};

TEST(PerformAction, EventsAndPausesOfEveryAction) {
  Action click_x_only = make("click");
  click_x_only.x = 100;
  Action move_y_only = make("move");
  move_y_only.y = 5;
  Action scroll_far = at("scroll", 1, 2);
  scroll_far.dy = 500;
  Action scroll_up = make("scroll");
  scroll_up.dy = -31;
  Action scroll_zero = make("scroll");
  scroll_zero.dy = 0;
  Action drag_two = make("drag");
  drag_two.points = {{{1, 2}, {3, 4}}};
  drag_two.x = 9;
  Action typed = make("type");
  typed.text = "a\tb";
  Action typed_exact = make("type");
  typed_exact.text = std::string(2000, 'x');
  Action ctrl_s = make("key");
  ctrl_s.keys = "ctrl+s";
  Action three = make("key");
  three.keys = "ctrl+shift+esc";
  Action plus_plus = make("key");
  plus_plus.keys = "ctrl++";
  Action spaced = make("key");
  spaced.keys = " Ctrl + X ";
  Action four = make("key");
  four.keys = "a+b+c+d";
  Action bang = make("key");
  bang.keys = "shift+!";

  const std::vector<SequenceCase> cases = {
      {"click", at("click", 10, 20), {"move 10 20", "pause 60", "button left click", "discard"}},
      {"click without y", click_x_only, {"button left click", "discard"}},
      {"double click",
       at("double_click", 5, 6),
       {"move 5 6", "pause 60", "button left click", "pause 70", "button left click", "discard"}},
      {"right click",
       at("right_click", 7, 8),
       {"move 7 8", "pause 60", "button right click", "discard"}},
      {"click restore",
       at("click_restore", 30, 40),
       {"position", "move 30 40", "pause 60", "button left click", "pause 60", "move 11 12",
        "discard"}},
      {"move", at("move", -5, 99999), {"move -5 99999", "pause 60", "discard"}},
      {"move with only y", move_y_only, {"discard"}},
      {"scroll clamped down", scroll_far, {"move 1 2", "pause 60", "wheel 30", "discard"}},
      {"scroll clamped up", scroll_up, {"wheel -30", "discard"}},
      {"scroll zero", scroll_zero, {"wheel 0", "discard"}},
      {"scroll default", make("scroll"), {"wheel 3", "discard"}},
      {"drag of two points ignores x",
       drag_two,
       {"move 1 2", "pause 90", "button left press", "pause 40", "move 3 4", "pause 7", "pause 40",
        "button left release", "discard"}},
      {"type", typed, {"type a\tb", "discard"}},
      {"type 2000 characters", typed_exact, {"type " + std::string(2000, 'x'), "discard"}},
      {"type without text", make("type"), {"discard"}},
      {"ctrl+s",
       ctrl_s,
       {"key press named 0x11", "key click char U+0073", "key release named 0x11", "discard"}},
      {"ctrl+shift+esc",
       three,
       {"key press named 0x11", "key press named 0x10", "key click named 0x1B",
        "key release named 0x10", "key release named 0x11", "discard"}},
      {"blank pieces dropped", plus_plus, {"key click named 0x11", "discard"}},
      {"blanks and capitals",
       spaced,
       {"key press named 0x11", "key click char U+0078", "key release named 0x11", "discard"}},
      {"four parts",
       four,
       {"key press char U+0061", "key press char U+0062", "key press char U+0063",
        "key click char U+0064", "key release char U+0063", "key release char U+0062",
        "key release char U+0061", "discard"}},
      {"shift and a character the layout shifts",
       bang,
       {"key press named 0x10", "key click char U+0021", "key release named 0x10", "discard"}},
  };
  for (const SequenceCase& c : cases) {
    Rig run;
    run.input.pointer = {11, 12};
    Result<void> result = run.act(c.action);
    EXPECT_TRUE(result.ok()) << c.name << ": " << result.error();
    EXPECT_EQ(run.log(), c.expected) << c.name;
  }
}

struct RefusalCase {
  std::string name;
  Action action;
  std::string text;
};

TEST(PerformAction, RefusalsInjectNothing) {
  Action one_point = make("drag");
  one_point.points = {{{1, 1}}};
  Action empty_points = make("drag");
  empty_points.points.emplace();
  Action too_many = make("drag");
  too_many.points.emplace(801, std::pair{0, 0});
  Action too_long = make("type");
  too_long.text = std::string(2001, 'x');
  Action with_nul = make("type");
  with_nul.text = std::string("ab\0c", 4);
  Action lone_plus = make("key");
  lone_plus.keys = "+";
  Action blank_plus = make("key");
  blank_plus.keys = " + ";
  Action empty_keys = make("key");
  empty_keys.keys = "";
  Action five = make("key");
  five.keys = "a+b+c+d+e";
  Action f13 = make("key");
  f13.keys = "ctrl+f13";
  Action leading_blank = make("key");
  leading_blank.keys = "ctrl+ Insert";

  const std::vector<RefusalCase> cases = {
      {"unknown type", at("Click", 1, 1), "Noma'lum amal: Click"},
      {"drag without points", make("drag"), "Chizish nuqtalari noto'g'ri"},
      {"drag of one point", one_point, "Chizish nuqtalari noto'g'ri"},
      {"drag of no points", empty_points, "Chizish nuqtalari noto'g'ri"},
      {"drag of 801 points", too_many, "Chizish nuqtalari noto'g'ri"},
      {"type 2001", too_long, "Matn juda uzun"},
      {"type with NUL", with_nul,
       "you tried to simulate invalid input: (the text contained a null byte)"},
      {"lone plus", lone_plus, "Tugma noto'g'ri"},
      {"plus between blanks", blank_plus, "Tugma noto'g'ri"},
      {"empty keys", empty_keys, "Tugma noto'g'ri"},
      {"no keys", make("key"), "Tugma noto'g'ri"},
      {"five parts", five, "Tugma noto'g'ri"},
      {"f13", f13, "Noma'lum tugma: f13"},
      {"part keeps its blank and case", leading_blank, "Noma'lum tugma:  Insert"},
  };
  for (const RefusalCase& c : cases) {
    Rig run;
    Result<void> result = run.act(c.action);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.text) << c.name;
    EXPECT_EQ(run.log(), Lines{"discard"}) << c.name;
  }
}

TEST(PerformAction, DragReleasesAfterAFailedMove) {
  Rig run;
  int moves = 0;
  run.input.fail = [&moves](const std::string& line) -> std::optional<std::string> {
    if (line.starts_with("move") && ++moves == 3) return "move broke";
    return std::nullopt;
  };
  Action action = make("drag");
  action.points = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
  Result<void> result = run.act(action);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "move broke");
  EXPECT_EQ(run.log(),
            (Lines{"move 0 0", "pause 90", "button left press", "pause 40", "move 1 1", "pause 7",
                   "move 2 2 -> failed", "pause 40", "button left release", "discard"}));
}

// Step k of a drag ends k steps after the steps began, however long the
// moves take: a slow move shortens the pauses after it instead of stretching
// the drag.
TEST(PerformAction, DragStepsKeepTheirPaceWhateverTheMovesTake) {
  Rig run;
  const std::vector<std::uint64_t> costs = {3, 12, 1, 1};
  std::size_t moves = 0;
  run.input.fail = [&](const std::string& line) -> std::optional<std::string> {
    if (line.starts_with("move") && moves++ > 0) run.clock.steady += costs[moves - 2];
    return std::nullopt;
  };
  Action action = make("drag");
  action.points = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}};
  ASSERT_TRUE(run.act(action).ok());
  EXPECT_EQ(run.log(), (Lines{"move 0 0", "pause 90", "button left press", "pause 40", "move 1 1",
                              "pause 4", "move 2 2", "move 3 3", "pause 1", "move 4 4", "pause 6",
                              "pause 40", "button left release", "discard"}));
  EXPECT_EQ(run.clock.steady, 90u + 40u + 4 * DRAG_STEP_MS + 40u);
}

TEST(PerformAction, DragStopsWhenThePressFails) {
  Rig run;
  run.input.fail = [](const std::string& line) -> std::optional<std::string> {
    if (line == "button left press") return "press broke";
    return std::nullopt;
  };
  Action action = make("drag");
  action.points = {{{0, 0}, {1, 1}}};
  Result<void> result = run.act(action);
  EXPECT_EQ(result.error(), "press broke");
  EXPECT_EQ(run.log(), (Lines{"move 0 0", "pause 90", "button left press -> failed", "discard"}));
}

TEST(PerformAction, HeldKeysAreReleasedWhenAPressFails) {
  Rig run;
  run.input.fail = [](const std::string& line) -> std::optional<std::string> {
    if (line == "key press named 0x10") return "shift broke";
    return std::nullopt;
  };
  Action action = make("key");
  action.keys = "ctrl+shift+esc";
  Result<void> result = run.act(action);
  EXPECT_EQ(result.error(), "shift broke");
  EXPECT_EQ(run.log(), (Lines{"key press named 0x11", "key press named 0x10 -> failed",
                              "key release named 0x11", "discard"}));
}

TEST(PerformAction, FailedClickStillReleasesAndReportsTheClick) {
  Rig run;
  run.input.fail = [](const std::string& line) -> std::optional<std::string> {
    if (line == "key click named 0x1B") return "esc broke";
    if (line == "key release named 0x10") return "release broke";
    return std::nullopt;
  };
  Action action = make("key");
  action.keys = "ctrl+shift+esc";
  Result<void> result = run.act(action);
  EXPECT_EQ(result.error(), "esc broke");
  // The failed release keeps Shift held, so the discard tries it once more.
  EXPECT_EQ(run.log(),
            (Lines{"key press named 0x11", "key press named 0x10", "key click named 0x1B -> failed",
                   "key release named 0x10 -> failed", "key release named 0x11",
                   "key release named 0x10 -> failed", "discard"}));
}

TEST(PerformAction, MoveAndPositionErrorsEndTheAction) {
  Rig moving;
  moving.input.fail = [](const std::string& line) -> std::optional<std::string> {
    if (line.starts_with("move")) return "no screen";
    return std::nullopt;
  };
  Result<void> clicked = moving.act(at("click", 1, 2));
  EXPECT_EQ(clicked.error(), "no screen");
  EXPECT_EQ(moving.log(), (Lines{"move 1 2 -> failed", "discard"}));

  Rig reading;
  reading.input.fail = [](const std::string& line) -> std::optional<std::string> {
    if (line == "position") return "no pointer";
    return std::nullopt;
  };
  Result<void> restored = reading.act(at("click_restore", 1, 2));
  EXPECT_EQ(restored.error(), "no pointer");
  EXPECT_EQ(reading.log(), (Lines{"position -> failed", "discard"}));

  Rig opening;
  opening.input.open_error = "no display";
  EXPECT_EQ(opening.act(at("click", 1, 2)).error(), "no display");
  EXPECT_TRUE(opening.log().empty());
}

TEST(ParseKey, NamesCharactersAndRefusals) {
  struct Case {
    std::string part;
    std::optional<Key> key;
  };
  const std::vector<Case> cases = {
      {"ctrl", Key::named(0x11)},
      {"CONTROL", Key::named(0x11)},
      {"\u00A0Ctrl\u2003", Key::named(0x11)},
      {"windows", Key::named(0x5B)},
      {"super", Key::named(0x5B)},
      {"Return", Key::named(0x0D)},
      {"pagedown", Key::named(0x22)},
      {"f1", Key::named(0x70)},
      {"F12", Key::named(0x7B)},
      {"A", Key::character(U'a')},
      {"\u00C4", Key::character(U'\u00E4')},
      {" 1 ", Key::character(U'1')},
      {"\U0001F600", Key::character(U'\U0001F600')},
      {"f13", std::nullopt},
      {"insert", std::nullopt},
      {"capslock", std::nullopt},
      {"ctrl2", std::nullopt},
      {"ab", std::nullopt},
      // Lower-cases to two scalar values.
      {"\u0130", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<Key> key = parse_key(c.part);
    if (c.key) {
      ASSERT_TRUE(key.ok()) << c.part << ": " << key.error();
      EXPECT_EQ(*key, *c.key) << c.part;
    } else {
      ASSERT_FALSE(key.ok()) << c.part;
      EXPECT_EQ(key.error(), "Noma'lum tugma: " + c.part);
    }
  }
  EXPECT_EQ(KEY_NAMES.size(), 38u);
}

TEST(KeyComboParts, KeepsNonBlankPiecesUntrimmed) {
  EXPECT_EQ(key_combo_parts("ctrl+ shift +esc"),
            (std::vector<std::string_view>{"ctrl", " shift ", "esc"}));
  EXPECT_EQ(key_combo_parts("ctrl++"), (std::vector<std::string_view>{"ctrl"}));
  EXPECT_TRUE(key_combo_parts(" + \u3000+").empty());
  EXPECT_TRUE(key_combo_parts("").empty());
}

TEST(ExtendedKeys, NavigationKeysOnlyAmongTheNamedOnes) {
  for (std::uint32_t vk : {0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x2Eu}) {
    EXPECT_TRUE(is_extended_key_code(vk)) << vk;
  }
  for (std::uint32_t vk : {0x12u, 0x11u, 0x10u, 0x5Bu, 0x0Du, 0x1Bu, 0x20u, 0x70u}) {
    EXPECT_FALSE(is_extended_key_code(vk)) << vk;
  }
  for (std::uint32_t vk : {0x2Cu, 0x2Du, 0x6Fu, 0x90u, 0xA3u, 0xA5u})
    EXPECT_TRUE(is_extended_key_code(vk));
}

}  // namespace
}  // namespace kavren

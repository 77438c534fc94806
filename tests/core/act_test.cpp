/*
 * Tests pc_act through the command harness, along with the one_decimal formatter that writes
 * caption coordinates. Each case turns control mode on, adds a pc-overlay window with a chosen
 * scale, and replaces the action performer with a recorder. It then checks the answer text, the
 * single caption script run in the overlay, the pause recorded after it, and that the action ran
 * exactly once. Further tests cover a failed or zero scale, a stop raised during the caption
 * pause, the whole record reaching the performer, and a repeated key that is refused.
 */
#include "main/act.h"

#include <gtest/gtest.h>

#include "command_harness.h"
#include "main/call_json.h"

namespace kavren {
namespace {

using nlohmann::json;
using testing::Harness;

// Rounds to the nearest tenth, with ties going to the even digit: 0.25 gives 0.2 and 0.75 gives
// 0.8. Large values are written out in full with no exponent, and a negative value that rounds to
// zero keeps its minus sign.
TEST(OneDecimal, NearestTenthTiesToEvenNoExponent) {
  const std::pair<double, const char*> cases[] = {
      {-1.0, "-1.0"},
      {640.0, "640.0"},
      {80.76, "80.8"},
      {-250.4, "-250.4"},
      {0.25, "0.2"},
      {0.75, "0.8"},
      {-0.25, "-0.2"},
      {0.0, "0.0"},
      {-0.04, "-0.0"},
      {1e20, "100000000000000000000.0"},
      {2147483647.0, "2147483647.0"},
      {-313 / 1.25, "-250.4"},
      {0.05, "0.1"},  // 0.05 lies just above the tie
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(one_decimal(value), text) << value;
}

TEST(PcAct, CaptionAndPauseFollowPositionScaleAndTexts) {
  struct Case {
    json action;
    double scale;
    const char* script;
    std::uint64_t pause;
  };
  // The pause is 420 whenever x is given and 120 otherwise, so a move with only y gets 120. Each
  // coordinate is divided by the scale: 800 / 1.25 = 640.0, and 1 / 4 = 0.25 rounds to 0.2. A
  // missing coordinate shows as -1.0. The caption text is the text field whenever it is present,
  // even if empty, so ctrl+s shows only when text is absent. In the array form, position 1 is x.
  const Case cases[] = {
      {{{"type", "click"}, {"x", 800}, {"y", 450}},
       1.25,
       R"(window.aiAct && aiAct(640.0,360.0,"click",""))",
       420},
      {{{"type", "move"}, {"x", 10}}, 1.0, R"(window.aiAct && aiAct(10.0,-1.0,"move",""))", 420},
      {{{"type", "move"}, {"y", 10}}, 1.0, R"(window.aiAct && aiAct(-1.0,10.0,"move",""))", 120},
      {{{"type", "key"}}, 2.0, R"(window.aiAct && aiAct(-1.0,-1.0,"key",""))", 120},
      {{{"type", "c"}, {"x", 1}, {"y", 3}}, 4.0, R"(window.aiAct && aiAct(0.2,0.8,"c",""))", 420},
      {{{"type", "c"}, {"x", -313}}, 1.25, R"(window.aiAct && aiAct(-250.4,-1.0,"c",""))", 420},
      {{{"type", "type"}, {"text", ""}, {"keys", "ctrl+s"}},
       1.0,
       R"(window.aiAct && aiAct(-1.0,-1.0,"type",""))",
       120},
      {{{"type", "key"}, {"keys", "ctrl+s"}},
       1.0,
       R"(window.aiAct && aiAct(-1.0,-1.0,"key","ctrl+s"))",
       120},
      {{{"type", "t\"y"}, {"text", "a\\b\n\"c\""}},
       1.0,
       R"(window.aiAct && aiAct(-1.0,-1.0,"t\"y","a\\b\n\"c\""))",
       120},
      {json::array({"scroll", 5, nullptr, nullptr, nullptr, -3}), 1.0,
       R"(window.aiAct && aiAct(5.0,-1.0,"scroll",""))", 420},
  };
  for (const auto& c : cases) {
    Harness h;
    h.control_mode_on();
    h.host.add_window("pc-overlay");
    h.host.set_scale("pc-overlay", c.scale);
    std::vector<std::string> performed;
    // No real input is sent; the recorder only notes each action type, so the test can assert
    // exactly one run.
    h.commands.work.perform_action = [&](Action action) -> Result<void> {
      performed.push_back(action.type);
      return {};
    };
    EXPECT_EQ(h.call("pc_act", json{{"action", c.action}}), "null") << c.action;
    EXPECT_EQ(h.host.scripts_in("pc-overlay"), std::vector<std::string>{c.script}) << c.action;
    EXPECT_EQ(h.recorded_pauses(), std::vector<std::uint64_t>{c.pause}) << c.action;
    EXPECT_EQ(performed.size(), 1u) << c.action;
  }
}

TEST(PcAct, FailedOrUselessScaleCountsAsOne) {
  for (bool fail : {true, false}) {
    Harness h;
    h.control_mode_on();
    h.host.add_window("pc-overlay");
    if (fail) {
      h.host.fail_scale("pc-overlay", "window gone");
    } else {
      h.host.set_scale("pc-overlay", 0.0);
    }
    EXPECT_EQ(h.call("pc_act", json{{"action", {{"type", "click"}, {"x", 7}, {"y", 9}}}}), "null");
    EXPECT_EQ(h.host.scripts_in("pc-overlay"),
              std::vector<std::string>{R"(window.aiAct && aiAct(7.0,9.0,"click",""))"});
  }
}

TEST(PcAct, StopDuringTheCaptionShowsItButDoesNotAct) {
  Harness h;
  h.control_mode_on();
  h.host.add_window("pc-overlay");
  // The user presses stop while the caption is up.
  h.commands.sleep_blocking = [](std::uint64_t) { STOP.store(true); };
  bool acted = false;
  h.commands.work.perform_action = [&](Action) -> Result<void> {
    acted = true;
    return {};
  };
  EXPECT_EQ(h.call("pc_act", json{{"action", {{"type", "click"}, {"x", 1}}}}), "error: stopped");
  EXPECT_EQ(h.host.scripts_in("pc-overlay").size(), 1u);
  EXPECT_FALSE(acted);
}

// No overlay window is added, so no caption is shown. Fields the record lacks reach the performer
// empty rather than zero.
TEST(PcAct, HandsTheWholeRecordToTheAction) {
  Harness h;
  h.control_mode_on();
  Action seen;
  h.commands.work.perform_action = [&](Action action) -> Result<void> {
    seen = std::move(action);
    return {};
  };
  EXPECT_EQ(h.call("pc_act",
                   json{{"action", {{"type", "drag"}, {"points", {{1, 2}, {3, 4}}}, {"dy", -2}}}}),
            "null");
  EXPECT_EQ(seen.type, "drag");
  EXPECT_EQ(seen.dy, -2);
  EXPECT_FALSE(seen.x.has_value());
  ASSERT_TRUE(seen.points.has_value());
  EXPECT_EQ(*seen.points, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {3, 4}}));
}

TEST(PcAct, RepeatedKeyInTheRecordIsRefused) {
  Harness h;
  h.control_mode_on();
  // The parser keeps the first type and notes the repeat. read_action then refuses the record
  // because type is a known field.
  JsonArguments parsed = parse_call_arguments(R"({"action":{"type":"click","type":"key"}})");
  ASSERT_FALSE(parsed.malformed);
  EXPECT_EQ(h.call("pc_act", Arguments(std::move(parsed))),
            "error: invalid args `action` for command `pc_act`: duplicate field `type`");
}

}  // namespace
}  // namespace kavren

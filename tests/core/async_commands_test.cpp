/*
 * Tests the screen, paint, launch, find, list, act, wait, begin and end commands through the
 * command harness, with Work functions the tests may replace. The guarded commands answer error:
 * stopped when control mode is off or STOP is set. That check comes after the arguments are read
 * but before any caption, pause or work. When a pc-overlay window exists, launch, find, list and
 * act show a caption in it before working. STOP and ACTIVE are global flags that the harness and
 * these tests read and set.
 */
#include "main/async_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "command_harness.h"

namespace kavren {
namespace {

using nlohmann::json;
using testing::Harness;

// One command with its arguments, the exact answer text the harness returns, and the caption
// expected in the overlay.
struct Course {
  const char* command;
  json arguments;
  const char* answer;
  const char* caption;  // script in the overlay, or "" for none
};

TEST(AsyncCommands, CourseWithControlModeOnAndOverlay) {
  // Captions put -1,-1 for position and a single-quoted kind ahead of the JSON-escaped argument.
  // The screenshot, paint and wait commands show none. The answers shown are what the harness's
  // default Work gives back.
  const Course cases[] = {
      {"pc_shot_full", json::object(), R"({"full":true})", ""},
      {"pc_screenshot", json::object(), R"({"preview":true})", ""},
      {"pc_paint_image", json{{"png", "iVBOR"}}, R"({"png":"iVBOR"})", ""},
      {"pc_launch", json{{"name", "notepad"}}, "null",
       R"(window.aiAct && aiAct(-1,-1,'launch',"notepad"))"},
      {"pc_find", json{{"query", " a\"b\\c\nd "}}, R"([" a\"b\\c\nd "])",
       R"(window.aiAct && aiAct(-1,-1,'find'," a\"b\\c\nd "))"},
      {"pc_list", json{{"path", "C:\\Users"}}, R"({"path":"C:\\Users"})",
       R"(window.aiAct && aiAct(-1,-1,'list',"C:\\Users"))"},
      {"pc_wait", json{{"ms", 0}}, "null", ""},
  };
  for (const auto& c : cases) {
    Harness h;
    h.control_mode_on();
    h.host.add_window("pc-overlay");
    EXPECT_EQ(h.call(c.command, c.arguments), c.answer) << c.command;
    const auto scripts = h.host.scripts_in("pc-overlay");
    if (*c.caption == '\0') {
      EXPECT_TRUE(scripts.empty()) << c.command;
    } else {
      EXPECT_EQ(scripts, std::vector<std::string>{c.caption}) << c.command;
    }
  }
}

TEST(AsyncCommands, GuardedOnesRefuseWithoutCaptionOrWork) {
  // One pass leaves control mode off, and the other turns it on and then sets STOP as a user stop
  // would. Both must refuse alike.
  for (bool stopped_by_user : {false, true}) {
    Harness h;
    if (stopped_by_user) {
      h.control_mode_on();
      STOP.store(true);
    }
    h.host.add_window("pc-overlay");
    std::atomic<int> work_runs{0};
    Work& work = h.commands.work;
    // The comma counts the run and still returns a value of the function's type.
    work.capture_preview = [&]() -> Result<json> { return ++work_runs, json(nullptr); };
    work.find_items = [&](std::string) -> Result<json> { return ++work_runs, json(nullptr); };
    work.list_place = [&](std::string) -> Result<json> { return ++work_runs, json(nullptr); };
    work.launch_program = [&](std::string) -> Result<void> { return ++work_runs, Result<void>(); };
    work.paint_image = [&](std::string) -> Result<json> { return ++work_runs, json(nullptr); };
    work.perform_action = [&](Action) -> Result<void> { return ++work_runs, Result<void>(); };
    EXPECT_EQ(h.call("pc_screenshot"), "error: stopped");
    EXPECT_EQ(h.call("pc_find", json{{"query", "q"}}), "error: stopped");
    EXPECT_EQ(h.call("pc_list", json{{"path", "/"}}), "error: stopped");
    EXPECT_EQ(h.call("pc_launch", json{{"name", "n"}}), "error: stopped");
    EXPECT_EQ(h.call("pc_paint_image", json{{"png", "p"}}), "error: stopped");
    EXPECT_EQ(h.call("pc_act", json{{"action", {{"type", "click"}, {"x", 1}}}}), "error: stopped");
    EXPECT_EQ(work_runs.load(), 0);
    EXPECT_TRUE(h.host.scripts().empty());
    EXPECT_TRUE(h.recorded_pauses().empty());
    // The unguarded ones work all the same.
    EXPECT_EQ(h.call("pc_shot_full"), R"({"full":true})");
    // pc_wait pauses even while stopped, so its 7 ms is the only pause recorded.
    EXPECT_EQ(h.call("pc_wait", json{{"ms", 7}}), "null");
    EXPECT_EQ(h.recorded_pauses(), std::vector<std::uint64_t>{7});
  }
}

TEST(AsyncCommands, ArgumentErrorsComeBeforeTheGuard) {
  Harness h;
  // Control mode is off and STOP is set, yet every call reports its argument error rather than
  // stopped.
  STOP.store(true);
  const std::pair<const char*, json> cases[][1] = {};
  (void)cases;
  EXPECT_EQ(h.call("pc_find", json::object()),
            "error: invalid args `query` for command `pc_find`: command pc_find missing required "
            "key query");
  EXPECT_EQ(h.call("pc_find", json{{"query", nullptr}}),
            "error: invalid args `query` for command `pc_find`: invalid type: null, expected a "
            "string");
  EXPECT_EQ(h.call("pc_list", json{{"path", 1}}),
            "error: invalid args `path` for command `pc_list`: invalid type: integer `1`, expected "
            "a string");
  EXPECT_EQ(h.call("pc_launch", json{{"name", json::array()}}),
            "error: invalid args `name` for command `pc_launch`: invalid type: sequence, expected "
            "a string");
  EXPECT_EQ(h.call("pc_paint_image", json{{"png", json::object()}}),
            "error: invalid args `png` for command `pc_paint_image`: invalid type: map, expected a "
            "string");
  EXPECT_EQ(h.call("pc_act", json{{"action", "click"}}),
            "error: invalid args `action` for command `pc_act`: invalid type: string \"click\", "
            "expected struct Action");
}

// Without an overlay the work still runs, but no caption script is run and no caption pause is
// taken.
TEST(AsyncCommands, NoOverlayMeansNoCaptionButTheWorkRuns) {
  Harness h;
  h.control_mode_on();
  h.host.add_window("pc-panel");
  EXPECT_EQ(h.call("pc_find", json{{"query", "x"}}), R"(["x"])");
  EXPECT_EQ(h.call("pc_launch", json{{"name", "x"}}), "null");
  EXPECT_EQ(h.call("pc_act", json{{"action", {{"type", "click"}, {"x", 5}}}}), "null");
  EXPECT_TRUE(h.host.scripts().empty());
  EXPECT_TRUE(h.recorded_pauses().empty());
}

// Work errors come back after error: exactly as given, with no command or argument prefix.
TEST(AsyncCommands, WorkErrorsPassThroughUnchanged) {
  Harness h;
  h.control_mode_on();
  Work& work = h.commands.work;
  work.capture_preview = []() -> Result<json> { return Error{"Monitor topilmadi"}; };
  work.capture_full = []() -> Result<json> { return Error{"Access is denied. (os error 5)"}; };
  work.find_items = [](std::string) -> Result<json> { return Error{"e1"}; };
  work.list_place = [](std::string) -> Result<json> { return Error{"Fayl yoki papka topilmadi"}; };
  work.launch_program = [](std::string) -> Result<void> { return Error{"e2"}; };
  work.paint_image = [](std::string) -> Result<json> { return Error{"e3"}; };
  work.perform_action = [](Action) -> Result<void> { return Error{"Noma'lum tugma: hyper"}; };
  EXPECT_EQ(h.call("pc_screenshot"), "error: Monitor topilmadi");
  EXPECT_EQ(h.call("pc_shot_full"), "error: Access is denied. (os error 5)");
  EXPECT_EQ(h.call("pc_find", json{{"query", ""}}), "error: e1");
  EXPECT_EQ(h.call("pc_list", json{{"path", ""}}), "error: Fayl yoki papka topilmadi");
  EXPECT_EQ(h.call("pc_launch", json{{"name", ""}}), "error: e2");
  EXPECT_EQ(h.call("pc_paint_image", json{{"png", ""}}), "error: e3");
  EXPECT_EQ(h.call("pc_act", json{{"action", {{"type", "key"}, {"keys", "hyper"}}}}),
            "error: Noma'lum tugma: hyper");
}

// STOP is checked only before the work starts, so a stop raised during find still returns the
// result.
TEST(AsyncCommands, StopDuringWorkDoesNotStopIt) {
  Harness h;
  h.control_mode_on();
  h.commands.work.find_items = [](std::string) -> Result<json> {
    STOP.store(true);
    return json::array({"found"});
  };
  EXPECT_EQ(h.call("pc_find", json{{"query", "q"}}), R"(["found"])");
}

TEST(PcWait, PausesTheSmallerOfMsAnd5000) {
  Harness h;
  STOP.store(true);  // never looked at
  // The pause is the smaller of ms and 5000, so even u64 max waits 5000. STOP is set above and
  // changes nothing.
  for (const auto& [ms, pause] : std::vector<std::pair<json, std::uint64_t>>{
           {0, 0},
           {1, 1},
           {4999, 4999},
           {5000, 5000},
           {5001, 5000},
           {json(std::numeric_limits<std::uint64_t>::max()), 5000}}) {
    EXPECT_EQ(h.call("pc_wait", json{{"ms", ms}}), "null") << ms;
    EXPECT_EQ(h.recorded_pauses().back(), pause) << ms;
  }
  const std::size_t pauses = h.recorded_pauses().size();
  EXPECT_EQ(h.call("pc_wait", json{{"ms", -1}}),
            "error: invalid args `ms` for command `pc_wait`: invalid value: integer `-1`, "
            "expected u64");
  EXPECT_EQ(h.call("pc_wait", json{{"ms", 1.5}}),
            "error: invalid args `ms` for command `pc_wait`: invalid type: floating point `1.5`, "
            "expected u64");
  EXPECT_EQ(h.call("pc_wait", json{{"ms", "100"}}),
            "error: invalid args `ms` for command `pc_wait`: invalid type: string \"100\", "
            "expected u64");
  // Refused values record no pause at all.
  EXPECT_EQ(h.recorded_pauses().size(), pauses);
}

// pc_begin clears STOP and sets ACTIVE before calling begin, then takes a 450 ms settle pause.
// pc_end clears ACTIVE before calling end and leaves STOP as it was.
TEST(PcBeginEnd, FlagsFirstThenWindowsThenTheSettlePause) {
  Harness h;
  STOP.store(true);
  std::vector<std::string> order;
  h.commands.work.begin = [&](Host&) -> Result<void> {
    order.push_back(std::string("begin STOP=") + (STOP.load() ? "1" : "0") +
                    " ACTIVE=" + (ACTIVE.load() ? "1" : "0"));
    return {};
  };
  h.commands.work.end = [&](Host&) {
    order.push_back(std::string("end ACTIVE=") + (ACTIVE.load() ? "1" : "0"));
  };
  EXPECT_EQ(h.call("pc_begin"), "null");
  EXPECT_EQ(h.recorded_pauses(), std::vector<std::uint64_t>{450});
  STOP.store(true);
  EXPECT_EQ(h.call("pc_end"), "null");
  EXPECT_TRUE(STOP.load()) << "pc_end leaves STOP alone";
  EXPECT_EQ(order, (std::vector<std::string>{"begin STOP=0 ACTIVE=1", "end ACTIVE=0"}));

  // A failed preparation fails the call but leaves control mode on, unpaused.
  h.commands.work.begin = [](Host&) -> Result<void> { return Error{"Monitor topilmadi"}; };
  EXPECT_EQ(h.call("pc_begin"), "error: Monitor topilmadi");
  EXPECT_FALSE(STOP.load());
  EXPECT_TRUE(ACTIVE.load());
  // No settle pause follows a failed begin; the only pause is the one from the first pc_begin.
  EXPECT_EQ(h.recorded_pauses().size(), 1u);
  // pc_stopped reports STOP, which pc_begin cleared before the failed preparation ran.
  EXPECT_EQ(h.call("pc_stopped"), "false");
}

}  // namespace
}  // namespace kavren

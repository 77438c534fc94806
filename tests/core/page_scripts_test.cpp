/*
 * Drives PageScripts through a short step language and checks which scripts each step runs in the
 * page. play turns each step string into calls on one PageScripts and records, per step, the
 * scripts that ran at that moment. The table test covers scripts posted before the first load,
 * kept state replayed after a lost page, and losses during loading. The last test checks that lose
 * returns the reload rule's back-off waits, and that a page which lived long enough starts a fresh
 * count.
 */
#include "main/page_scripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kavren {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Joins with single spaces and no leading space, so {"a", "s", "b"} gives "a s b" and an empty
// list gives "", which is what steps that run nothing record.
std::string joined(const std::vector<std::string>& scripts) {
  std::string out;
  for (const auto& script : scripts) out += (out.empty() ? "" : " ") + script;
  return out;
}

// Steps: "run X", "state X", "load", "lose". Each step answers the scripts it
// runs in the page at that moment, in order.
std::vector<std::string> play(const std::vector<std::string>& steps) {
  PageScripts page;
  std::vector<std::string> ran;
  for (const auto& step : steps) {
    // rfind at position 0 is a prefix test; the text after the prefix is both the script and what
    // gets recorded.
    if (step.rfind("run ", 0) == 0) {
      // run gives no value when the script waits for a later load; value_or records that as an
      // empty entry.
      ran.push_back(page.run(step.substr(4)).value_or(""));
    } else if (step.rfind("state ", 0) == 0) {
      // keep_state comes first, so the same text is both the kept state and a script run now or
      // queued.
      page.keep_state(step.substr(6));
      ran.push_back(page.run(step.substr(6)).value_or(""));
    } else if (step == "load") {
      ran.push_back(joined(page.finish_load()));
    } else if (step == "lose") {
      // Both calls use the same time point, because only the order of scripts is checked here, not
      // the wait that lose returns.
      page.lose(Clock::time_point{});
      page.reload(Clock::time_point{});
      ran.push_back("");
    } else {
      ADD_FAILURE() << "no such step: " << step;
    }
  }
  return ran;
}

TEST(PageScripts, ScriptsWaitForTheLoadAndALostPageGetsItsStateFirst) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
    std::vector<std::string> ran;
  } cases[] = {
      {"scripts before the first load run at its end in posting order, later ones at once",
       {"run a", "state s", "run b", "load", "run c", "load", "run d"},
       {"", "", "", "a s b", "c", "", "d"}},
      {"a page lost after it loaded gets the latest state, then what was posted meanwhile",
       {"state s1", "state s2", "run a", "load", "lose", "run b", "state s3", "run c", "load",
        "run d", "lose", "load"},
       {"", "", "", "s1 s2 a", "", "", "", "", "s2 b s3 c", "d", "", "s3"}},
      {"a page lost while still loading keeps what waited and runs each script once",
       {"state s", "run a", "lose", "run b", "load"},
       {"", "", "", "", "s a b"}},
      {"a page lost again before its new load ended keeps the state once",
       {"state s", "load", "lose", "run a", "lose", "run b", "load"},
       {"", "s", "", "", "", "", "s a b"}},
      {"a page without a state comes back with only what was posted meanwhile",
       {"run a", "load", "lose", "run b", "load"},
       {"", "a", "", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(play(c.steps), c.ran) << c.what;
}

TEST(PageScripts, LossesInARowAreHeldBackByTheRule) {
  PageScripts page;
  Clock::time_point now{};
  std::vector<std::chrono::milliseconds> waits;
  // Each loss comes 5ms after the reload before it, so every death is quick; the waits follow the
  // reload rule: three free, then 1000ms and 2000ms.
  for (int i = 0; i < 5; ++i) {
    waits.push_back(page.lose(now));
    now += waits.back();
    page.reload(now);
    now += 5ms;
  }
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 0ms, 0ms, 1000ms, 2000ms}));
  // A page that lived long enough starts a new count.
  page.finish_load();
  // After finish_load the page lives QUICK_DEATH plus the 5ms since its reload, which is not
  // quick, so this loss waits 0ms and the page counts as not loaded.
  now += QUICK_DEATH;
  EXPECT_EQ(page.lose(now), 0ms);
  EXPECT_FALSE(page.loaded());
}

}  // namespace
}  // namespace kavren

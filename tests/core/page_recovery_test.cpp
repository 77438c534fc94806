#include "main/page_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace kavren {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ReloadDelay, FreeReloadsThenDoublingUpToTheBound) {
  struct Case {
    int deaths;
    std::chrono::milliseconds delay;
  } cases[] = {
      {std::numeric_limits<int>::min(), 0ms},
      {0, 0ms},
      {1, 0ms},
      {2, 0ms},
      {3, 0ms},
      {4, 1000ms},
      {5, 2000ms},
      {6, 4000ms},
      {7, 8000ms},
      {8, 16000ms},
      {9, 30000ms},
      {10, 30000ms},
      {std::numeric_limits<int>::max(), 30000ms},
  };
  for (const auto& c : cases) EXPECT_EQ(reload_delay(c.deaths), c.delay) << c.deaths;
}

// A page's life as the host sees it: each death answered with a wait, the
// reload started when the wait is over, and the next death `lives` after it.
struct Life {
  std::string what;
  std::vector<std::chrono::milliseconds> lives;
  std::vector<std::chrono::milliseconds> waits;
};

TEST(NoteDeath, CountsOnlyQuickDeathsInARow) {
  const Life lives[] = {
      {"a page that kills its process at once, again and again",
       {50ms, 50ms, 50ms, 50ms, 50ms, 50ms, 50ms, 50ms, 50ms, 50ms},
       {0ms, 0ms, 0ms, 1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms, 30000ms}},
      {"a page that lives longer than a quick death each time is never held back",
       {60000ms, QUICK_DEATH, QUICK_DEATH, QUICK_DEATH, QUICK_DEATH, QUICK_DEATH},
       {0ms, 0ms, 0ms, 0ms, 0ms, 0ms}},
      {"one long life in a crash loop starts the count again",
       {0ms, 0ms, 0ms, 0ms, 0ms, QUICK_DEATH + 1ms, 9999ms, 0ms, 0ms, 0ms},
       {0ms, 0ms, 0ms, 1000ms, 2000ms, 0ms, 0ms, 0ms, 1000ms, 2000ms}},
      // Measured from the reload, not the death: the long waits of the
      // back-off never pass for a long life.
      {"waits longer than a quick death keep the count",
       {1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms, 1ms},
       {0ms, 0ms, 0ms, 1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms}},
  };
  for (const auto& life : lives) {
    ReloadStreak streak;
    Clock::time_point now{};
    std::vector<std::chrono::milliseconds> waits;
    for (const auto lived : life.lives) {
      now += lived;
      const auto wait = note_death(streak, now);
      waits.push_back(wait);
      now += wait;
      note_reload(streak, now);
    }
    EXPECT_EQ(waits, life.waits) << life.what;
  }
}

TEST(NoteDeath, TheFirstDeathOfAPageIsNeverQuick) {
  ReloadStreak streak;
  EXPECT_EQ(note_death(streak, Clock::time_point{}), 0ms);
  EXPECT_EQ(streak.deaths, 1);
  // Deaths without a reload between them (a reload that never started)
  // are not a crash loop either.
  EXPECT_EQ(note_death(streak, Clock::time_point{} + 1ms), 0ms);
  EXPECT_EQ(streak.deaths, 1);
}

}  // namespace
}  // namespace kavren

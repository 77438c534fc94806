/*
 * Computes the reload wait for a page whose web process keeps ending, counting quick deaths in its
 * ReloadStreak.
 */
#include "main/page_recovery.h"

#include <limits>

namespace kavren {

std::chrono::milliseconds reload_delay(int deaths) {
  if (deaths <= FREE_RELOADS) return std::chrono::milliseconds{0};
  std::chrono::milliseconds delay = FIRST_BACKOFF;
  // Doubling stops at the bound, so that no count can overflow it.
  for (int i = FREE_RELOADS + 1; i < deaths && delay < MAX_BACKOFF; ++i) delay *= 2;
  return delay < MAX_BACKOFF ? delay : MAX_BACKOFF;
}

std::chrono::milliseconds note_death(ReloadStreak& streak,
                                     std::chrono::steady_clock::time_point now) {
  // A death before any reload has started is never quick, so it starts the count at 1.
  const bool quick = streak.reloaded_at && now - *streak.reloaded_at < QUICK_DEATH;
  if (!quick) {
    streak.deaths = 1;
  } else if (streak.deaths < std::numeric_limits<int>::max()) {
    ++streak.deaths;
  }
  return reload_delay(streak.deaths);
}

void note_reload(ReloadStreak& streak, std::chrono::steady_clock::time_point now) {
  streak.reloaded_at = now;
}

}  // namespace kavren

// When a web view's web process ends (a crash, the out-of-memory killer), its
// page is loaded anew. A page that takes its process down again at once would
// make that a busy loop, so quick deaths in a row are counted and, after a
// few, each reload waits twice as long as the one before, up to a bound.
#pragma once

#include <chrono>
#include <optional>

namespace kavren {

// Deaths in a row that are answered with a reload at once.
inline constexpr int FREE_RELOADS = 3;
// A page that dies sooner than this after its reload started counts as
// dying again; one that lived longer starts a new count.
inline constexpr std::chrono::milliseconds QUICK_DEATH{10000};
// The wait after the first death beyond the free ones, doubled with each
// further one, and its bound.
inline constexpr std::chrono::milliseconds FIRST_BACKOFF{1000};
inline constexpr std::chrono::milliseconds MAX_BACKOFF{30000};

// One page's recent deaths. Used on one thread at a time.
struct ReloadStreak {
  // Quick deaths in a row, the latest included; 0 before the first death.
  int deaths = 0;
  // When the latest reload started; none before the first.
  std::optional<std::chrono::steady_clock::time_point> reloaded_at;
};

// The wait before the reload that answers the `deaths`-th quick death in a
// row: none for the first FREE_RELOADS, then FIRST_BACKOFF doubling up to
// MAX_BACKOFF. A count below 1 waits nothing.
std::chrono::milliseconds reload_delay(int deaths);

// Counts a death at `now` and answers how long to wait before reloading.
std::chrono::milliseconds note_death(ReloadStreak& streak,
                                     std::chrono::steady_clock::time_point now);

// Records that the reload started at `now`.
void note_reload(ReloadStreak& streak, std::chrono::steady_clock::time_point now);

}  // namespace kavren

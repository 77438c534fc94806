// An 800-point drag on the real X server through perform_action, pauses and
// all: the steps are paced at 7 ms on deadlines, so the drag takes about
// 90 + 40 + 799 × 7 + 40 ms whatever each move costs. Needs DISPLAY; skips
// without one.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "pc/input.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/x11_input.h"

namespace {

void BM_Drag800Points(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  kavren::Action action;
  action.type = "drag";
  action.points.emplace();
  for (int i = 0; i < 800; ++i) action.points->emplace_back(200 + i, 300 + (i % 200));
  const kavren::x11::X11Input input;
  const kavren::posix::PosixClock clock;
  for (auto _ : state) {
    const kavren::Result<void> dragged = kavren::perform_action(action, input, clock);
    if (!dragged) {
      state.SkipWithError(dragged.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_Drag800Points)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

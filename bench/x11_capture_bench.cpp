// Capture of the primary monitor on the real X server, RGBA conversion
// included, and the conversion alone. Needs DISPLAY; skips without one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/x11_pixels.h"
#include "platform/linux/x11_screen.h"

namespace {

using kavren::MonitorId;

bool have_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

void BM_CapturePrimary(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  kavren::x11::X11Screen screen;
  auto id = kavren::primary_monitor(screen);
  if (!id) {
    state.SkipWithError(id.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto frame = screen.capture(*id);
    if (!frame) {
      state.SkipWithError(frame.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(frame->pixels.data());
    state.counters["width"] = frame->width;
    state.counters["height"] = frame->height;
  }
}
BENCHMARK(BM_CapturePrimary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BgrxToRgba1080p(benchmark::State& state) {
  constexpr std::uint32_t width = 1920, height = 1080;
  std::vector<std::uint8_t> source(std::size_t{width} * height * 4, 0x5A);
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    kavren::x11::bgrx_to_rgba(source.data(), std::size_t{width} * 4, width, height, target.data());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_BgrxToRgba1080p)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// Wall time, a steady count and sleeps on Windows.
#pragma once

#include "pc/clock.h"

namespace kavren::win32 {

struct Win32Clock final : Clock {
  // GetSystemTimePreciseAsFileTime. Any thread.
  std::int64_t now_file_time() const override;
  // QueryPerformanceCounter. Any thread.
  std::uint64_t steady_ms() const override;
  // Any thread.
  void sleep_ms(std::uint64_t ms) const override;
  // Sleeps the rest of the way; Sleep may overshoot by a timer tick, which
  // the next deadline then takes back. Any thread.
  void sleep_until_ms(std::uint64_t deadline_ms) const override;
};

}  // namespace kavren::win32

// Wall time and sleeps on Windows.
#pragma once

#include "pc/clock.h"

namespace kavren::win32 {

struct Win32Clock final : Clock {
  // GetSystemTimePreciseAsFileTime. Any thread.
  std::int64_t now_file_time() const override;
  // Any thread.
  void sleep_ms(std::uint64_t ms) const override;
};

}  // namespace kavren::win32

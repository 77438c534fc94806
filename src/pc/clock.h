// The clock facility: wall time, a steady count of milliseconds and sleeps.
#pragma once

#include <cstdint>

namespace kavren {

struct Clock {
  virtual ~Clock() = default;
  // 100-nanosecond intervals since 1601-01-01 00:00 UTC (the Windows file-time
  // scale, whatever the platform). Any thread.
  virtual std::int64_t now_file_time() const = 0;
  // Milliseconds of a clock that never goes back and ignores changes of the
  // wall time; its zero is arbitrary. Any thread.
  virtual std::uint64_t steady_ms() const = 0;
  // Blocks the calling thread for the given milliseconds. Any thread.
  virtual void sleep_ms(std::uint64_t ms) const = 0;
  // Blocks the calling thread until steady_ms() reaches `deadline_ms`; returns
  // at once when it already has. Paces that must not drift by the time the
  // work between pauses takes sleep to deadlines. Any thread.
  virtual void sleep_until_ms(std::uint64_t deadline_ms) const = 0;
};

}  // namespace kavren

// The clock facility: wall time and plain sleeps.
#pragma once

#include <cstdint>

namespace kavren {

struct Clock {
  virtual ~Clock() = default;
  // 100-nanosecond intervals since 1601-01-01 00:00 UTC (the Windows file-time
  // scale, whatever the platform). Any thread.
  virtual std::int64_t now_file_time() const = 0;
  // Blocks the calling thread for the given milliseconds. Any thread.
  virtual void sleep_ms(std::uint64_t ms) const = 0;
};

}  // namespace kavren

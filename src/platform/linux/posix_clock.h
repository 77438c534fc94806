// The clock facility on the system clock.
#pragma once

#include "pc/clock.h"

namespace kavren::posix {

class PosixClock final : public Clock {
 public:
  // The system's real time in the file-time scale. Any thread.
  std::int64_t now_file_time() const override;
  // std::chrono::steady_clock. Any thread.
  std::uint64_t steady_ms() const override;
  void sleep_ms(std::uint64_t ms) const override;
  void sleep_until_ms(std::uint64_t deadline_ms) const override;
};

}  // namespace kavren::posix

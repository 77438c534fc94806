#include "platform/linux/posix_clock.h"

#include <chrono>
#include <thread>

namespace kavren::posix {
namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t UNIX_EPOCH_FILE_TIME = 116444736000000000;

}  // namespace

std::int64_t PosixClock::now_file_time() const {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto since_unix_epoch =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return UNIX_EPOCH_FILE_TIME + since_unix_epoch.count();
}

std::uint64_t PosixClock::steady_ms() const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void PosixClock::sleep_ms(std::uint64_t ms) const {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PosixClock::sleep_until_ms(std::uint64_t deadline_ms) const {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::milliseconds(static_cast<std::int64_t>(deadline_ms))));
}

}  // namespace kavren::posix

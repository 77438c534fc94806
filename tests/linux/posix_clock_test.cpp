#include "platform/linux/posix_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kavren {
namespace {

TEST(PosixClock, FileTimeIsTheSystemTimeSince1601) {
  // Read around the call from the same clock: time() reads a coarser one
  // that can still show the previous second just after a second begins.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto ticks_now = [] {
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  posix::PosixClock clock;
  const std::int64_t before = ticks_now();
  const std::int64_t file_time = clock.now_file_time();
  const std::int64_t after = ticks_now();
  const std::int64_t since_1970 = file_time - 11644473600LL * 10000000;
  EXPECT_GE(since_1970, before);
  EXPECT_LE(since_1970, after);
}

TEST(PosixClock, SleepBlocksAtLeastTheTime) {
  posix::PosixClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleep_ms(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// Deadlines on the steady count: a sleep ends at its deadline, not a fixed
// time after the call, and one already passed returns at once.
TEST(PosixClock, SleepUntilEndsAtTheDeadline) {
  posix::PosixClock clock;
  const std::uint64_t start = clock.steady_ms();
  clock.sleep_until_ms(start + 30);
  const std::uint64_t woke = clock.steady_ms();
  EXPECT_GE(woke, start + 30);
  const auto before = std::chrono::steady_clock::now();
  clock.sleep_until_ms(start);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(5));
  EXPECT_GE(clock.steady_ms(), woke);
}

}  // namespace
}  // namespace kavren

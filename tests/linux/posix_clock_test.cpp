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

}  // namespace
}  // namespace kavren

#include "platform/linux/posix_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace kavren {
namespace {

TEST(PosixClock, FileTimeIsTheSystemTimeSince1601) {
  posix::PosixClock clock;
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t file_time = clock.now_file_time();
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t seconds = file_time / 10000000 - 11644473600;
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST(PosixClock, SleepBlocksAtLeastTheTime) {
  posix::PosixClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleep_ms(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace kavren

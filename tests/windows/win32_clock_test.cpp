/*
 * Checks Win32Clock against the system clock: now_file_time must fall between two readings taken
 * with GetSystemTimeAsFileTime, and sleep_ms and sleep_until_ms must wait at least as long as
 * asked.
 */
#include "platform/windows/win32_clock.h"

#include <gtest/gtest.h>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

// Joins the two 32-bit FILETIME halves into one count, high word shifted up 32 bits, as the
// reference reading for the clock under test.
std::int64_t coarse_now() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                   ft.dwLowDateTime);
}

TEST(Win32Clock, FileTimeAgreesWithTheSystemClock) {
  Win32Clock clock;
  const std::int64_t before = coarse_now();
  const std::int64_t now = clock.now_file_time();
  const std::int64_t after = coarse_now();
  // Both clocks tick in 100 ns since 1601; allow the coarse clock's 16 ms step.
  EXPECT_GE(now, before - 200'000);
  EXPECT_LE(now, after + 200'000);
  EXPECT_GT(now, 132'539'328'000'000'000);  // after 2021-01-01
}

TEST(Win32Clock, SleepWaitsAtLeastTheGivenTime) {
  Win32Clock clock;
  const std::int64_t start = clock.now_file_time();
  clock.sleep_ms(30);
  // The time is in 100 ns ticks, so 29 * 10'000 is 29 ms; one millisecond of slack under the 30 ms
  // asked for allows for rounding between the two clocks.
  EXPECT_GE(clock.now_file_time() - start, 29 * 10'000);
}

TEST(Win32Clock, SleepUntilEndsAtTheDeadline) {
  win32::Win32Clock clock;
  const std::uint64_t start = clock.steady_ms();
  clock.sleep_until_ms(start + 30);
  EXPECT_GE(clock.steady_ms(), start + 30);
  const std::uint64_t before = clock.steady_ms();
  // A deadline already in the past must return at once, so less than 5 ms may pass.
  clock.sleep_until_ms(start);
  EXPECT_LT(clock.steady_ms() - before, 5u);
}

}  // namespace
}  // namespace kavren::win32

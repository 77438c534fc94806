/*
 * Reads Windows wall time as a raw FILETIME count, converts the performance counter into steady
 * milliseconds, and sleeps in spans that Sleep can take. sleep_until_ms loops over steady_ms and
 * sleep_ms until the deadline has passed.
 */
#include "platform/windows/win32_clock.h"

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {

std::int64_t Win32Clock::now_file_time() const {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                   ft.dwLowDateTime);
}

// Example: with a frequency of 10,000,000 and a count of 25,000,000, the result is 2 × 1000 +
// 5,000,000 × 1000 / 10,000,000 = 2500 ms.
std::uint64_t Win32Clock::steady_ms() const {
  LARGE_INTEGER frequency{}, count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  const auto ticks = static_cast<std::uint64_t>(count.QuadPart);
  const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
  // Whole seconds and the rest apart, so the product cannot overflow.
  return ticks / per_second * 1000 + ticks % per_second * 1000 / per_second;
}

void Win32Clock::sleep_until_ms(std::uint64_t deadline_ms) const {
  for (std::uint64_t now = steady_ms(); now < deadline_ms; now = steady_ms()) {
    sleep_ms(deadline_ms - now);
  }
}

void Win32Clock::sleep_ms(std::uint64_t ms) const {
  // Sleep takes 32 bits, and 0xFFFFFFFF would mean "for ever".
  constexpr std::uint64_t longest = 0xFFFFFFFEu;
  // Example: 4,294,967,296 ms becomes one Sleep of 4,294,967,294 and then Sleep(2).
  while (ms > longest) {
    Sleep(static_cast<DWORD>(longest));
    ms -= longest;
  }
  Sleep(static_cast<DWORD>(ms));
}

}  // namespace kavren::win32

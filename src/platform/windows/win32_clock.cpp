#include "platform/windows/win32_clock.h"

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {

std::int64_t Win32Clock::now_file_time() const {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                   ft.dwLowDateTime);
}

void Win32Clock::sleep_ms(std::uint64_t ms) const {
  // Sleep takes 32 bits, and 0xFFFFFFFF would mean "for ever".
  constexpr std::uint64_t longest = 0xFFFFFFFEu;
  while (ms > longest) {
    Sleep(static_cast<DWORD>(longest));
    ms -= longest;
  }
  Sleep(static_cast<DWORD>(ms));
}

}  // namespace kavren::win32

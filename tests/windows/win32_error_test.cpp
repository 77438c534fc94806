#include "platform/windows/win32_error.h"

#include <gtest/gtest.h>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Win32Error, OsErrorIsTheSystemMessageThenTheCode) {
  for (std::uint32_t code : {2u, 5u, 87u}) {
    const std::string message = system_message(code);
    ASSERT_FALSE(message.empty()) << code;
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), '\r');
    EXPECT_NE(message.back(), ' ');
    EXPECT_EQ(os_error(code), message + " (os error " + std::to_string(code) + ")");
  }
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(last_os_error(), os_error(5));
}

TEST(Win32Error, HresultTextEndsInTheUpperCaseHexCode) {
  const std::string denied = hresult_text(hresult_from_win32(5));
  EXPECT_TRUE(ends_with(denied, "(0x80070005)")) << denied;
  const std::string ok = hresult_text(0);
  EXPECT_TRUE(ends_with(ok, "(0x00000000)")) << ok;
  // A code the system has no message for is the hexadecimal form alone.
  EXPECT_EQ(hresult_text(0xA00DBEEF), "0xA00DBEEF");
  // With a message there is exactly one blank before the parenthesis.
  if (denied.size() > 12) {
    EXPECT_TRUE(ends_with(denied, " (0x80070005)")) << denied;
  }
}

}  // namespace
}  // namespace kavren::win32

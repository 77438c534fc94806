#include "platform/windows/win32_text.h"

#include <gtest/gtest.h>

namespace kavren::win32 {
namespace {

TEST(Win32Text, ValidTextRoundTrips) {
  const std::string samples[] = {"",
                                 "abc",
                                 "Rasm noto'g'ri",
                                 "O\xCA\xBBzbek \xE2\x80\x94 \xD0\xBA",
                                 "\xF0\x9F\x98\x80 smile",
                                 std::string("a\0b", 3)};
  for (const auto& s : samples) {
    const auto wide = to_utf16(s);
    ASSERT_TRUE(wide.has_value()) << s;
    EXPECT_EQ(to_utf8(*wide), s);
    EXPECT_EQ(to_utf8_lossy(*wide), s);
  }
  EXPECT_EQ(*to_utf16("\xF0\x9F\x98\x80"), std::wstring(L"\xD83D\xDE00"));
  EXPECT_EQ(*to_utf16("\xE2\x80\x94"), std::wstring(L"\x2014"));
}

TEST(Win32Text, InvalidUtf8IsRefused) {
  const char* bad[] = {
      "\x80",              // lone continuation byte
      "\xC3",              // truncated two-byte sequence
      "\xE2\x80",          // truncated three-byte sequence
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // encoded surrogate U+D800
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte never valid
      "ok\xFF",            // invalid byte after valid text
      "\xE2\x28\xA1",      // continuation byte missing in the middle
  };
  for (const char* s : bad) EXPECT_FALSE(to_utf16(s).has_value()) << testing::PrintToString(s);
}

TEST(Win32Text, UnpairedSurrogatesAreRefusedOrReplaced) {
  const struct {
    std::wstring wide;
    std::string lossy;
  } cases[] = {
      {std::wstring(L"a\xD800"
                    L"b"),
       "a\xEF\xBF\xBD"
       "b"},
      {std::wstring(L"\xDC00"), "\xEF\xBF\xBD"},
      {std::wstring(L"x\xD83D"), "x\xEF\xBF\xBD"},                  // high surrogate at the end
      {std::wstring(L"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in the wrong order
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(to_utf8(c.wide).has_value());
    EXPECT_EQ(to_utf8_lossy(c.wide), c.lossy);
  }
}

}  // namespace
}  // namespace kavren::win32

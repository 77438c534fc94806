/*
 * Checks the helpers behind screen capture with fixed inputs and exact outputs. They cover
 * choosing the primary monitor from flag entries and formatting capture errors. They also cover
 * mapping Win32 codes to HRESULT form, parsing a UTF-16 build number, and converting BGRA to RGBA
 * under an alpha rule that depends on that build. The fake screen covers the path where
 * enumeration itself fails.
 */
#include "pc/screen.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_screen.h"

namespace kavren {
namespace {

TEST(PrimaryMonitor, FlagsExactlyOneElseTheFirst) {
  // Two entries carry flag 1 here; the first of them, id 20, is chosen.
  const std::vector<MonitorEntry> second_primary{{10, 0}, {20, 1}, {30, 1}};
  EXPECT_EQ(*primary_monitor(second_primary), 20u);
  // Flags with more bits than the primary one do not count.
  const std::vector<MonitorEntry> no_primary{{10, std::nullopt}, {20, 3}, {30, 0}};
  EXPECT_EQ(*primary_monitor(no_primary), 10u);
  // An unreadable flag on an earlier entry does not stop a later entry flagged 1 from being
  // chosen.
  const std::vector<MonitorEntry> unreadable{{10, std::nullopt}, {20, 1}};
  EXPECT_EQ(*primary_monitor(unreadable), 20u);
  // An empty list is an error, not a default id.
  Result<MonitorId> none = primary_monitor(std::span<const MonitorEntry>());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Monitor topilmadi");

  // An enumeration failure from the screen passes through unchanged as the error text.
  fake::FakeScreen screen;
  screen.enumeration_error = "Enumeration broke (0x80070005)";
  EXPECT_EQ(primary_monitor(screen).error(), "Enumeration broke (0x80070005)");
}

TEST(CaptureErrorText, MessageAndWindowsForms) {
  EXPECT_EQ(capture_error_text(CaptureError::message("Get RGBA data failed")),
            "Get RGBA data failed");
  // The Windows form trims trailing white space from the message and appends the code as eight
  // upper-case hex digits; with an empty message only the code remains.
  EXPECT_EQ(capture_error_text(CaptureError::windows(0x80070005, "Access is denied.\r\n")),
            "Access is denied. (0x80070005)");
  EXPECT_EQ(
      capture_error_text(CaptureError::windows(0, "The operation completed successfully. \t")),
      "The operation completed successfully. (0x00000000)");
  EXPECT_EQ(capture_error_text(CaptureError::windows(0x887A0001, "")), "0x887A0001");
  // Traced from the cases: 0 stays 0, a value with the top bit already set passes unchanged, and
  // others keep their low 16 bits under 0x8007, so 0x12345 gives 0x80072345.
  EXPECT_EQ(hresult_from_win32(5), 0x80070005u);
  EXPECT_EQ(hresult_from_win32(0), 0u);
  EXPECT_EQ(hresult_from_win32(0x80004005), 0x80004005u);
  EXPECT_EQ(hresult_from_win32(0x12345), 0x80072345u);
}

TEST(BuildNumber, ParseRules) {
  // Only ASCII digits with an optional leading plus are accepted, and parsing stops at the first
  // NUL. Values above 4294967295 are rejected, as are signs, spaces, full-width digits and lone
  // surrogates.
  EXPECT_EQ(parse_build_number(u"19045"), 19045u);
  EXPECT_EQ(parse_build_number(u"+7601"), 7601u);
  EXPECT_EQ(parse_build_number(std::u16string(u"22631\0junk", 10)), 22631u);
  EXPECT_EQ(parse_build_number(u"4294967295"), 4294967295u);
  for (std::u16string bad :
       {std::u16string(u"4294967296"), std::u16string(u"19045a"), std::u16string(u"-1"),
        std::u16string(u" 19045"), std::u16string(u"+"), std::u16string(u""),
        std::u16string(u"\uFF11"), std::u16string(u"19\xD800")}) {
    EXPECT_FALSE(parse_build_number(bad).has_value());
  }
}

TEST(BgraToRgba, SwapAndTheAlphaRule) {
  struct Case {
    std::optional<std::uint32_t> build;
    std::vector<std::uint8_t> expected;
  };
  // Red and blue swap in every pixel; alpha is kept for builds 19045 and 9200 but forced to 255
  // for 7601 and for an unknown build.
  for (const Case& c : std::vector<Case>{{19045, {30, 20, 10, 0, 3, 2, 1, 7}},
                                         {9200, {30, 20, 10, 0, 3, 2, 1, 7}},
                                         {7601, {30, 20, 10, 255, 3, 2, 1, 7}},
                                         {std::nullopt, {30, 20, 10, 255, 3, 2, 1, 7}}}) {
    std::vector<std::uint8_t> pixels{10, 20, 30, 0, 1, 2, 3, 7};
    bgra_to_rgba(pixels, alpha_stays(c.build));
    EXPECT_EQ(pixels, c.expected);
  }
}

}  // namespace
}  // namespace kavren

/*
 * Tests the UTF-8 encoder, decoder and validity check of core/utf8.h, the replacement of invalid
 * bytes, and the command-line joiner from pc/processes.h. Encoding is checked by appending after
 * "a" and decoding the result from offset 1.
 */
#include <gtest/gtest.h>

#include "core/utf8.h"
#include "pc/processes.h"

namespace kavren {
namespace {

// Each length of form at both of its ends, read back by the decoder.
TEST(Utf8, ScalarsAppendInTheirShortestForm) {
  struct Case {
    char32_t scalar;
    std::string bytes;
  };
  const Case cases[] = {
      {U'\0', std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The leading "a" shows that append_utf8 appends rather than overwrites. Decoding from offset
    // 1 must move pos to the end, consuming exactly the appended bytes.
    std::string out = "a";
    append_utf8(out, c.scalar);
    EXPECT_EQ(out, "a" + c.bytes) << static_cast<std::uint32_t>(c.scalar);
    std::size_t pos = 1;
    EXPECT_EQ(next_scalar(out, pos), c.scalar);
    EXPECT_EQ(pos, out.size());
  }
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    bool valid;
    std::string replaced;
  };
  // The rows show one replacement character per bad byte: three for the three-byte surrogate, and
  // two each for the overlong pair and the cut-short pair.
  const Case cases[] = {
      {"plain", true, "plain"},
      {"\xD0\xBF\xD1\x80", true, "\xD0\xBF\xD1\x80"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xE2\x82", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(replace_invalid_utf8(c.in), c.replaced) << c.in;
  }
}

TEST(CommandLine, QuotesEmptyAndSpacedWordsOnly) {
  EXPECT_EQ(join_command_line({"cmd", "/C", "start", "", "notepad.exe"}),
            "cmd /C start \"\" notepad.exe");
  EXPECT_EQ(join_command_line({"C:\\Windows\\explorer.exe", "shell:My Music"}),
            "C:\\Windows\\explorer.exe \"shell:My Music\"");
  EXPECT_EQ(join_command_line({"mspaint", "C:\\Users\\a b\\Pictures\\Kavren\\x.png"}),
            "mspaint \"C:\\Users\\a b\\Pictures\\Kavren\\x.png\"");
  EXPECT_EQ(join_command_line({"x", "tab\there"}), "x \"tab\there\"");
  // A quote inside a word, and a backslash before the closing quote, cannot
  // end the word early.
  EXPECT_EQ(join_command_line({"x", "say \"hi\""}), "x \"say \\\"hi\\\"\"");
  // Inside quotes a trailing backslash is doubled so it cannot escape the closing quote. In the
  // next row the word has no space, so it stays unquoted with a single backslash.
  EXPECT_EQ(join_command_line({"x", "C:\\a b\\"}), "x \"C:\\a b\\\\\"");
  EXPECT_EQ(join_command_line({"x", "C:\\a\\"}), "x C:\\a\\");
}

}  // namespace
}  // namespace kavren

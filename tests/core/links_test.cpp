#include "main/links.h"

#include <gtest/gtest.h>

#include <string>

namespace kavren {
namespace {

TEST(IsAllowedLink, Prefixes) {
  for (std::string_view prefix : ALLOWED_LINK_PREFIXES) {
    EXPECT_TRUE(is_allowed_link(std::string(prefix) + "x")) << prefix;
    EXPECT_TRUE(is_allowed_link(prefix)) << prefix;  // the prefix alone is enough
  }
  struct Case {
    const char* link;
    bool allowed;
  };
  const Case cases[] = {
      {"HTTPS://Example.com/A", true},
      {"MailTo:a@b.c", true},
      {"Ms-Settings:display", true},
      {"steam://run/1", true},
      {"http:/x", false},    // shorter than the row it begins like
      {"httpx://x", false},  // a scheme that merely starts like a row
      {"https:x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"steam:run", false},
      {"ftp://x", false},
      {"", false},
      {" \t\n", false},
      {"ms-calculator", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_link(c.link), c.allowed) << c.link;
}

TEST(IsAllowedLink, WhiteSpaceAroundIsTrimmedInsideRefused) {
  EXPECT_TRUE(is_allowed_link(" \t\r\n https://a.b/ \u3000\u00a0\u2029"));
  const char* inside[] = {" ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u0085",
                          "\u00a0", "\u1680", "\u2000", "\u2005", "\u200a", "\u2028", "\u2029",
                          "\u202f", "\u205f", "\u3000", "\"",     "<",      ">"};
  for (const char* c : inside) {
    EXPECT_FALSE(is_allowed_link(std::string("https://a.b/x") + c + "y")) << c;
  }
  // Near neighbours of white space are ordinary characters.
  for (const char* c : {"\u200b", "\u2010", "\u180e", "\u00a1", "'", "%20"}) {
    EXPECT_TRUE(is_allowed_link(std::string("https://a.b/x") + c + "y")) << c;
  }
}

TEST(IsAllowedLink, LengthLimitCountsBytesAfterTrimming) {
  const std::string head = "https://a.b/";
  const std::string at_limit = head + std::string(LINK_MAX_BYTES - head.size(), 'a');
  ASSERT_EQ(at_limit.size(), 2000u);
  EXPECT_TRUE(is_allowed_link(at_limit));
  EXPECT_FALSE(is_allowed_link(at_limit + "a"));
  EXPECT_TRUE(is_allowed_link("   " + at_limit + "\u3000\n"));
  // Bytes, not characters: 994 two-byte letters after the 12-byte head make
  // 2000 bytes; one more makes 2002.
  std::string wide = head;
  for (int i = 0; i < 994; ++i) wide += "\u00e9";
  EXPECT_TRUE(is_allowed_link(wide));
  EXPECT_FALSE(is_allowed_link(wide + "\u00e9"));
}

}  // namespace
}  // namespace kavren

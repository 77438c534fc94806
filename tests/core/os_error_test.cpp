/*
 * Checks os_error_text against a table: trailing white space such as CR LF and tabs is cut,
 * leading spaces are kept, and the code is appended as " (os error N)".
 */
#include "core/os_error.h"

#include <gtest/gtest.h>

namespace kavren {
namespace {

TEST(OsErrorText, TrimsTrailingWhiteSpaceAndAppendsTheCode) {
  struct Case {
    const char* message;
    long long code;
    const char* expected;
  };
  // An empty message still keeps the space before the parenthesis, and a negative code is printed
  // with its sign.
  const Case cases[] = {
      {"The system cannot find the file specified.\r\n", 2,
       "The system cannot find the file specified. (os error 2)"},
      {"No such file or directory", 2, "No such file or directory (os error 2)"},
      {"  leading kept \t ", 5, "  leading kept (os error 5)"},
      {"", 0, " (os error 0)"},
      {"negative", -2147024894, "negative (os error -2147024894)"},
  };
  for (const Case& c : cases) EXPECT_EQ(os_error_text(c.message, c.code), c.expected) << c.message;
}

}  // namespace
}  // namespace kavren

/*
 * Sets a variable through the wide-character Windows API and checks that Win32Environment::get
 * returns it as UTF-8. It also checks that get gives no value for unset variables, values that
 * cannot be converted, and names that are not valid, and that it matches names without regard to
 * case. TearDown removes the variable after every test so that no value carries over.
 */
#include "platform/windows/win32_environment.h"

#include <gtest/gtest.h>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

class Win32EnvironmentTest : public testing::Test {
 protected:
  // A null value deletes the variable, so each test starts with it unset; the first check in
  // UnsetAndNonUnicodeValuesAreNone depends on this.
  void TearDown() override { SetEnvironmentVariableW(L"KAVREN_TEST_VAR", nullptr); }
  Win32Environment env;
};

TEST_F(Win32EnvironmentTest, ReadsValuesAsUtf8) {
  const struct {
    const wchar_t* value;
    std::string utf8;
  } cases[] = {
      {L"C:\\Users\\a", "C:\\Users\\a"},
      {L"O\x02BBzbek \x2014 \xD83D\xDE00", "O\xCA\xBBzbek \xE2\x80\x94 \xF0\x9F\x98\x80"},
      {L"", ""},  // set to the empty text is not unset
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"KAVREN_TEST_VAR", c.value));
    EXPECT_EQ(env.get("KAVREN_TEST_VAR"), c.utf8);
  }
  // A value of 5000 characters must come back whole and not be cut short.
  const std::wstring long_value(5000, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(L"KAVREN_TEST_VAR", long_value.c_str()));
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), std::string(5000, 'x'));
}

TEST_F(Win32EnvironmentTest, UnsetAndNonUnicodeValuesAreNone) {
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), std::nullopt);
  // The value holds an unpaired surrogate that cannot be turned into UTF-8, so get gives no value
  // rather than an altered string.
  ASSERT_TRUE(SetEnvironmentVariableW(L"KAVREN_TEST_VAR", L"C:\\Users\\\xD800x"));
  EXPECT_EQ(env.get("KAVREN_TEST_VAR"), std::nullopt);
  // An empty name, a byte that is not valid UTF-8 and a name containing '=' all give no value
  // rather than an error.
  EXPECT_EQ(env.get(""), std::nullopt);
  EXPECT_EQ(env.get("\xFF"), std::nullopt);
  EXPECT_EQ(env.get("A=B"), std::nullopt);
}

TEST_F(Win32EnvironmentTest, NamesAreCaseInsensitiveAndTheFlavourIsWindows) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"KAVREN_TEST_VAR", L"v"));
  EXPECT_EQ(env.get("kavren_test_var"), "v");
  EXPECT_EQ(env.flavour(), Flavour::windows);
  // Windows sets SystemRoot, so this confirms that get reads the real process environment.
  EXPECT_TRUE(env.get("SystemRoot").has_value());
}

}  // namespace
}  // namespace kavren::win32

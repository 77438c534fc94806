// The generated Unicode tables checked against ICU, an independent reference,
// code point by code point.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace kavren {
namespace {

// The Unicode version of Debian's unicode-data that the tables were generated
// from (see the first line of src/core/unicode_tables.cpp). ICU may carry
// another version (ICU 72 and unicode-data 15.0.0 are both Unicode 15.0
// today), so only code points assigned in both are compared: those ICU knows
// whose age is not newer than this.
constexpr UVersionInfo TABLES_VERSION = {15, 0, 0, 0};

bool assigned_in_both(UChar32 c) {
  if (!u_isdefined(c)) return false;
  UVersionInfo age;
  u_charAge(c, age);
  return std::lexicographical_compare(age, age + U_MAX_VERSION_LENGTH, TABLES_VERSION,
                                      TABLES_VERSION + U_MAX_VERSION_LENGTH) ||
         std::equal(age, age + U_MAX_VERSION_LENGTH, TABLES_VERSION);
}

bool is_surrogate(UChar32 c) { return c >= 0xD800 && c <= 0xDFFF; }

std::string utf8(UChar32 c) {
  char buffer[4];
  int32_t size = 0;
  U8_APPEND_UNSAFE(buffer, size, c);
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::string hex(std::string_view text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    out += DIGITS[b >> 4];
    out += DIGITS[b & 0x0F];
    out += ' ';
  }
  return out;
}

// Lower-cases valid UTF-8 with ICU's root locale: the default full mapping,
// no language-specific rules.
std::string icu_lower(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> in(text.size() + 1);
  int32_t in_size = 0;
  u_strFromUTF8(in.data(), static_cast<int32_t>(in.size()), &in_size, text.data(),
                static_cast<int32_t>(text.size()), &status);
  std::vector<UChar> out(in.size() * 3 + 8);
  const int32_t out_size =
      u_strToLower(out.data(), static_cast<int32_t>(out.size()), in.data(), in_size, "", &status);
  std::string result(static_cast<std::size_t>(out_size) * 3 + 8, '\0');
  int32_t result_size = 0;
  u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &result_size, out.data(),
              out_size, &status);
  if (U_FAILURE(status))
    ADD_FAILURE() << "ICU failed on " << hex(text) << ": " << u_errorName(status);
  result.resize(static_cast<std::size_t>(result_size));
  return result;
}

// Collects differences and reports the first few, so that one wrong table
// row does not print a million failures.
struct Differences {
  std::vector<std::string> found;
  std::size_t compared = 0;

  void check(std::string_view input, const std::string& ours, const std::string& icu) {
    ++compared;
    if (ours != icu && found.size() < 20)
      found.push_back(hex(input) + "-> ours " + hex(ours) + "| ICU " + hex(icu));
    else if (ours != icu)
      found.push_back({});
  }
  std::string report() const {
    std::string out =
        std::to_string(found.size()) + " of " + std::to_string(compared) + " differ\n";
    for (const std::string& line : found)
      if (!line.empty()) out += line + "\n";
    return out;
  }
};

TEST(UnicodeTablesAgainstIcu, LowerCaseOfEveryCodePoint) {
  Differences diffs;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c) || !assigned_in_both(c)) continue;
    const std::string text = utf8(c);
    diffs.check(text, to_lower_unicode(text), icu_lower(text));
  }
  EXPECT_GT(diffs.compared, 140000u);
  EXPECT_TRUE(diffs.found.empty()) << diffs.report();
}

TEST(UnicodeTablesAgainstIcu, WhiteSpaceOfEveryCodePoint) {
  std::size_t white = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c) || !assigned_in_both(c)) continue;
    const bool icu = u_isUWhiteSpace(c);
    white += icu;
    ASSERT_EQ(is_white_space(static_cast<char32_t>(c)), icu) << std::hex << c;
    ASSERT_EQ(trim_white_space(utf8(c)).empty(), icu) << std::hex << c;
  }
  EXPECT_EQ(white, 25u);
}

// Every code point placed around a capital sigma, so that its Cased and
// Case_Ignorable properties decide the final-sigma rule:
// "cΣ" (is c cased?), "ΑcΣ" (is c ignorable or cased?), "ΑΣc" (is c cased
// and not ignorable?).
TEST(UnicodeTablesAgainstIcu, FinalSigmaNextToEveryCodePoint) {
  Differences diffs;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c) || !assigned_in_both(c)) continue;
    const std::string ch = utf8(c);
    for (const std::string& text : {ch + "\u03A3", "\u0391" + ch + "\u03A3", "\u0391\u03A3" + ch})
      diffs.check(text, to_lower_unicode(text), icu_lower(text));
  }
  EXPECT_TRUE(diffs.found.empty()) << diffs.report();
}

// Every text of up to five characters drawn from sigma, cased letters,
// case-ignorable ones (some also cased), and characters that are neither.
TEST(UnicodeTablesAgainstIcu, FinalSigmaInShortTexts) {
  const std::vector<std::string> pool = {"\u03A3", "\u0391", "a",      "'",      "\u0301",
                                         " ",      "1",      "\u02B0", "\u0345", "\u0130"};
  Differences diffs;
  std::vector<std::string> texts = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& text : texts)
      for (const std::string& piece : pool) longer.push_back(text + piece);
    for (const std::string& text : longer)
      diffs.check(text, to_lower_unicode(text), icu_lower(text));
    texts = std::move(longer);
  }
  EXPECT_TRUE(diffs.found.empty()) << diffs.report();
}

}  // namespace
}  // namespace kavren

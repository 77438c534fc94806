/*
 * Tests the UTF-8 text helpers of core/text.h: trimming of Unicode white space, full and
 * ASCII-only lower-casing, counting and cutting by scalar values, and quoting as a JSON-style
 * string literal. Each table test feeds its rows through one helper and streams the input into the
 * failure message. The last test strings random pieces together, invalid bytes included, and
 * checks that the helpers agree with one another: cuts stay prefixes, counts match, lowering is
 * idempotent and trimming stays inside the text.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>

namespace kavren {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// One table row: the text handed to a helper and the exact bytes it must return.
struct TextCase {
  std::string input;
  std::string expected;
};

TEST(TrimWhiteSpace, RemovesWhiteSpaceOnlyAtBothEnds) {
  // Only the two ends are trimmed, so U+00A0 between letters stays. A lone 0xA0 byte or a
  // cut-short 0xC2 lead byte is kept as data, so " \xFF " loses just its two spaces.
  const TextCase cases[] = {
      {"  abc \t\r\n", "abc"},
      {"\u00A0link\u3000", "link"},
      {"\u2028a b\u2029", "a b"},
      {"\u0085\u1680\u2000\u200A\u202F\u205F\x0B\x0Cx\x0C", "x"},
      {"a \u00A0 b", "a \u00A0 b"},
      // Zero-width space, BOM and Mongolian vowel separator are not White_Space.
      {"\u200Bx\u200B", "\u200Bx\u200B"},
      {"\uFEFF x \u180E", "\uFEFF x \u180E"},
      {"\x1Cx\x1F", "\x1Cx\x1F"},
      {"", ""},
      {" \t\u3000\u00A0", ""},
      // Invalid bytes are not white space: a lone 0xA0 is not U+00A0.
      {"\xA0 x \xC2", "\xA0 x \xC2"},
      {" \xFF ", "\xFF"},
  };
  // The input goes into the failure message, so a failing row can be found in the output.
  for (const TextCase& c : cases) EXPECT_EQ(trim_white_space(c.input), c.expected) << c.input;
}

TEST(TrimWhiteSpace, ReturnsAViewIntoTheText) {
  const std::string text = " \u3000inner\u00A0 ";
  const std::string_view trimmed = trim_white_space(text);
  // Offset 4 is the leading space (one byte) plus U+3000 (three bytes). The result must point into
  // text's own buffer rather than into a copy.
  EXPECT_EQ(trimmed.data(), text.data() + 4);
  EXPECT_EQ(trimmed, "inner");
}

TEST(IsWhiteSpace, MatchesTheWhiteSpaceProperty) {
  // Both lists include neighbours of members: 0x84 and 0x86 beside 0x85, 0x1F and 0x21 around the
  // space. 0x110000, one past the largest code point, must be rejected rather than misread.
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                     0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x00, 0x08, 0x0E, 0x1C, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x180E, 0x200B,
                     0x200D, 0x2060, 0x2800, 0xFEFF, 0x3001, 0x10FFFF, 0x110000})
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(ToLowerUnicode, UsesTheFullDefaultMapping) {
  // Rows run from ASCII through characters whose lower case has a different UTF-8 length to
  // four-byte characters. The output's length cannot be assumed equal to the input's.
  const TextCase cases[] = {
      {"HeLLo, World 09", "hello, world 09"},
      {"@[`{", "@[`{"},
      // U+0130 lower-cases to two characters; plain I never loses its dot.
      {"\u0130STANBUL", "i\u0307stanbul"},
      {"I\u0131", "i\u0131"},
      // Uzbek, Latin and Cyrillic.
      {"O\u2018ZBEKISTON G\u2018ALABA", "o\u2018zbekiston g\u2018alaba"},
      {"\u040E\u0417\u0411\u0415\u041A\u0418\u0421\u0422\u041E\u041D \u049A\u0492\u04B2",
       "\u045E\u0437\u0431\u0435\u043A\u0438\u0441\u0442\u043E\u043D \u049B\u0493\u04B3"},
      {"\u0423\u0414\u0410\u041B \u0401\u041B\u041A\u0410",
       "\u0443\u0434\u0430\u043B \u0451\u043B\u043A\u0430"},
      // Greek with tonos and with iota adscript.
      {"\u0386\u0388\u038F", "\u03AC\u03AD\u03CE"},
      {"\u1F88\u1FBC", "\u1F80\u1FB3"},
      // Every other Latin Extended-A letter, title case, compatibility letters.
      {"\u0100\u0101\u0102\u017D", "\u0101\u0101\u0103\u017E"},
      {"\u01C4\u01C5\u01C6", "\u01C6\u01C6\u01C6"},
      {"\u1E9E\u212A\u2126\u212B", "\u00DF\u006B\u03C9\u00E5"},
      // Lower-casing may change the length in bytes.
      {"\u023A\u023E", "\u2C65\u2C66"},
      {"\u2C6F", "\u0250"},
      // Four-byte characters (Deseret, Osage) and characters without a lower case.
      {"\U00010400\U000104B0", "\U00010428\U000104D8"},
      {"\u00DF\uFB01\u3042\U0001F600", "\u00DF\uFB01\u3042\U0001F600"},
      {"", ""},
  };
  // For example, U+023A and U+023E take two bytes each and their lower cases three each, so that
  // row grows from 4 bytes to 6.
  for (const TextCase& c : cases) EXPECT_EQ(to_lower_unicode(c.input), c.expected) << c.input;
}

TEST(ToLowerUnicode, WritesFinalSigmaOnlyAtTheEndOfAWord) {
  // Whether Σ becomes final ς depends on both neighbours. There must be a cased letter somewhere
  // before it and none after it, with case-ignorable characters skipped on each side.
  const TextCase cases[] = {
      {"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3",
       "\u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2"},
      {"\u03A3", "\u03C3"},                            // no letter before
      {"\u03A3\u0391", "\u03C3\u03B1"},                // start of a word
      {"\u0391\u03A3", "\u03B1\u03C2"},                // end of the text
      {"\u0391\u03A3 \u0392", "\u03B1\u03C2 \u03B2"},  // end of a word
      {"\u0391\u03A3.", "\u03B1\u03C2."},
      {"\u0391\u03A3\u0391", "\u03B1\u03C3\u03B1"},  // inside a word
      {"1\u03A3", "1\u03C3"},                        // a digit is not cased
      {"a\u03A3", "a\u03C2"},                        // any cased letter counts
      // Case-ignorable characters are looked through on both sides.
      {"\u0391'\u03A3", "\u03B1'\u03C2"},
      {"\u0391\u0301\u03A3", "\u03B1\u0301\u03C2"},
      {"\u0391\u03A3'\u0391", "\u03B1\u03C3'\u03B1"},
      {"\u0391\u03A3\u0301", "\u03B1\u03C2\u0301"},
      {"\u0391\u03A3\u00AD\u0392", "\u03B1\u03C3\u00AD\u03B2"},
      // A modifier letter is both cased and case-ignorable: it is looked through.
      {"\u02B0\u03A3", "\u02B0\u03C3"},
      {"\u0391\u03A3\u02B0", "\u03B1\u03C2\u02B0"},
      // Each sigma of a run decides for itself.
      {"\u0391\u03A3\u03A3", "\u03B1\u03C3\u03C2"},
      {"\u0391\u03A3 \u03A3\u0391 \u03A3", "\u03B1\u03C2 \u03C3\u03B1 \u03C3"},
      // An invalid byte ends the word.
      {"\u0391\u03A3\xFF\u0392", "\u03B1\u03C2\xFF\u03B2"},
      {"\u0391\xFF\u03A3", "\u03B1\xFF\u03C3"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(to_lower_unicode(c.input), c.expected) << c.input;
}

TEST(ToLowerUnicode, KeepsInvalidBytes) {
  // Each invalid sequence must come out byte for byte while valid characters around it are still
  // lowered. In "\xC3" "A\x84" the lead byte is cut short by A, so A is lowered and the stray 0x84
  // is kept. Literals are split so a hex escape cannot swallow the letter after it, as "\xFFB"
  // would.
  const TextCase cases[] = {
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},
      {"\xC0\xAF"
       "A",
       "\xC0\xAF"
       "a"},  // overlong "/"
      {"\xED\xA0\x80"
       "A",
       "\xED\xA0\x80"
       "a"},                                     // surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // above U+10FFFF
      {"\xC3", "\xC3"},                          // cut short at the end
      {"\xC3"
       "A\x84",
       "\xC3"
       "a\x84"},
      {"\xE2\x84"
       "\u00C4",
       "\xE2\x84"
       "\u00E4"},  // cut short before a character
      {"\x80\u0130", "\x80i\u0307"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(to_lower_unicode(c.input), c.expected) << c.input;
}

TEST(ToLowerAscii, ChangesOnlyCapitalLatinLetters) {
  // Only A to Z change, one byte each, so non-ASCII capitals and invalid bytes pass through and
  // the length never changes.
  const TextCase cases[] = {
      {"HTTPS://Example.COM/Path?Q=1", "https://example.com/path?q=1"},
      {"@AZ[`az{", "@az[`az{"},
      {"\u00C4BC \u0130 \u0391\u03A3", "\u00C4bc \u0130 \u0391\u03A3"},
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(to_lower_ascii(c.input), c.expected) << c.input;
}

TEST(CountScalars, CountsCharactersNotBytes) {
  // The sv suffix in the last row keeps the NUL byte in the view. A plain literal would end the
  // text at it and count only 1.
  const struct {
    std::string_view text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\u00E9t\u00E9", 3},
      {"\u043F\u0440\u0438\u0432\u0435\u0442", 6},
      {"\U0001F600\U0001F44D", 2},
      {"a\U0001F600\u00E9\u2028", 4},
      {"e\u0301", 2},  // scalar values, not user-perceived characters
      {"a\0b"sv, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(count_scalars(c.text), c.count) << c.text;
}

TEST(FirstScalars, CutsAfterWholeCharacters) {
  const struct {
    std::string_view text;
    std::size_t max;
    std::string_view expected;
  } cases[] = {
      {"a\U0001F600\u00E9", 0, ""},
      {"a\U0001F600\u00E9", 1, "a"},
      {"a\U0001F600\u00E9", 2, "a\U0001F600"},
      {"a\U0001F600\u00E9", 3, "a\U0001F600\u00E9"},
      {"a\U0001F600\u00E9", 100, "a\U0001F600\u00E9"},
      {"e\u0301x", 1, "e"},
      {"", 5, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(first_scalars(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(FirstScalars, CutsALongEmojiTextAfter160Emoji) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\U0001F600";
  const std::string_view cut = first_scalars(text, 160);
  // 160 emoji of four bytes each make 640 of the text's 800 bytes.
  EXPECT_EQ(cut.size(), 160u * 4);
  EXPECT_EQ(count_scalars(cut), 160u);
  // Asking for exactly count_scalars characters must give the whole text back.
  EXPECT_EQ(first_scalars(text, count_scalars(text)), text);

  std::string mixed;
  // The pattern repeats x, é and €, one, two and three bytes, so character boundaries fall at
  // uneven byte offsets.
  for (int i = 0; i < 200; ++i) mixed += (i % 3 == 0) ? "x" : (i % 3 == 1) ? "\u00E9" : "\u20AC";
  const std::string_view mixed_cut = first_scalars(mixed, 160);
  EXPECT_EQ(count_scalars(mixed_cut), 160u);
  EXPECT_EQ(mixed_cut, std::string_view(mixed).substr(0, mixed_cut.size()));
  EXPECT_EQ(to_lower_unicode(mixed_cut), mixed_cut);  // whole characters only: still valid UTF-8
  // nlohmann::json's dump throws on invalid UTF-8 by default, so this fails if the cut split a
  // character.
  EXPECT_NO_THROW((void)nlohmann::json(std::string(mixed_cut)).dump());
}

TEST(JsString, EscapesQuotesBackslashesAndControlCharacters) {
  const TextCase cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Users\\x", R"("C:\\Users\\x")"},
      {"\x01", R"("\u0001")"},
      {"a\tb", R"("a\tb")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {"\x0B\x1A\x1F", R"("\u000b\u001a\u001f")"},
      {"\0x"s, R"("\u0000x")"},
      // Everything else is copied: DEL, the slash, non-ASCII, U+2028 and U+2029.
      {"\x7F", "\"\x7F\""},
      {"</script>", R"("</script>")"},
      {"\u00E9", "\"\u00E9\""},
      {"a\u2028b\u2029c", "\"a\u2028b\u2029c\""},
      {"\U0001F600 O\u2018zbek", "\"\U0001F600 O\u2018zbek\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(js_string(c.input), c.expected) << c.input;
}

TEST(JsString, ParsesBackToTheSameText) {
  std::string controls;
  // All 128 ASCII values, NUL included, go through one literal.
  for (int c = 0; c < 0x80; ++c) controls.push_back(static_cast<char>(c));
  std::string long_text;
  // 300 copies of a quote, a backslash, a line feed, U+2028, a slash and a control byte put many
  // escapes back to back.
  for (int i = 0; i < 300; ++i) long_text += "\"\\\n\u00E9\u2028/\x01";
  const std::string texts[] = {
      "",
      controls,
      long_text,
      "\u0130\u03A3 \U0001F600 \u3000 </script>",
      "window.aiAct && aiAct(-1,-1,'find',\"x\")",
  };
  for (const std::string& text : texts) {
    const std::string literal = js_string(text);
    // Parsing the literal with a JSON parser shows it is well-formed and loses nothing.
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), text) << literal;
  }
}

// Arbitrary bytes: cut-short sequences, stray continuation bytes, overlong
// forms. Nothing may read past the text, and the results stay consistent.
TEST(TextHelpers, HandleArbitraryBytes) {
  // Invalid pieces sit next to characters that each helper acts on: Σ and İ for lowering, U+3000
  // and U+00A0 for trimming, the quote and 0x01 for escaping.
  const std::string pieces[] = {
      "A",        "z",      " ",      "\xC3",   "\x84",   "\xE2\x80",   "\xF0\x9F\x98", "\xFF",
      "\xC0\xAF", "\u03A3", "\u0130", "\u3000", "\u00A0", "\U0001F600", "\"",           "\x01"};
  // A fixed seed makes every run draw the same texts, so a failure can be replayed.
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // round % 12 gives 0 to 11 pieces, so rounds 0, 12, 24 and so on test the empty text.
    for (int n = round % 12; n > 0; --n) text += pieces[pick(random)];

    const std::string lower = to_lower_unicode(text);
    // Lowering an already lowered text must change nothing, invalid bytes included.
    EXPECT_EQ(to_lower_unicode(lower), lower) << text;
    // ASCII lowering replaces bytes one for one, so the size is kept.
    EXPECT_EQ(to_lower_ascii(text).size(), text.size());

    const std::string_view trimmed = trim_white_space(text);
    EXPECT_GE(trimmed.data(), text.data());
    EXPECT_LE(trimmed.data() + trimmed.size(), text.data() + text.size());
    EXPECT_EQ(trim_white_space(trimmed), trimmed) << text;

    const std::size_t count = count_scalars(text);
    // max runs one past count, checking that a max above the count gives the whole text.
    for (std::size_t max = 0; max <= count + 1; ++max) {
      const std::string_view cut = first_scalars(text, max);
      EXPECT_EQ(cut, std::string_view(text).substr(0, cut.size()));
      EXPECT_EQ(count_scalars(cut), std::min(max, count)) << text << " " << max;
    }
    EXPECT_EQ(js_string(text).front(), '"');
  }
}

}  // namespace
}  // namespace kavren

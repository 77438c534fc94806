// Texts that pages send as JSON string literals, read back to every code unit.
#include "core/json_string.h"

#include <gtest/gtest.h>

namespace kavren {
namespace {

using namespace std::string_literals;

// What a lone surrogate becomes: its code's three bytes, never valid UTF-8.
const std::string HIGH = "\xED\xA0\xBD";  // U+D83D
const std::string LOW = "\xED\xB8\x80";   // U+DE00

TEST(ReadJsonString, KeepsEveryCodeUnit) {
  const struct {
    std::string literal;
    std::string text;
  } cases[] = {
      {R"("")", ""},
      {R"("pc_wait")", "pc_wait"},
      {R"("pc_wait\u0000x")", "pc_wait\0x"s},
      {R"("\u0000")", "\0"s},
      {R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
      {R"("\u00e9\u00C9")", "\xC3\xA9\xC3\x89"},
      {"\"raw \xC3\xA9 \xF0\x9F\x98\x80\"", "raw \xC3\xA9 \xF0\x9F\x98\x80"},
      // An escaped pair is its character; a surrogate on its own stays.
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("pc_wait\ud83d")", "pc_wait" + HIGH},
      {R"("\ude00pc_wait")", LOW + "pc_wait"},
      {R"("\ude00\ud83d")", LOW + HIGH},
      {R"("\ud83d\ud83d\ude00")", HIGH + "\xF0\x9F\x98\x80"},
      {R"("\ud83dx\ude00")", HIGH + "x" + LOW},
      {R"("\ud83d\u0041")", HIGH + "A"},
      {R"("\ud83d\n")", HIGH + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_json_string(c.literal), c.text) << c.literal;
  }
}

TEST(ReadJsonString, RefusesWhatIsNoLiteral) {
  for (const std::string& literal : {
           ""s,
           "\""s,
           "pc_wait"s,
           "'pc_wait'"s,
           R"("pc_wait)"s,
           R"(pc_wait")"s,
           R"("a"b")"s,
           R"("a\")"s,
           R"("\x41")"s,
           R"("\u12")"s,
           R"("\u12g4")"s,
           "\"tab\there\""s,
           "\"nul\0here\""s,
           "\"bad \xFF utf-8\""s,
           "\"cut \xC3\""s,
           "\"surrogate \xED\xA0\xBD as bytes\""s,
       }) {
    EXPECT_EQ(read_json_string(literal), std::nullopt) << literal;
  }
}

TEST(ShowLoneSurrogates, ShowsEachAsOneReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(show_lone_surrogates("Command pc_wait" + HIGH + " not allowed by ACL"),
            "Command pc_wait" + fffd + " not allowed by ACL");
  EXPECT_EQ(show_lone_surrogates(LOW + HIGH), fffd + fffd);
  // Everything else stays, valid or not: U+D7FF and U+E000 border the
  // surrogates, and a cut surrogate is no surrogate.
  for (const std::string& text : {"plain \0 nul"s, "\xED\x9F\xBF \xEE\x80\x80"s,
                                  "\xF0\x9F\x98\x80"s, "\xED\xA0"s, "\xFF\xED"s}) {
    EXPECT_EQ(show_lone_surrogates(text), text);
  }
}

}  // namespace
}  // namespace kavren

/*
 * Tests the shared argument readers and the text helpers behind their error reasons.
 * parse_call_arguments turns call text into a JsonArguments value, or into a malformed reason.
 * That value has its keys sorted by byte, keeps the first value of any repeated key, and records
 * each repeat by the path of its object. Arguments wraps either that value or a byte payload.
 * read_text, read_optional_text and read_u64 each read one key; on failure they return an error
 * naming the key and command, followed by a reason built with found_text and shortest_double.
 */
#include "main/arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "main/call_json.h"

namespace kavren {
namespace {

using nlohmann::json;

// Expects valid test text, so a typo shows up here rather than as a confusing read error later.
Arguments json_args(std::string_view text) {
  JsonArguments parsed = parse_call_arguments(text);
  EXPECT_FALSE(parsed.malformed) << text;
  return Arguments(std::move(parsed));
}

TEST(FoundText, WritesEachKindOfJsonValue) {
  struct Case {
    const char* json_text;
    const char* found;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"-1", "integer `-1`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"1e21", "floating point `1e21`"},
      {"18446744073709551616", "floating point `1.8446744073709552e19`"},
      {"0.1", "floating point `0.1`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e16", "floating point `1e16`"},
      {"1e15", "floating point `1000000000000000.0`"},
      {"123456.789", "floating point `123456.789`"},
      {"0.0001", "floating point `0.0001`"},
      {"0.00001", "floating point `0.00001`"},
      {"0.000001", "floating point `1e-6`"},
      {"1.25e-7", "floating point `1.25e-7`"},
      {R"("100")", R"(string "100")"},
      {R"("")", R"(string "")"},
      {R"("a\"b\\c\nd\te\r")", R"(string "a\"b\\c\nd\te\r")"},
      {R"("\u0001\u007f")", R"(string "\u{1}\u{7f}")"},
      {R"("\u2028 é")", R"(string "\u{2028} é")"},
      {"[1]", "sequence"},
      {"[]", "sequence"},
      {R"({"a":1})", "map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found_text(json::parse(c.json_text)), c.found) << c.json_text;
  }
}

TEST(ShortestDouble, ReadsBackExactly) {
  // Each value must read back through strtod to the same double, so the text is exact as well as
  // short, down to the smallest subnormal.
  for (double value : {0.1, 1.0 / 3.0, 5e-324, std::numeric_limits<double>::max(), 123.456e200,
                       -2.5e-9, 4503599627370497.0}) {
    const std::string text = shortest_double(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(shortest_double(std::numeric_limits<double>::max()), "1.7976931348623157e308");
  EXPECT_EQ(shortest_double(5e-324), "5e-324");
}

TEST(ReadText, ErrorTextsNameKeyCommandAndReason) {
  struct Case {
    const char* arguments;
    const char* error;
  };
  // Text that is not an object, such as [] or null, reads like an object without the key. A key
  // that is present with the value null is a type error, not a missing key.
  const Case cases[] = {
      {"{}",
       "invalid args `query` for command `pc_find`: command pc_find missing required key query"},
      {"[]",
       "invalid args `query` for command `pc_find`: command pc_find missing required key query"},
      {"null",
       "invalid args `query` for command `pc_find`: command pc_find missing required key query"},
      {R"({"Query":"a"})",
       "invalid args `query` for command `pc_find`: command pc_find missing required key query"},
      {R"({"query":null})",
       "invalid args `query` for command `pc_find`: invalid type: null, expected a string"},
      {R"({"query":5})",
       "invalid args `query` for command `pc_find`: invalid type: integer `5`, expected a string"},
      {R"({"query":["a"]})",
       "invalid args `query` for command `pc_find`: invalid type: sequence, expected a string"},
      {R"({"query":{}})",
       "invalid args `query` for command `pc_find`: invalid type: map, expected a string"},
      {R"({"query":false})",
       "invalid args `query` for command `pc_find`: invalid type: boolean `false`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    auto read = read_text(json_args(c.arguments), "pc_find", "query");
    ASSERT_FALSE(read.ok()) << c.arguments;
    EXPECT_EQ(read.error(), c.error) << c.arguments;
  }
}

TEST(ReadText, TakesTheStringExactlyAndIgnoresOtherKeys) {
  // The string is returned untrimmed, and an empty string counts as present.
  auto read = read_text(json_args(R"({"other":1,"query":"  Ab\n "})"), "pc_find", "query");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "  Ab\n ");
  auto empty = read_text(json_args(R"({"query":""})"), "pc_find", "query");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(ReadArguments, BytesPayloadIsRefusedForEveryKind) {
  // Even the optional reader refuses bytes rather than reporting the key as absent, and the
  // wording is the same for every reader.
  const Arguments bytes = Bytes{{1, 2, 3}};
  const std::string expected =
      "invalid args `path` for command `pc_open_path`: command pc_open_path expected a value for "
      "key path but the IPC call used a bytes payload";
  EXPECT_EQ(read_text(bytes, "pc_open_path", "path").error(), expected);
  EXPECT_EQ(read_optional_text(bytes, "pc_open_path", "path").error(), expected);
  EXPECT_EQ(read_u64(bytes, "pc_wait", "ms").error(),
            "invalid args `ms` for command `pc_wait`: command pc_wait expected a value for key ms "
            "but the IPC call used a bytes payload");
}

TEST(ReadOptionalText, MissingAndNullAreAbsentOtherTypesAreErrors) {
  auto missing = read_optional_text(json_args("{}"), "pc_open_path", "name");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  auto null = read_optional_text(json_args(R"({"name":null})"), "pc_open_path", "name");
  ASSERT_TRUE(null.ok());
  EXPECT_FALSE(null->has_value());
  auto text = read_optional_text(json_args(R"({"name":"x"})"), "pc_open_path", "name");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->value(), "x");
  EXPECT_EQ(read_optional_text(json_args(R"({"name":7})"), "pc_open_path", "name").error(),
            "invalid args `name` for command `pc_open_path`: invalid type: integer `7`, expected "
            "a string");
}

TEST(ReadU64, AcceptsEveryUnsignedAndRefusesTheRest) {
  struct Case {
    const char* arguments;
    const char* answer;  // the number, or the reason after the argument prefix
  };
  // -0 parses as the integer 0 and is accepted. 2.0 is a float and is refused, and a number above
  // u64 max arrives as a float, so it is refused as a type. The missing-key reason also gets the
  // prefix.
  const Case cases[] = {
      {R"({"ms":0})", "0"},
      {R"({"ms":5000})", "5000"},
      {R"({"ms":18446744073709551615})", "18446744073709551615"},
      {R"({"ms":-0})", "0"},
      {R"({"ms":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"ms":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"ms":2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"ms":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"ms":"100"})", R"(invalid type: string "100", expected u64)"},
      {R"({"ms":null})", "invalid type: null, expected u64"},
      {R"({"ms":true})", "invalid type: boolean `true`, expected u64"},
      {R"({})", "command pc_wait missing required key ms"},
  };
  for (const auto& c : cases) {
    auto read = read_u64(json_args(c.arguments), "pc_wait", "ms");
    const std::string got = read ? std::to_string(*read) : read.error();
    // Answers without a space are expected numbers. Every other answer is a reason and gets the
    // argument prefix added.
    const std::string want =
        std::string(c.answer).find(' ') == std::string::npos
            ? c.answer
            : "invalid args `ms` for command `pc_wait`: " + std::string(c.answer);
    EXPECT_EQ(got, want) << c.arguments;
  }
}

TEST(ParseCallArguments, KeepsFirstValueOfRepeatedKeyAndRecordsWhere) {
  // The second type inside action is dropped, as are the second a inside the first element of p
  // and the top-level action 5. Each repeat is listed in the order it appears, with its object's
  // path: /action, then /action/p/0, then the empty path for the top-level object.
  auto parsed = parse_call_arguments(
      R"({"action":{"type":"click","x":1,"type":"move","p":[{"a":1,"a":{"b":2}}]},"action":5})");
  ASSERT_FALSE(parsed.malformed);
  EXPECT_EQ(parsed.value.dump(), R"({"action":{"p":[{"a":1}],"type":"click","x":1}})");
  ASSERT_EQ(parsed.repeated.size(), 3u);
  EXPECT_EQ(parsed.repeated[0].object, "/action");
  EXPECT_EQ(parsed.repeated[0].key, "type");
  EXPECT_EQ(parsed.repeated[1].object, "/action/p/0");
  EXPECT_EQ(parsed.repeated[1].key, "a");
  EXPECT_EQ(parsed.repeated[2].object, "");
  EXPECT_EQ(parsed.repeated[2].key, "action");
}

TEST(ParseCallArguments, KeysAscendInByteOrder) {
  // Bytes order the keys: Z sorts before the lowercase keys, and é, whose UTF-8 bytes are above
  // 0x7F, sorts last. A top-level scalar is accepted as it is.
  auto parsed = parse_call_arguments(R"({"y":1,"é":2,"Z":3,"dy":4})");
  ASSERT_FALSE(parsed.malformed);
  EXPECT_EQ(parsed.value.dump(), R"({"Z":3,"dy":4,"y":1,"é":2})");
  EXPECT_TRUE(parsed.repeated.empty());
  auto scalar = parse_call_arguments("42");
  ASSERT_FALSE(scalar.malformed);
  EXPECT_EQ(scalar.value, json(42));
  // A pair of surrogate escapes is one character; an escaped backslash is no escape.
  EXPECT_EQ(parse_call_arguments(R"({"t":"\ud83e\udd16","u":"\\ud800"})").value.dump(),
            "{\"t\":\"\xF0\x9F\xA4\x96\",\"u\":\"\\\\ud800\"}");
}

// Text that cannot be read answers every key a command reads with the
// argument error and a reason of the program's own, never the JSON library's.
TEST(ParseCallArguments, UnreadableTextFailsEveryReadWithItsReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Offsets count bytes from the start of the text. A surrogate offset points at the backslash of
  // the bad escape: 9 is the byte right after {"text":". When the text ends too early, the offset
  // equals its length.
  const Case cases[] = {
      {R"({"text":"a\uD800b"})", "unpaired surrogate `\\uD800` at offset 10"},
      {R"({"text":"\udc00"})", "unpaired surrogate `\\udc00` at offset 9"},
      {R"({"text":"\ud800\u0041"})", "unpaired surrogate `\\ud800` at offset 9"},
      {R"({"text":"\ud800)", "unpaired surrogate `\\ud800` at offset 9"},
      // Unreadable anywhere means unreadable for every key, the good ones too.
      {R"({"text":"ok","name":"\ud800"})", "unpaired surrogate `\\ud800` at offset 21"},
      {R"({"text":)", "the text ends at offset 8"},
      {"", "the text ends at offset 0"},
      {R"({"text" "a"})", "unexpected text at offset 10"},  // where reading stopped
      {R"({"text":"a"} x)", "unexpected text at offset 13"},
      // Reading stopped before the surrogate: the first fault is the one named.
      {R"({"text":1,,"name":"\ud800"})", "unexpected text at offset 10"},
  };
  for (const auto& c : cases) {
    const JsonArguments parsed = parse_call_arguments(c.text);
    ASSERT_TRUE(parsed.malformed) << c.text;
    const std::string reason = "the arguments are not valid JSON: " + std::string(c.reason);
    EXPECT_EQ(*parsed.malformed, reason) << c.text;
    // An Arguments built from malformed text makes every reader return that text's reason,
    // whichever key it asks for.
    const Arguments arguments(parsed);
    EXPECT_EQ(read_text(arguments, "pc_say", "text").error(),
              "invalid args `text` for command `pc_say`: " + reason);
    // An optional key is not "absent" in text that cannot be read.
    EXPECT_EQ(read_optional_text(arguments, "pc_open_path", "name").error(),
              "invalid args `name` for command `pc_open_path`: " + reason);
    EXPECT_EQ(read_u64(arguments, "pc_wait", "ms").error(),
              "invalid args `ms` for command `pc_wait`: " + reason);
  }
}

}  // namespace
}  // namespace kavren

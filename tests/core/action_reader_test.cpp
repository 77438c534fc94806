/*
 * Tests read_action, which turns pc_act's action argument into an Action record, by parsing text
 * with parse_call_arguments and comparing a one-line summary of the result. The local read helper
 * strips the shared argument-error prefix so each case lists only the reason. On success it writes
 * the type followed by each present field, always in the same order. Cases cover the object form,
 * the seven-element array form, other JSON values, a missing or misspelled key, and a bytes
 * payload.
 */
#include "main/action_reader.h"

#include <gtest/gtest.h>

#include "main/call_json.h"

namespace kavren {
namespace {

// The reason that reading pc_act's arguments gives, without the argument
// prefix; or "ok" and the record written back.
std::string read(std::string_view arguments) {
  JsonArguments parsed = parse_call_arguments(arguments);
  // A separate sentinel keeps a typo in the test text from passing as a read error.
  if (parsed.malformed) return "bad test JSON";
  auto action = read_action(Arguments(std::move(parsed)));
  if (!action) {
    const std::string prefix = "invalid args `action` for command `pc_act`: ";
    // rfind with position 0 is a starts-with test. An error lacking the prefix is marked
    // unwrapped, so the case fails visibly instead of hiding the missing prefix.
    if (action.error().rfind(prefix, 0) != 0) return "unwrapped: " + action.error();
    return action.error().substr(prefix.size());
  }
  // The fields always appear as x, y, text, keys, dy, points whatever order the input used. Text
  // or keys that are present but empty still print as text= or keys=.
  std::string out = "ok " + action->type;
  auto number = [&](const char* name, const std::optional<std::int32_t>& v) {
    if (v) out += std::string(" ") + name + "=" + std::to_string(*v);
  };
  number("x", action->x);
  number("y", action->y);
  if (action->text) out += " text=" + *action->text;
  if (action->keys) out += " keys=" + *action->keys;
  number("dy", action->dy);
  // An empty list prints points= with nothing after it, so an empty list stays distinguishable
  // from no points at all.
  if (action->points) {
    out += " points=";
    for (auto [px, py] : *action->points)
      out += "(" + std::to_string(px) + "," + std::to_string(py) + ")";
  }
  return out;
}

struct Case {
  const char* arguments;
  const char* outcome;
};

TEST(ReadAction, ObjectForm) {
  // Unknown keys are ignored, including X, since key matching is case-sensitive. A null counts the
  // same as an absent field. Numbers must fit i32: 2147483648 is an invalid value, but 1.5 is an
  // invalid type. Each point must have exactly two elements. A repeat is refused only for known
  // keys, so the repeated zz passes. When the first x is bad, its type error wins over the
  // duplicate.
  const Case cases[] = {
      {R"({"action":{"type":"click","x":800,"y":450}})", "ok click x=800 y=450"},
      {R"({"action":{"type":"type","text":"","keys":"ctrl+s"}})", "ok type text= keys=ctrl+s"},
      {R"({"action":{"type":"scroll","dy":-3,"extra":[1,{"a":"b"}],"X":"no"}})", "ok scroll dy=-3"},
      {R"({"action":{"type":"drag","points":[]}})", "ok drag points="},
      {R"({"action":{"type":"drag","points":[[1,2],[-3,4]]}})", "ok drag points=(1,2)(-3,4)"},
      {R"({"action":{"type":"move","x":null,"y":null,"text":null,"keys":null,"dy":null,"points":null}})",
       "ok move"},
      {R"({"action":{"type":"k","x":-2147483648,"y":2147483647}})",
       "ok k x=-2147483648 y=2147483647"},
      {R"({"action":{"x":1}})", "missing field `type`"},
      {R"({"action":{}})", "missing field `type`"},
      {R"({"action":{"type":null}})", "invalid type: null, expected a string"},
      {R"({"action":{"type":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"action":{"type":"click","x":1.5}})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"action":{"type":"click","x":2147483648}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"action":{"type":"click","y":-2147483649}})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"action":{"type":"click","x":"5"}})", R"(invalid type: string "5", expected i32)"},
      {R"({"action":{"type":"click","dy":true}})", "invalid type: boolean `true`, expected i32"},
      {R"({"action":{"type":"t","text":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"action":{"type":"t","keys":[]}})", "invalid type: sequence, expected a string"},
      // Keys are read in ascending byte order: "dy" fails before "type" and "x".
      {R"({"action":{"x":"bad","type":7,"dy":"worse"}})",
       R"(invalid type: string "worse", expected i32)"},
      {R"({"action":{"x":"bad","type":7}})", "invalid type: integer `7`, expected a string"},
      {R"({"action":{"type":"drag","points":5}})",
       "invalid type: integer `5`, expected a sequence"},
      {R"({"action":{"type":"drag","points":{}}})", "invalid type: map, expected a sequence"},
      {R"({"action":{"type":"drag","points":[[1,2],[3]]}})",
       "invalid length 1, expected an array of length 2"},
      {R"({"action":{"type":"drag","points":[[]]}})",
       "invalid length 0, expected an array of length 2"},
      {R"({"action":{"type":"drag","points":[[1,2,3]]}})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"action":{"type":"drag","points":[[1,"a",3]]}})",
       R"(invalid type: string "a", expected i32)"},
      {R"({"action":{"type":"drag","points":[5]}})",
       "invalid type: integer `5`, expected an array of length 2"},
      {R"({"action":{"type":"drag","points":[[null,1]]}})", "invalid type: null, expected i32"},
      {R"({"action":{"type":"drag","points":[[1,4294967296]]}})",
       "invalid value: integer `4294967296`, expected i32"},
      // A repeated known key is refused once its first value has been read.
      {R"({"action":{"type":"click","type":"move"}})", "duplicate field `type`"},
      {R"({"action":{"type":"click","x":1,"x":2}})", "duplicate field `x`"},
      {R"({"action":{"x":"bad","x":2,"type":"c"}})", R"(invalid type: string "bad", expected i32)"},
      {R"({"action":{"type":"click","zz":1,"zz":2}})", "ok click"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.arguments), c.outcome) << c.arguments;
}

TEST(ReadAction, ArrayForm) {
  // A record must have seven positions: type, x, y, text, keys, dy, points. All seven are read in
  // order before any extra element is judged, so a bad points value at position six is reported
  // ahead of the eighth element. An overlong array reports its full length, 8 or 9.
  const Case cases[] = {
      {R"({"action":["scroll",null,null,null,null,-3]})", "ok scroll dy=-3"},
      {R"({"action":["drag",1,2,"t","k",3,[[5,6]]]})",
       "ok drag x=1 y=2 text=t keys=k dy=3 points=(5,6)"},
      {R"({"action":["drag",null,null,null,null,null,[]]})", "ok drag points="},
      {R"({"action":["click",1,2,null,null]})",
       "invalid length 5, expected struct Action with 7 elements"},
      {R"({"action":[]})", "invalid length 0, expected struct Action with 7 elements"},
      {R"({"action":["click",1,2,null,null,null,null,null]})",
       "invalid length 8, expected fewer elements in array"},
      // Elements present are read before the length is judged.
      {R"({"action":["click",1.5]})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"action":[null,1,2,null,null,null]})", "invalid type: null, expected a string"},
      {R"({"action":["c",null,null,null,null,null,null,"x",9]})",
       "invalid length 9, expected fewer elements in array"},
      {R"({"action":["c",null,null,null,null,null,7,"x"]})",
       "invalid type: integer `7`, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.arguments), c.outcome) << c.arguments;
}

TEST(ReadAction, OtherValuesAndMissingKey) {
  // Any action that is neither an object nor an array is refused as not a struct Action. The
  // top-level key is matched exactly, so Action counts as missing.
  const Case cases[] = {
      {R"({"action":"click"})", R"(invalid type: string "click", expected struct Action)"},
      {R"({"action":null})", "invalid type: null, expected struct Action"},
      {R"({"action":1e21})", "invalid type: floating point `1e21`, expected struct Action"},
      {R"({})", "command pc_act missing required key action"},
      {R"({"Action":{"type":"click"}})", "command pc_act missing required key action"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.arguments), c.outcome) << c.arguments;
  // A call carrying raw bytes instead of JSON fails with the prefixed reason rather than as a
  // missing key.
  EXPECT_EQ(read_action(Arguments(Bytes{})).error(),
            "invalid args `action` for command `pc_act`: command pc_act expected a value for key "
            "action but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace kavren

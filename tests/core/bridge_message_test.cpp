/*
 * Checks how a page's bridge message becomes a command. The key must equal the expected one
 * exactly, and the message must carry a command and exactly one of JSON arguments or Base64 bytes.
 * JSON arguments may nest no deeper than MAX_ARGUMENT_DEPTH, and each refusal has its own text.
 * The depth counter, Z85 encoding and the key's substitution into the bridge script are checked
 * too.
 */
#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include "shell/scripts.h"
#include "shell/z85.h"

namespace kavren {
namespace {

constexpr std::string_view KEY = "HelloWorldHelloWorld";

// A message that passes every check; each row below starts from it and breaks one thing.
BridgeMessage good() {
  BridgeMessage m;
  m.is_object = true;
  m.key = std::string(KEY);
  m.command = "pc_stopped";
  m.args = "{}";
  return m;
}

TEST(BridgeMessage, AcceptsJsonOrBytes) {
  auto json = read_bridge_message(good(), KEY);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->command, "pc_stopped");
  EXPECT_EQ(std::get<std::string>(json->payload), "{}");

  BridgeMessage m = good();
  m.args.reset();
  // With args removed, the Base64 text becomes the payload as a byte vector instead of a string.
  m.bytes = "AQID";
  auto bytes = read_bridge_message(m, KEY);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->payload),
            (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(BridgeMessage, RefusesWrongKeysAndMalformedMessages) {
  struct Row {
    const char* what;
    BridgeMessage message;
    std::string_view text;
  };
  std::vector<Row> rows;
  BridgeMessage m;
  // A default message is not an object and is refused with the key text before anything else is
  // read.
  rows.push_back({"not an object", m, REFUSED_KEY});
  m = good();
  m.key.reset();
  rows.push_back({"no key", m, REFUSED_KEY});
  m = good();
  m.key = "HelloWorldHelloWorlD";
  rows.push_back({"one letter off", m, REFUSED_KEY});
  m = good();
  m.key = std::string(KEY) + "x";
  rows.push_back({"longer", m, REFUSED_KEY});
  m = good();
  m.key = "";
  rows.push_back({"empty", m, REFUSED_KEY});
  m = good();
  m.command.reset();
  rows.push_back({"no command", m, REFUSED_MALFORMED});
  m = good();
  m.args.reset();
  rows.push_back({"neither args nor bytes", m, REFUSED_MALFORMED});
  m = good();
  // An empty bytes field still counts as present, so alongside args it makes both and is
  // malformed.
  m.bytes = "";
  rows.push_back({"both args and bytes", m, REFUSED_MALFORMED});
  m = good();
  m.args.reset();
  m.bytes = "not base64!";
  rows.push_back({"bytes not Base64", m, REFUSED_BYTES});
  m = good();
  // 200 levels exceed the limit; the at-limit case below shows that MAX_ARGUMENT_DEPTH itself
  // passes.
  m.args = std::string(200, '[') + std::string(200, ']');
  rows.push_back({"too deep", m, REFUSED_DEPTH});
  for (const auto& row : rows) {
    const auto result = read_bridge_message(row.message, KEY);
    ASSERT_FALSE(result) << row.what;
    EXPECT_EQ(result.error(), row.text) << row.what;
  }
  // An empty expected key never matches, not even an empty one.
  BridgeMessage empty = good();
  empty.key = "";
  EXPECT_FALSE(read_bridge_message(empty, ""));
}

TEST(BridgeMessage, DepthSkipsStrings) {
  EXPECT_EQ(json_depth("{}"), 1u);
  EXPECT_EQ(json_depth("[[1],[[2]]]"), 3u);
  EXPECT_EQ(json_depth("\"[[[[\""), 0u);
  // Brackets inside a string, even after an escaped quote, add no depth: only the object and the
  // array count.
  EXPECT_EQ(json_depth("{\"a\\\"[[[\":[1]}"), 2u);
  const std::string at_limit =
      std::string(MAX_ARGUMENT_DEPTH, '[') + std::string(MAX_ARGUMENT_DEPTH, ']');
  BridgeMessage m = good();
  m.args = at_limit;
  EXPECT_TRUE(read_bridge_message(m, KEY));
}

TEST(Z85, EncodesLikeTheReference) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  const std::uint8_t zeros[16] = {};
  // Z85 turns each four bytes into five characters, so 16 bytes give 20; three bytes are not a
  // multiple of four and give nothing.
  EXPECT_EQ(z85_encode(zeros)->size(), 20u);
  const std::uint8_t odd[3] = {};
  EXPECT_FALSE(z85_encode(odd));
}

TEST(BridgeScript, CarriesTheKeyOnce) {
  const std::string script = bridge_script("0123456789abcdefghij");
  // The key appears as a quoted string and the placeholder is gone.
  EXPECT_NE(script.find("\"0123456789abcdefghij\""), std::string::npos);
  EXPECT_EQ(script.find("@KAVREN_BRIDGE_KEY@"), std::string::npos);
  EXPECT_NE(script.find("window.kavren"), std::string::npos);
  EXPECT_NE(LINK_CLICK_JS.find("opener:open_url"), std::string::npos);
}

}  // namespace
}  // namespace kavren

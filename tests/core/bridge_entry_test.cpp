// The bridge's policy between a page's message and a command, as every host
// reaches it.
#include "main/bridge_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "command_harness.h"
#include "shell/access.h"
#include "shell/assets.h"

namespace kavren {
namespace {

using nlohmann::json;

constexpr std::string_view KEY = "0123456789abcdefghij";
constexpr std::string_view SERVICE = "https://www.kavren.uz/app/";

struct NoAssets final : AssetSource {
  std::optional<std::vector<std::uint8_t>> read(std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::string> keys() const override { return {}; }
};

BridgeMessage message(std::string command, std::string args = "{}",
                      std::string key = std::string(KEY)) {
  BridgeMessage m;
  m.is_object = true;
  m.key = std::move(key);
  m.command = std::move(command);
  m.args = std::move(args);
  return m;
}

class BridgeEntry : public ::testing::Test {
 protected:
  // Every reply the entry gave, in order.
  std::vector<std::string> receive(BridgeMessage m, std::string_view label,
                                   std::string_view address) {
    auto replies = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    const BridgeEndpoint endpoint{KEY, context_, dispatch_};
    receive_bridge_message(endpoint, std::move(m), label, address,
                           [replies, mutex](std::string reply) {
                             std::lock_guard lock(*mutex);
                             replies->push_back(std::move(reply));
                           });
    // A task command answers from a worker: wait for it.
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(*mutex);
        if (!replies->empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(*mutex);
    return *replies;
  }

  AppContext context_ = generated_context(std::make_unique<NoAssets>());
  testing::Harness harness_;
  Dispatch dispatch_ = [this](Call& call) { return dispatch_command(call, harness_.commands); };
};

TEST_F(BridgeEntry, EachStepAnswersOnceWithItsText) {
  struct Case {
    BridgeMessage message;
    std::string label;
    std::string address;
    std::string reply;
  } cases[] = {
      {message("pc_stopped", "{}", "wrong"), "main", "kavren://localhost/index.html",
       json{{"error", REFUSED_KEY}}.dump()},
      {BridgeMessage{true, std::string(KEY), std::nullopt, "{}", std::nullopt}, "main",
       "kavren://localhost/index.html", json{{"error", REFUSED_MALFORMED}}.dump()},
      // The framework's own commands answer from the context, for built-in pages only.
      {message("app:version"), "main", "kavren://localhost/index.html", R"({"value":"1.7.4"})"},
      {message("app:name"), "pc-panel", "kavren://localhost/pc-panel.html",
       R"({"value":"Kavren AI"})"},
      // The access table judges the window and its address at this moment.
      {message("pc_find", R"({"query":"x"})"), "pc-panel", "kavren://localhost/pc-panel.html",
       R"({"error":"Command pc_find not allowed by ACL"})"},
      {message("app:version"), "main", std::string(SERVICE),
       R"({"error":"Command app:version not allowed by ACL"})"},
      {message("pc_stopped"), "main", "https://evil.example/app/",
       R"({"error":"Command pc_stopped not allowed by ACL"})"},
      // The whole name as sent: a command's name and more is none, and a lone
      // surrogate (as the hosts read it) shows as one U+FFFD.
      {message(std::string("pc_stopped\0x", 12)), "main", std::string(SERVICE),
       R"({"error":"Command pc_stopped\u0000x not allowed by ACL"})"},
      {message("pc_stopped\xED\xA0\x80"), "main", std::string(SERVICE),
       "{\"error\":\"Command pc_stopped\xEF\xBF\xBD not allowed by ACL\"}"},
      // And a command that passes answers through the same reply.
      {message("pc_stopped"), "main", std::string(SERVICE), R"({"value":true})"},
      {message("pc_say", R"({"text":"salom"})"), "main", "kavren://localhost/index.html",
       R"({"value":null})"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(receive(c.message, c.label, c.address), std::vector<std::string>{c.reply})
        << c.label << " " << c.address;
  }
}

TEST_F(BridgeEntry, AnUnknownOrDroppedCallIsStillAnswered) {
  // A name the access table allows but no command takes.
  dispatch_ = [](Call&) { return false; };
  EXPECT_EQ(receive(message("pc_stopped"), "main", SERVICE),
            std::vector<std::string>{R"({"error":"Command pc_stopped not found"})"});
  // A command that lets its call go unanswered.
  dispatch_ = [](Call& call) {
    Call dropped = std::move(call);
    return true;
  };
  EXPECT_EQ(receive(message("pc_stopped"), "main", SERVICE),
            std::vector<std::string>{R"({"error":"the command ended without an answer"})"});
}

// The reply is the envelope's compact JSON, whatever the value holds.
TEST(BridgeReply, IsTheEnvelopesJson) {
  const auto dump = [](const nlohmann::json& envelope) {
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  const std::string base64 = std::string(300000, 'A') + "+/9=";
  const std::vector<nlohmann::json> values = {
      nullptr,
      true,
      -7,
      18446744073709551615u,
      0.1,
      -2.5e-300,
      "",
      base64,
      "quote \" backslash \\ slash / tab \t nul " + std::string(1, '\0') + " \x7f del",
      "Qidirmoqda: \u00e7\u0131 \U0001F916",
      std::string("invalid \xff\xfe utf-8 \xc3"),
      nlohmann::json::array(),
      nlohmann::json::object(),
      {{"w", 1920}, {"image", base64}, {"sig", std::vector<int>(576, 128)}, {"scale", nullptr}},
      {{"z\"key\x01", {1, "two", {{"b", false}, {"a", 3.25}}}}, {"\xe2\x82", "x"}},
  };
  for (const nlohmann::json& value : values) {
    EXPECT_EQ(bridge_reply(value), dump({{"value", value}})) << dump(value).substr(0, 80);
  }
  EXPECT_EQ(bridge_reply(error("bad \"x\" \xff")), dump({{"error", "bad \"x\" \xff"}}));
  // Every byte at every place of a word, those next to the printable range
  // and the two that are escaped among them.
  for (const int c :
       {0x00, 0x01, 0x1F, 0x20, 0x21, 0x22, 0x5B, 0x5C, 0x5D, 0x7E, 0x7F, 0x80, 0xC3, 0xFF}) {
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'k');
      text[at] = static_cast<char>(c);
      EXPECT_EQ(bridge_reply(nlohmann::json(text)), dump({{"value", text}})) << c << " at " << at;
    }
  }
}

TEST(BridgeTables, TheAccessTableNamesExactlyTheDispatchersCommands) {
  std::vector<std::string_view> dispatched = command_names();
  std::sort(dispatched.begin(), dispatched.end());
  EXPECT_EQ(dispatched, APP_COMMANDS);
}

}  // namespace
}  // namespace kavren

/*
 * Exercises dispatch_command and the synchronous commands through the Harness. Command names must
 * match exactly. pc_stopped reports the STOP and ACTIVE flags that pc_begin, pc_stop and pc_end
 * change. Status text goes to the pc-panel window, and links open with or without the guard.
 * Argument errors use a fixed wording, and a bytes payload is refused only where a key is read.
 * The order of calls within a test matters, because each call changes the shared flags that later
 * checks read.
 */
#include "main/sync_commands.h"

#include <gtest/gtest.h>

#include "command_harness.h"

namespace kavren {
namespace {

using nlohmann::json;
using testing::Harness;

TEST(Dispatch, MatchesTheSixteenNamesExactly) {
  Harness h;
  for (const char* name :
       {"pc_begin", "pc_end", "pc_act", "pc_screenshot", "pc_shot_full", "pc_find", "pc_list",
        "pc_launch", "pc_paint_image", "pc_wait", "pc_open", "pc_open_path", "open_external",
        "pc_say", "pc_stop", "pc_stopped"}) {
    // Every known name must give some answer; the answer itself is not checked, only that wait
    // returns one.
    auto answer = Harness::wait(h.start(name, json::object()));
    (void)answer;  // whatever each says to empty arguments, it answered
  }
  // A different case, surrounding spaces, a missing or extra letter, the empty name and other
  // spellings must all be refused.
  for (const char* name : {"PC_STOP", "pc_stop ", " pc_stop", "pc_sto", "pc_stopp", "", "pc_",
                           "open-external", "plugin:opener|open_url"}) {
    bool answered = false;
    Call call{name, JsonArguments{}, Responder([&](Result<json>) { answered = true; })};
    // A refused name returns false and leaves the responder uncalled and still pending, so the
    // caller keeps the call and can answer it another way.
    EXPECT_FALSE(dispatch_command(call, h.commands)) << name;
    EXPECT_FALSE(answered) << name;
    EXPECT_TRUE(call.responder.pending()) << "the bridge still owns the call: " << name;
  }
}

TEST(Flags, StoppedReportsTheGuardThroughEveryState) {
  Harness h;
  // pc_stopped is true whenever STOP is set or control mode is off: at start, after pc_stop while
  // still active, and after pc_end clears STOP.
  EXPECT_EQ(h.call("pc_stopped"), "true");  // process start
  EXPECT_EQ(h.call("pc_begin"), "null");
  EXPECT_EQ(h.call("pc_stopped"), "false");
  EXPECT_EQ(h.call("pc_stop"), "null");
  EXPECT_EQ(h.call("pc_stopped"), "true");
  EXPECT_TRUE(ACTIVE.load()) << "pc_stop does not end control mode";
  EXPECT_EQ(h.call("pc_begin"), "null");
  EXPECT_EQ(h.call("pc_stopped"), "false");
  EXPECT_EQ(h.call("pc_end"), "null");
  EXPECT_EQ(h.call("pc_stopped"), "true");
  EXPECT_FALSE(STOP.load());
  // pc_stop before any control mode: STOP set, no script without a control bar.
  EXPECT_EQ(h.call("pc_stop"), "null");
  EXPECT_TRUE(STOP.load());
  EXPECT_TRUE(h.host.scripts().empty());
}

TEST(PcStop, ShowsStoppingStatusInTheControlBar) {
  Harness h;
  h.host.add_window("pc-panel");
  EXPECT_EQ(h.call("pc_stop", json{{"ignored", 1}}), "null");
  // The script is guarded by window.setStatus, so a panel without that function ignores it; the
  // apostrophe in the text is escaped for the JavaScript string.
  EXPECT_EQ(h.host.scripts_in("pc-panel"),
            std::vector<std::string>{"window.setStatus && setStatus('To\\'xtatilmoqda\u2026')"});
  // 51 is the length in bytes, with the ellipsis counted as its three UTF-8 bytes.
  EXPECT_EQ(STOPPING_SCRIPT.size(), 51u);
}

TEST(PcSay, CutsAt160ScalarValuesAndQuotesForTheScript) {
  Harness h;
  // Before a pc-panel window exists, pc_say still answers null but runs no script.
  EXPECT_EQ(h.call("pc_say", json{{"text", "before the control bar"}}), "null");
  EXPECT_TRUE(h.host.scripts().empty());

  h.host.add_window("pc-panel");
  std::string emoji;
  for (int i = 0; i < 170; ++i) emoji += "\U0001F600";
  std::string emoji_160;
  for (int i = 0; i < 160; ++i) emoji_160 += "\U0001F600";
  struct Case {
    std::string text;
    std::string argument;
  };
  // The cut counts code points, not bytes: 200 letters become 160, and 170 four-byte emoji become
  // 160 whole ones. The text is quoted as a JSON string, so quotes, backslash, newline, tab and
  // control bytes are escaped while </script> passes through.
  const Case cases[] = {
      {std::string(200, 'a'), "\"" + std::string(160, 'a') + "\""},
      {emoji, "\"" + emoji_160 + "\""},
      {"say \"hi\"\\\n\tok</script>", R"("say \"hi\"\\\n\tok</script>")"},
      {"", "\"\""},
      {"\x01", R"("\u0001")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.call("pc_say", json{{"text", c.text}}), "null");
    EXPECT_EQ(h.host.scripts_in("pc-panel").back(),
              "window.setStatus && setStatus(" + c.argument + ")");
  }
  // A wrong type and a missing key both use the invalid args wording, which names the key and the
  // command.
  EXPECT_EQ(
      h.call("pc_say", json{{"text", 5}}),
      "error: invalid args `text` for command `pc_say`: invalid type: integer `5`, expected a "
      "string");
  EXPECT_EQ(h.call("pc_say", json::object()),
            "error: invalid args `text` for command `pc_say`: command pc_say missing required key "
            "text");
  EXPECT_FALSE(STOP.load() || ACTIVE.load()) << "pc_say leaves the flags alone";
}

TEST(OpenLinks, GuardOnlyForPcOpenAndTheLinkGoesOnAsSent) {
  Harness h;
  const json link{{"url", "  HTTPS://Example.com/a  "}};
  // Right after start: pc_open refuses, open_external opens.
  EXPECT_EQ(h.call("pc_open", link), "error: stopped");
  EXPECT_EQ(h.call("open_external", link), "null");
  EXPECT_EQ(h.host.fake_opener().opened(), std::vector<std::string>{"  HTTPS://Example.com/a  "});

  h.control_mode_on();
  EXPECT_EQ(h.call("pc_open", link), "null");
  // Refused links give the same error for both commands and never reach the opener, so its count
  // stays at two.
  EXPECT_EQ(h.call("pc_open", json{{"url", "file:///etc/passwd"}}),
            "error: Bu havolani ochishga ruxsat yo'q");
  EXPECT_EQ(h.call("open_external", json{{"url", "https://a b"}}),
            "error: Bu havolani ochishga ruxsat yo'q");
  EXPECT_EQ(h.host.fake_opener().opened().size(), 2u);

  // An opener failure passes its text through unchanged for both commands.
  h.host.fake_opener().fail_with("No application is associated (os error 1155)");
  EXPECT_EQ(h.call("pc_open", json{{"url", "tel:123"}}),
            "error: No application is associated (os error 1155)");
  EXPECT_EQ(h.call("open_external", json{{"url", "tel:123"}}),
            "error: No application is associated (os error 1155)");
}

TEST(Guard, ArgumentErrorWinsOverStoppedAndStoppedOverTheRest) {
  Harness h;
  bool opened_path = false;
  h.commands.work.open_path = [&](Host&, std::string, std::optional<std::string>) -> Result<void> {
    opened_path = true;
    return {};
  };
  STOP.store(true);
  ACTIVE.store(true);
  // Arguments are parsed before the guard, so a missing or mistyped key wins even while stopped;
  // only a well-formed call gets "stopped".
  EXPECT_EQ(h.call("pc_open", json::object()),
            "error: invalid args `url` for command `pc_open`: command pc_open missing required key "
            "url");
  EXPECT_EQ(h.call("pc_open", json{{"url", "file:///x"}}), "error: stopped");
  EXPECT_EQ(h.call("pc_open_path", json{{"path", "/x"}, {"name", 3}}),
            "error: invalid args `name` for command `pc_open_path`: invalid type: integer `3`, "
            "expected a string");
  EXPECT_EQ(h.call("pc_open_path", json{{"name", "n"}}),
            "error: invalid args `path` for command `pc_open_path`: command pc_open_path missing "
            "required key path");
  EXPECT_EQ(h.call("pc_open_path", json{{"path", "/x"}}), "error: stopped");
  STOP.store(false);
  ACTIVE.store(false);
  // With control mode off and STOP clear the guard still refuses, and the work is never reached.
  EXPECT_EQ(h.call("pc_open_path", json{{"path", "/x"}}), "error: stopped");
  EXPECT_FALSE(opened_path);
  EXPECT_TRUE(h.host.fake_opener().opened().empty());
}

TEST(PcOpenPath, HandsPathAndNameToItsWork) {
  Harness h;
  h.control_mode_on();
  std::vector<std::string> seen;
  // The path is handed on untrimmed, a null name counts as absent, and an error returned by the
  // work becomes the call's error text.
  h.commands.work.open_path = [&](Host&, std::string path,
                                  std::optional<std::string> name) -> Result<void> {
    seen.push_back(path + "|" + name.value_or("<absent>"));
    if (path == "rel") return Error{"To'liq yo'l kerak"};
    return {};
  };
  EXPECT_EQ(h.call("pc_open_path", json{{"path", " /a b "}, {"name", "Notes"}}), "null");
  EXPECT_EQ(h.call("pc_open_path", json{{"path", "/c"}, {"name", nullptr}}), "null");
  EXPECT_EQ(h.call("pc_open_path", json{{"path", "rel"}}), "error: To'liq yo'l kerak");
  EXPECT_EQ(seen, (std::vector<std::string>{" /a b |Notes", "/c|<absent>", "rel|<absent>"}));
}

TEST(Dispatch, BytesPayloadIsAnArgumentErrorWhereAKeyIsRead) {
  Harness h;
  // A bytes payload fails only when a command reads a key from it; pc_stopped reads none and
  // answers normally.
  EXPECT_EQ(h.call("pc_say", Arguments(Bytes{{1}})),
            "error: invalid args `text` for command `pc_say`: command pc_say expected a value for "
            "key text but the IPC call used a bytes payload");
  // Commands without arguments do not look at them.
  EXPECT_EQ(h.call("pc_stopped", Arguments(Bytes{{1}})), "true");
}

}  // namespace
}  // namespace kavren

/*
 * Tests control mode: where the control bar sits on a monitor and how lengths scale, both agent
 * windows' settings, and the one-shot reply channel that carries the main thread's answer back.
 * The begin and end courses run against a fake host whose log records every window step in order.
 * The last two tests drive the same course through the command dispatcher, checking the shared
 * STOP and ACTIVE flags, the recorded pause and the state a reloaded page gets back.
 */
#include "main/control_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "command_harness.h"
#include "main/reply_channel.h"
#include "main/sync_commands.h"
#include "platform/fake/fake_host.h"

namespace kavren {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// Records every exclusion in the host's log, by label, and says it is not
// available, as on X11: the course must go on regardless.
struct RecordingExclusion final : CaptureExclusion {
  explicit RecordingExclusion(fake::FakeHost& h) : host(h) {}
  Result<void> exclude(std::uint64_t handle) const override {
    host.note("exclude " + host.label_of(handle));
    return error(std::string(CAPTURE_EXCLUSION_NOT_AVAILABLE));
  }
  fake::FakeHost& host;
};

// Each corner is the monitor's far edge minus scaled lengths: x loses scaled 16 plus scaled 440, y
// scaled 72 plus scaled 76, so at 1.25 that is 20 + 550 = 570 and 90 + 95 = 185.
TEST(PanelPosition, CornerTable) {
  // For the last case, x is max + 0 - 456, and y is min + 0 - 148, which wraps round to max - 147.
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  struct Case {
    MonitorArea monitor;
    Point expected;
  } cases[] = {
      // Left of the right edge and above the bottom edge: 456/148 at 1.0,
      // 570/185 at 1.25, 684/222 at 1.5, 501/162 at 1.1 (17 + 484, 79 + 83).
      {{0, 0, 1920, 1080, 1.0}, {1920 - 456, 1080 - 148}},
      {{0, 0, 2400, 1350, 1.25}, {2400 - 570, 1350 - 185}},
      {{0, 0, 2880, 1620, 1.5}, {2880 - 684, 1620 - 222}},
      {{0, 0, 2112, 1188, 1.1}, {2112 - 501, 1188 - 162}},
      // Origins left of and above the desktop's origin.
      {{-1920, -200, 1920, 1080, 1.0}, {-456, 880 - 148}},
      {{-2560, -1440, 2560, 1440, 1.5}, {-684, -222}},
      // A scale that is not a number counts as nothing.
      {{0, 0, 1920, 1080, std::nan("")}, {1920, 1080}},
      // Products beyond the 32-bit range clamp; the sums then wrap.
      {{0, 0, 1920, 1080, 1e12}, {1920 + 2, 1080 + 2}},
      {{0, 0, 1920, 1080, -1e12}, {1920 - 0, 1080 - 0}},
      {{0, 0, 1920, 1080, std::numeric_limits<double>::infinity()}, {1922, 1082}},
      {{max, min, 0, 0, 1.0}, {max - 456, max - 147}},
  };
  // At 1e12 both products clamp to the int32 maximum and their sum wraps to -2, giving 1920 + 2;
  // at -1e12 the doubled minimum wraps to 0.
  for (const auto& c : cases) {
    const Point got = panel_position(c.monitor);
    EXPECT_EQ(got.x, c.expected.x)
        << c.monitor.x << "," << c.monitor.width << " @" << c.monitor.scale;
    EXPECT_EQ(got.y, c.expected.y)
        << c.monitor.y << "," << c.monitor.height << " @" << c.monitor.scale;
  }
}

TEST(PanelPosition, ScaledLengthTruncatesTowardZeroAndClamps) {
  EXPECT_EQ(scaled_length(16, 1.1), 17);    // 17.6
  EXPECT_EQ(scaled_length(440, 1.1), 484);  // 484.00000000000006
  EXPECT_EQ(scaled_length(72, 1.1), 79);    // 79.2
  EXPECT_EQ(scaled_length(76, 1.1), 83);    // 83.6
  EXPECT_EQ(scaled_length(76, 1.25), 95);   // 95, never rounded up from x.5 either
  EXPECT_EQ(scaled_length(16, 1.4999), 23);
  EXPECT_EQ(scaled_length(16, -1.1), -17);
  EXPECT_EQ(scaled_length(16, std::nan("")), 0);
  // A product far beyond the int32 range clamps instead of wrapping.
  EXPECT_EQ(scaled_length(16, 1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(scaled_length(16, -1e300), std::numeric_limits<std::int32_t>::min());
}

// Both agent windows start hidden, unfocused, borderless, transparent and on top, with no start
// scripts.
TEST(AgentWindows, SettingsOfBothWindows) {
  for (const WindowSettings& s : {overlay_settings(), panel_settings()}) {
    EXPECT_FALSE(s.resizable);
    EXPECT_FALSE(s.decorations);
    EXPECT_FALSE(s.shadow);
    EXPECT_TRUE(s.always_on_top);
    EXPECT_TRUE(s.skip_taskbar);
    EXPECT_FALSE(s.focused);
    EXPECT_FALSE(s.visible);
    EXPECT_TRUE(s.transparent);
    EXPECT_FALSE(s.centred);
    EXPECT_TRUE(s.start_scripts.empty());
  }
  const WindowSettings overlay = overlay_settings();
  EXPECT_EQ(overlay.label, "pc-overlay");
  EXPECT_EQ(overlay.page, "pc-overlay.html");
  EXPECT_EQ(overlay.title, "Kavren AI");
  // The overlay has no fixed size: begin sizes it to the monitor, as the first begin's log shows.
  EXPECT_FALSE(overlay.inner_size.has_value());
  EXPECT_TRUE(overlay.click_through);
  const WindowSettings panel = panel_settings();
  EXPECT_FALSE(panel.click_through);
  EXPECT_EQ(panel.label, "pc-panel");
  EXPECT_EQ(panel.page, "pc-panel.html");
  EXPECT_EQ(panel.title, "Kavren AI \u2014 boshqaruv");
  ASSERT_TRUE(panel.inner_size.has_value());
  // 440 × 76 is the unscaled bar size that panel_position scales.
  EXPECT_EQ(panel.inner_size->width, 440);
  EXPECT_EQ(panel.inner_size->height, 76);
}

// The first value sent is the one received; a wait with nothing sent fails only after its whole
// limit; dropping every sender copy ends the wait early with the closed-channel text.
TEST(ReplyChannel, ReplyTimeoutAndDroppedSender) {
  {
    auto [sender, receiver] = reply_channel();
    std::thread later([s = sender] {
      std::this_thread::sleep_for(20ms);
      s.send(Error{"first"});
      s.send({});  // one shot: ignored
    });
    EXPECT_EQ(receiver.wait(10s).error(), "first");
    later.join();
  }
  {
    auto [sender, receiver] = reply_channel();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.wait(50ms).error(), "timed out waiting on channel");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    sender.send({});  // after the wait: discarded, no harm
  }
  {
    auto [sender, receiver] = reply_channel();
    // Every copy must go before the channel counts as closed.
    std::optional<ReplySender> copy(sender);
    { auto gone = std::move(sender); }
    std::thread dropper([&] {
      std::this_thread::sleep_for(20ms);
      // Dropping the last copy closes the channel, so the receiver fails long before its
      // ten-second limit.
      copy.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.wait(10s).error(), "channel is empty and sending half is closed");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    dropper.join();
  }
}

// A host holding only the main window, and an exclusion that refuses every request.
struct ControlMode : ::testing::Test {
  fake::FakeHost host;
  RecordingExclusion exclusion{host};
  void SetUp() override { host.add_window("main"); }
  // Serves posted work at once, as an idle main thread would.
  Result<void> begin() {
    // Without this, posted work waits for run_posted and begin times out, as the posting test
    // shows.
    host.run_posts_at_once(true);
    return begin_control_mode(host, exclusion);
  }
};

TEST_F(ControlMode, FirstBeginBuildsPlacesThenShows) {
  // At 1.25 the bar's corner is -1280 + 2560 - 570 = 710 and 0 + 1440 - 185 = 1255.
  host.set_monitor(std::optional<MonitorArea>{MonitorArea{-1280, 0, 2560, 1440, 1.25}});
  ASSERT_TRUE(begin().ok());
  // Both windows are prepared before main is excluded and minimised, and nothing is shown until
  // then; the overlay is made click-through again after it is shown, then started with aiStart
  // before the bar appears.
  EXPECT_EQ(host.log(), (Log{
                            "build pc-overlay",
                            "position pc-overlay -1280 0",
                            "size pc-overlay 2560 1440",
                            "click-through pc-overlay on",
                            "exclude pc-overlay",
                            "build pc-panel",
                            "position pc-panel 710 1255",
                            "exclude pc-panel",
                            "exclude main",
                            "minimise main",
                            "show pc-overlay",
                            "click-through pc-overlay on",
                            "state pc-overlay window.aiStart && aiStart()",
                            "show pc-panel",
                        }));
  ASSERT_EQ(host.built().size(), 2u);
  EXPECT_EQ(host.built()[0].title, "Kavren AI");
  EXPECT_EQ(host.built()[1].title, "Kavren AI \u2014 boshqaruv");
}

TEST_F(ControlMode, SecondBeginOnlyReplacesAndAGoneWindowIsBuiltAgain) {
  ASSERT_TRUE(begin().ok());
  host.clear_log();
  // At 1.0 the bar goes to 1920 - 456 = 1464 and 1080 - 148 = 932; the second begin moves and
  // resizes but builds nothing.
  host.set_monitor(std::optional<MonitorArea>{MonitorArea{0, 0, 1920, 1080, 1.0}});
  ASSERT_TRUE(begin().ok());
  const Log log = host.log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("build", 0) == 0; }),
            0);
  EXPECT_NE(std::find(log.begin(), log.end(), "position pc-panel 1464 932"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "size pc-overlay 1920 1080"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "size pc-panel 440 76"), log.end())
      << "the bar keeps whatever size it has";

  host.remove_window("pc-panel");
  host.clear_log();
  ASSERT_TRUE(begin().ok());
  // The overlay still exists, so its position, size, click-through and exclude steps come first
  // and the bar's build is the fifth entry.
  EXPECT_EQ(host.log()[4], "build pc-panel");
}

// A failing monitor query passes on its own text, an absent monitor gives a fixed message, and a
// failed build stops the course; nothing is ever shown or minimised.
TEST_F(ControlMode, PreparationFailuresEndBeforeAnythingIsShown) {
  struct Case {
    std::function<void(fake::FakeHost&)> arrange;
    std::string text;
    Log log;
  } cases[] = {
      {[](fake::FakeHost& h) { h.set_monitor(Error{"the display went away"}); },
       "the display went away",
       {}},
      {[](fake::FakeHost& h) { h.set_monitor(std::optional<MonitorArea>{}); },
       "Monitor topilmadi",
       {}},
      {[](fake::FakeHost& h) { h.fail_build("pc-overlay", "no visual"); }, "no visual", {}},
      // The overlay stays as placed when the bar cannot be built.
      {[](fake::FakeHost& h) { h.fail_build("pc-panel", "out of memory"); },
       "out of memory",
       {"build pc-overlay", "position pc-overlay 0 0", "size pc-overlay 1920 1080",
        "click-through pc-overlay on", "exclude pc-overlay"}},
  };
  for (auto& c : cases) {
    // A fresh host per case, so no window from an earlier case is reused.
    fake::FakeHost h;
    RecordingExclusion ex{h};
    h.add_window("main");
    c.arrange(h);
    h.run_posts_at_once(true);
    EXPECT_EQ(begin_control_mode(h, ex).error(), c.text);
    EXPECT_EQ(h.log(), c.log) << c.text;
  }
}

TEST_F(ControlMode, PostingFailsTimesOutOrIsDropped) {
  host.fail_post("the main loop has ended");
  EXPECT_EQ(begin_control_mode(host, exclusion).error(), "the main loop has ended");
  // An empty text lets posting succeed again, as the timeout that follows shows.
  host.fail_post("");

  // Nobody runs the posted work: the wait ends at its limit...
  EXPECT_EQ(begin_control_mode(host, exclusion, 30ms).error(), "timed out waiting on channel");
  EXPECT_TRUE(host.log().empty());
  // ...and the work, run late, still prepares the windows, hidden.
  EXPECT_EQ(host.run_posted(), 1);
  EXPECT_TRUE(host.has_window("pc-overlay") && host.has_window("pc-panel"));
  const Log late = host.log();
  EXPECT_EQ(std::find(late.begin(), late.end(), "show pc-overlay"), late.end());

  // Work destroyed unrun closes the channel at once, long before the limit.
  host.clear_log();
  // Destroying the unrun work drops the channel's sender, which the receiver sees as closed.
  std::thread dropper([&] {
    std::this_thread::sleep_for(30ms);
    host.drop_posted();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(begin_control_mode(host, exclusion, 10s).error(),
            "channel is empty and sending half is closed");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  dropper.join();
  EXPECT_TRUE(host.log().empty());
}

TEST_F(ControlMode, EndHidesRestoresAndSkipsWhatIsMissing) {
  // With nothing begun, ending only restores main: unminimised, shown and focused, with the
  // missing agent windows skipped.
  end_control_mode(host);
  EXPECT_EQ(host.log(), (Log{"unminimise main", "show main", "focus main"}));

  ASSERT_TRUE(begin().ok());
  host.clear_log();
  end_control_mode(host);
  // After a begin, the overlay's page is told to stop before both agent windows are hidden, and
  // main comes back last.
  EXPECT_EQ(host.log(), (Log{"state pc-overlay window.aiStop && aiStop()", "hide pc-overlay",
                             "hide pc-panel", "unminimise main", "show main", "focus main"}));

  // Nothing to post to any more: still no failure.
  host.fail_post("the main loop has ended");
  // end_control_mode returns nothing, so this checks only that the call completes.
  end_control_mode(host);
}

TEST(ControlModeCommands, FlagsStaySetOnFailureAndTheCourseRunsThroughTheDispatcher) {
  testing::Harness h;
  RecordingExclusion exclusion{h.host};
  // Puts the begin and end courses into the work slots the commands call, with the refusing
  // exclusion.
  fill_control_mode_work(h.commands.work, exclusion);
  h.host.add_window("main");
  h.host.run_posts_at_once(true);

  h.host.set_monitor(std::optional<MonitorArea>{});
  // STOP set beforehand shows that pc_begin clears it even when the course then fails.
  STOP.store(true);
  EXPECT_EQ(h.call("pc_begin"), "error: Monitor topilmadi");
  EXPECT_FALSE(STOP.load());
  // ACTIVE stays on after the failed begin, so pc_stopped answers false.
  EXPECT_TRUE(ACTIVE.load());
  EXPECT_EQ(h.call("pc_stopped"), "false");
  // The failed begin recorded no pause; the successful one below records a single 450 ms pause
  // through sleep_blocking.
  EXPECT_TRUE(h.recorded_pauses().empty());
  EXPECT_FALSE(h.host.has_window("pc-overlay"));

  h.host.set_monitor(std::optional<MonitorArea>{MonitorArea{0, 0, 1920, 1080, 1.0}});
  EXPECT_EQ(h.call("pc_begin"), "null");
  EXPECT_EQ(h.recorded_pauses(), std::vector<std::uint64_t>{450});
  EXPECT_EQ(h.call("pc_say", {{"text", "salom"}}), "null");
  // The status text reaches the bar as a JSON string inside the setStatus call.
  EXPECT_EQ(h.host.scripts_in("pc-panel").back(), "window.setStatus && setStatus(\"salom\")");

  EXPECT_EQ(h.call("pc_end"), "null");
  EXPECT_FALSE(ACTIVE.load());
  EXPECT_EQ(h.host.log().back(), "focus main");
  // Once control mode has ended, pc_stopped answers true.
  EXPECT_EQ(h.call("pc_stopped"), "true");
}

// A page loaded anew after its web process ended gets back what control
// mode gave it, and nothing else: on or off in the overlay (an action's
// caption passes), the latest status line in the bar.
TEST(ControlModeCommands, ReloadedAgentPagesGetTheirStateBack) {
  testing::Harness h;
  RecordingExclusion exclusion{h.host};
  fill_control_mode_work(h.commands.work, exclusion);
  h.host.add_window("main");
  h.host.run_posts_at_once(true);
  // Clears the log, reloads both agent pages and returns what the host did, which is the state
  // replayed into each page.
  const auto reload_agent_pages = [&] {
    h.host.clear_log();
    h.host.reload_page("pc-overlay");
    h.host.reload_page("pc-panel");
    return h.host.log();
  };

  ASSERT_EQ(h.call("pc_begin"), "null");
  // Right after begin only the overlay's aiStart is replayed; the bar gets nothing.
  EXPECT_EQ(reload_agent_pages(),
            (Log{"reload pc-overlay", "script pc-overlay window.aiStart && aiStart()",
                 "reload pc-panel"}))
      << "a bar that was never given a status line loads with its own";

  ASSERT_EQ(h.call("pc_say", {{"text", "birinchi"}}), "null");
  ASSERT_EQ(h.call("pc_act", {{"action", {{"type", "click"}}}}), "null");
  // With an action between two status lines, only the latest line is replayed and the overlay
  // still gets just aiStart.
  ASSERT_EQ(h.call("pc_say", {{"text", "ikkinchi"}}), "null");
  EXPECT_EQ(
      reload_agent_pages(),
      (Log{"reload pc-overlay", "script pc-overlay window.aiStart && aiStart()", "reload pc-panel",
           "script pc-panel window.setStatus && setStatus(\"ikkinchi\")"}));

  ASSERT_EQ(h.call("pc_stop"), "null");
  // pc_stop keeps the stopping script as the bar's state in place of the last status line.
  EXPECT_EQ(h.host.kept_state("pc-panel"), std::string(STOPPING_SCRIPT));
  ASSERT_EQ(h.call("pc_end"), "null");
  // After pc_end the overlay replays aiStop and the bar still replays the stopping script.
  EXPECT_EQ(reload_agent_pages(),
            (Log{"reload pc-overlay", "script pc-overlay window.aiStop && aiStop()",
                 "reload pc-panel", "script pc-panel " + std::string(STOPPING_SCRIPT)}));
}

}  // namespace
}  // namespace kavren

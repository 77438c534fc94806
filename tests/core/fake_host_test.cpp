/*
 * Checks the fake host that other tests use for windows, scripts, scale factors and posted work,
 * and the Responder that carries one answer back to a caller. Windows exist only once added, and
 * scripts and scales are looked up by window label. Posted callbacks wait in a queue until
 * run_posted drains them.
 */
#include "platform/fake/fake_host.h"

#include <gtest/gtest.h>

#include "main/call.h"
#include "main/work.h"

namespace kavren {
namespace {

TEST(FakeHost, DropsScriptsForMissingWindowsAndRecordsTheRest) {
  fake::FakeHost host;
  // A script for a window not yet added still reports true but is not recorded, so scripts() below
  // holds only the later run.
  EXPECT_TRUE(host.run_script(PANEL_LABEL, "a()"));
  host.add_window(std::string(PANEL_LABEL));
  EXPECT_TRUE(host.has_window(PANEL_LABEL));
  EXPECT_FALSE(host.has_window(OVERLAY_LABEL));
  EXPECT_TRUE(host.run_script(PANEL_LABEL, "b()"));
  // The panel label is recorded as "pc-panel".
  EXPECT_EQ(host.scripts(), (std::vector<fake::ScriptRun>{{"pc-panel", "b()"}}));
}

TEST(FakeHost, ScaleAnswersFromTableAndFailsForMissingWindow) {
  fake::FakeHost host;
  EXPECT_FALSE(host.scale_factor(OVERLAY_LABEL).ok());
  host.add_window(std::string(OVERLAY_LABEL));
  // An added window answers 1.0 until set_scale changes it; fail_scale then makes it answer the
  // given error instead.
  EXPECT_EQ(*host.scale_factor(OVERLAY_LABEL), 1.0);
  host.set_scale(std::string(OVERLAY_LABEL), 1.25);
  EXPECT_EQ(*host.scale_factor(OVERLAY_LABEL), 1.25);
  host.fail_scale(std::string(OVERLAY_LABEL), "no monitor");
  EXPECT_EQ(host.scale_factor(OVERLAY_LABEL).error(), "no monitor");
}

TEST(FakeHost, PostedWorkRunsOnlyWhenDrained) {
  fake::FakeHost host;
  int ran = 0;
  ASSERT_TRUE(host.post([&] { ++ran; }).ok());
  EXPECT_EQ(ran, 0);
  // run_posted returns how many callbacks it ran.
  EXPECT_EQ(host.run_posted(), 1);
  EXPECT_EQ(ran, 1);
  host.fail_post("loop gone");
  EXPECT_EQ(host.post([&] { ++ran; }).error(), "loop gone");
}

TEST(Responder, AnswersOnceOnly) {
  std::vector<Result<nlohmann::json>> answers;
  Responder responder([&](Result<nlohmann::json> r) { answers.push_back(std::move(r)); });
  ASSERT_TRUE(responder.pending());
  // Only the first of reject and resolve reaches the callback; the later resolve is dropped.
  responder.reject("first");
  responder.resolve(nullptr);
  EXPECT_FALSE(responder.pending());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error(), "first");
}

}  // namespace
}  // namespace kavren

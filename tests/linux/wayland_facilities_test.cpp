#include "platform/linux/wayland_facilities.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"
#include "platform/linux/x11_platform.h"

namespace kavren {
namespace {

class WaylandFacilitiesTest : public ::testing::Test {
 protected:
  x11::DesktopPlatform desktop;
  fake::FakeOpener opener;
  fake::FakeProcesses processes;
};

TEST_F(WaylandFacilitiesTest, OnWaylandEveryCaptureAndEveryActionSaysItCannot) {
  Work work = make_work(desktop.facilities(opener, processes, true));
  EXPECT_EQ(work.capture_preview().error(), NO_CAPTURE_ON_WAYLAND);
  EXPECT_EQ(work.capture_full().error(), NO_CAPTURE_ON_WAYLAND);

  // Before an action is looked at: a move without a position, which does
  // nothing elsewhere, and actions that would fail for their own reasons.
  const char* types[] = {"click", "double_click", "right_click", "click_restore", "move", "scroll",
                         "drag",  "type",         "key",         "no-such-action"};
  for (const char* type : types) {
    Action action;
    action.type = type;
    auto done = work.perform_action(action);
    ASSERT_FALSE(done.ok()) << type;
    EXPECT_EQ(done.error(), NO_INPUT_ON_WAYLAND) << type;
  }
  Action placed;
  placed.type = "click";
  placed.x = 10;
  placed.y = 10;
  EXPECT_EQ(work.perform_action(placed).error(), NO_INPUT_ON_WAYLAND);
}

}  // namespace
}  // namespace kavren

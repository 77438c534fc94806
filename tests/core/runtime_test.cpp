#include "main/runtime.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "command_harness.h"
#include "gate.h"

namespace kavren {
namespace {

using nlohmann::json;
using testing::Gate;
using testing::Harness;

// Five pc_wait calls, one worker thread: the waits all sleep at the same time
// and a screenshot, a find and a pc_say finish while they are still asleep.
TEST(Runtime, WaitsDoNotHoldUpOtherCommands) {
  Harness h(Runtime::Options{1, Runtime::BLOCKING_CAP, std::chrono::milliseconds(10000)});
  h.control_mode_on();
  Gate asleep;
  h.commands.sleep_blocking = [&](std::uint64_t) { asleep.pass(); };
  std::vector<std::future<Result<json>>> waits;
  for (int i = 0; i < 5; ++i) waits.push_back(h.start("pc_wait", json{{"ms", 5000}}));
  ASSERT_TRUE(asleep.wait_for_arrivals(5)) << "the pauses ran one after another";

  EXPECT_EQ(h.call("pc_screenshot"), R"({"preview":true})");
  EXPECT_EQ(h.call("pc_find", json{{"query", "q"}}), R"(["q"])");
  EXPECT_EQ(h.call("pc_say", json{{"text", "t"}}), "null");
  for (auto& wait : waits) {
    EXPECT_EQ(wait.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
  asleep.open();
  for (auto& wait : waits) EXPECT_EQ(testing::answer_text(Harness::wait(std::move(wait))), "null");
}

// Two searches at once both run before either ends.
TEST(Runtime, SameCommandRunsTwiceAtOnce) {
  Harness h;
  h.control_mode_on();
  Gate searching;
  h.commands.work.find_items = [&](std::string query) -> Result<json> {
    searching.pass();
    return json::array({query});
  };
  auto first = h.start("pc_find", json{{"query", "a"}});
  auto second = h.start("pc_find", json{{"query", "b"}});
  ASSERT_TRUE(searching.wait_for_arrivals(2));
  searching.open();
  EXPECT_EQ(testing::answer_text(Harness::wait(std::move(first))), R"(["a"])");
  EXPECT_EQ(testing::answer_text(Harness::wait(std::move(second))), R"(["b"])");
}

TEST(Runtime, FloodQueuesAtTheCapAndEveryCallFinishes) {
  Harness h(Runtime::Options{2, 3, std::chrono::milliseconds(10000)});
  Gate asleep;
  h.commands.sleep_blocking = [&](std::uint64_t) { asleep.pass(); };
  std::vector<std::future<Result<json>>> waits;
  for (int i = 0; i < 20; ++i) waits.push_back(h.start("pc_wait", json{{"ms", 1}}));
  ASSERT_TRUE(asleep.wait_for_arrivals(3));
  EXPECT_EQ(asleep.arrived(), 3) << "only three threads may sleep at once";
  EXPECT_EQ(h.runtime.blocking_threads(), 3u);
  asleep.open();
  for (auto& wait : waits) EXPECT_EQ(testing::answer_text(Harness::wait(std::move(wait))), "null");
  EXPECT_EQ(asleep.arrived(), 20);
  EXPECT_EQ(h.runtime.blocking_peak(), 3u);
}

TEST(Runtime, IdleBlockingThreadsRetire) {
  Runtime runtime(Runtime::Options{1, 8, std::chrono::milliseconds(1)});
  std::promise<void> done;
  runtime.run_blocking([] {}, [&](std::optional<std::uint64_t>) { done.set_value(); });
  done.get_future().wait();
  // Retiring takes one idle period; poll rather than assume a duration.
  for (int i = 0; i < 10000 && runtime.blocking_threads() != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(runtime.blocking_threads(), 0u);
  // A retired pool starts again on demand.
  std::promise<bool> again;
  runtime.run_blocking([] {}, [&](std::optional<std::uint64_t> id) { again.set_value(!id); });
  EXPECT_TRUE(again.get_future().get());
}

// Shutting down drops work that has not started: a command reports the
// cancellation, a pause counts as done, and running work finishes first.
TEST(Runtime, ShutdownCancelsUnstartedWork) {
  fake::FakeHost host;
  std::optional<Runtime> runtime(std::in_place, Runtime::Options{1, 1, std::chrono::seconds(10)});
  Commands commands{host, *runtime, {}};
  STOP.store(false);
  ACTIVE.store(true);
  Gate listing;
  commands.work.list_place = [&](std::string) -> Result<json> {
    listing.pass();
    return json("listed");
  };
  commands.work.find_items = [](std::string) -> Result<json> { return json("never"); };
  commands.sleep_blocking = [](std::uint64_t) { ADD_FAILURE() << "the pause never starts"; };

  auto start = [&](const char* name, json arguments) {
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto future = promise->get_future();
    Call call{name, JsonArguments{std::move(arguments), {}, {}},
              Responder([promise](Result<json> answer) { promise->set_value(std::move(answer)); })};
    EXPECT_TRUE(dispatch_command(call, commands));
    return future;
  };
  auto list = start("pc_list", json{{"path", "/"}});
  ASSERT_TRUE(listing.wait_for_arrivals(1));
  auto find = start("pc_find", json{{"query", "q"}});
  auto wait = start("pc_wait", json{{"ms", 10}});
  // With one worker, a job posted now runs only after the find and wait tasks
  // have handed their work to the blocking pool, where it queues.
  std::promise<void> behind;
  runtime->post([&] { behind.set_value(); });
  behind.get_future().wait();
  std::thread closer([&] { runtime.reset(); });
  EXPECT_EQ(testing::answer_text(Harness::wait(std::move(find))), "error: task 2 was cancelled");
  EXPECT_EQ(testing::answer_text(Harness::wait(std::move(wait))), "null");
  listing.open();
  closer.join();
  EXPECT_EQ(testing::answer_text(Harness::wait(std::move(list))), R"("listed")");
}

}  // namespace
}  // namespace kavren

// Calls commands the way the bridge does, on a fake host, and collects the
// answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "main/call.h"
#include "main/commands.h"
#include "main/dispatch.h"
#include "main/flags.h"
#include "platform/fake/fake_host.h"

namespace kavren::testing {

using nlohmann::json;

// What a call was answered with: a JSON text or "error: TEXT".
inline std::string answer_text(const Result<json>& answer) {
  return answer ? answer->dump() : "error: " + answer.error();
}

struct Harness {
  explicit Harness(Runtime::Options options = {}) : runtime(options) {
    STOP.store(false);
    ACTIVE.store(false);
    commands.sleep_blocking = [this](std::uint64_t ms) {
      std::lock_guard lock(mutex);
      pauses.push_back(ms);
    };
    // Every slot answers something recognisable until a test replaces it.
    Work& work = commands.work;
    work.perform_action = [](Action) -> Result<void> { return {}; };
    work.capture_preview = []() -> Result<json> { return json{{"preview", true}}; };
    work.capture_full = []() -> Result<json> { return json{{"full", true}}; };
    work.find_items = [](std::string query) -> Result<json> { return json::array({query}); };
    work.list_place = [](std::string path) -> Result<json> { return json{{"path", path}}; };
    work.launch_program = [](std::string) -> Result<void> { return {}; };
    work.paint_image = [](std::string png) -> Result<json> { return json{{"png", png}}; };
    work.open_path = [](Host&, std::string, std::optional<std::string>) -> Result<void> {
      return {};
    };
    work.begin = [](Host&) -> Result<void> { return {}; };
    work.end = [](Host&) {};
  }
  void control_mode_on() {
    STOP.store(false);
    ACTIVE.store(true);
  }

  // Dispatches and returns the future answer; fails the test if the name was
  // not taken.
  std::future<Result<json>> start(const std::string& name, Arguments arguments) {
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto future = promise->get_future();
    Call call{name, std::move(arguments),
              Responder([promise](Result<json> answer) { promise->set_value(std::move(answer)); })};
    EXPECT_TRUE(dispatch_command(call, commands)) << name;
    return future;
  }
  std::future<Result<json>> start(const std::string& name, json arguments = json::object()) {
    return start(name, Arguments(JsonArguments{std::move(arguments), {}, {}}));
  }

  // Dispatches and waits for the answer.
  std::string call(const std::string& name, json arguments = json::object()) {
    return answer_text(wait(start(name, std::move(arguments))));
  }
  std::string call(const std::string& name, Arguments arguments) {
    return answer_text(wait(start(name, std::move(arguments))));
  }

  static Result<json> wait(std::future<Result<json>> future) {
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      return Error{"no answer"};
    }
    return future.get();
  }

  std::vector<std::uint64_t> recorded_pauses() {
    std::lock_guard lock(mutex);
    return pauses;
  }

  fake::FakeHost host;
  std::mutex mutex;
  std::vector<std::uint64_t> pauses;
  Commands commands{host, runtime, {}};
  // Last, so that it drains every task before what the tasks use goes.
  Runtime runtime;
};

}  // namespace kavren::testing

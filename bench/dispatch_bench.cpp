// What a call costs on the thread that delivers calls: the name match, an
// inline command, and the link rule at its size limit.
#include <benchmark/benchmark.h>

#include <string>

#include "main/call.h"
#include "main/commands.h"
#include "main/dispatch.h"
#include "main/links.h"
#include "platform/fake/fake_host.h"

namespace {

using namespace kavren;

void BM_DispatchUnknownName(benchmark::State& state) {
  fake::FakeHost host;
  Runtime runtime(Runtime::Options{1, 1, std::chrono::milliseconds(1000)});
  Commands commands{host, runtime, {}};
  Call call{"pc_screenshots", JsonArguments{}, Responder()};
  for (auto _ : state) benchmark::DoNotOptimize(dispatch_command(call, commands));
}
BENCHMARK(BM_DispatchUnknownName);

void BM_DispatchPcStopped(benchmark::State& state) {
  fake::FakeHost host;
  Runtime runtime(Runtime::Options{1, 1, std::chrono::milliseconds(1000)});
  Commands commands{host, runtime, {}};
  for (auto _ : state) {
    Call call{"pc_stopped", JsonArguments{}, Responder([](Result<nlohmann::json>) {})};
    benchmark::DoNotOptimize(dispatch_command(call, commands));
  }
}
BENCHMARK(BM_DispatchPcStopped);

void BM_IsAllowedLinkAtLimit(benchmark::State& state) {
  const std::string link = "  https://" + std::string(1992, 'A') + "  ";
  for (auto _ : state) benchmark::DoNotOptimize(is_allowed_link(link));
}
BENCHMARK(BM_IsAllowedLinkAtLimit);

}  // namespace
BENCHMARK_MAIN();

// Serving a built-in page (a fresh Brotli decode each time), the access check
// and reading a bridge message.
#include <benchmark/benchmark.h>

#include "codec/asset_store.h"
#include "shell/access.h"
#include "shell/bridge_message.h"

namespace {

using namespace kavren;

void BM_ServeStartPage(benchmark::State& state) {
  BuiltInAssetSet store(brotli_decode);
  for (auto _ : state) benchmark::DoNotOptimize(serve_asset("kavren://localhost/", store));
}
BENCHMARK(BM_ServeStartPage);

void BM_ServeLogo(benchmark::State& state) {
  BuiltInAssetSet store(brotli_decode);
  for (auto _ : state)
    benchmark::DoNotOptimize(serve_asset("kavren://localhost/logo.png?v=2", store));
}
BENCHMARK(BM_ServeLogo);

void BM_AccessCheckRemote(benchmark::State& state) {
  const AccessTable table = build_access_table();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        check_access(table, "pc_stopped", "main", "main", "https://kavren.uz/app/chat?id=1"));
  }
}
BENCHMARK(BM_AccessCheckRemote);

void BM_ReadBridgeMessage(benchmark::State& state) {
  BridgeMessage message;
  message.is_object = true;
  message.key = "0123456789abcdefghij";
  message.command = "pc_act";
  message.args = R"({"action":{"type":"click","x":100,"y":200}})";
  for (auto _ : state)
    benchmark::DoNotOptimize(read_bridge_message(message, "0123456789abcdefghij"));
}
BENCHMARK(BM_ReadBridgeMessage);

}  // namespace

BENCHMARK_MAIN();

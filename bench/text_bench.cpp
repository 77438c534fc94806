// Text helpers run on every command's arguments: lower-casing queries and
// names, trimming, and quoting captions.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"

namespace {

std::string repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

const std::string ASCII_NAME = repeat("Google Chrome Setup ", 64);
const std::string CYRILLIC_NAME = repeat(
    "\u0423\u0434\u0430\u043B\u0438\u0442\u044C "
    "\u041F\u0420\u041E\u0413\u0420\u0410\u041C\u041C\u0423 ",
    64);
const std::string GREEK_NAME = repeat("\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3 ", 64);
const std::string CAPTION = repeat("Fayl \"C:\\Users\\Ali\\Hujjatlar\"\n", 16);

void BM_ToLowerUnicodeAscii(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::to_lower_unicode(ASCII_NAME));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ASCII_NAME.size()));
}
BENCHMARK(BM_ToLowerUnicodeAscii);

void BM_ToLowerUnicodeCyrillic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::to_lower_unicode(CYRILLIC_NAME));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CYRILLIC_NAME.size()));
}
BENCHMARK(BM_ToLowerUnicodeCyrillic);

void BM_ToLowerUnicodeGreekSigma(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::to_lower_unicode(GREEK_NAME));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GREEK_NAME.size()));
}
BENCHMARK(BM_ToLowerUnicodeGreekSigma);

void BM_ToLowerAscii(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::to_lower_ascii(ASCII_NAME));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ASCII_NAME.size()));
}
BENCHMARK(BM_ToLowerAscii);

void BM_TrimWhiteSpace(benchmark::State& state) {
  const std::string text = " \u3000\u00A0" + ASCII_NAME + "\u2028\t ";
  for (auto _ : state) benchmark::DoNotOptimize(kavren::trim_white_space(text));
}
BENCHMARK(BM_TrimWhiteSpace);

void BM_JsString(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::js_string(CAPTION));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CAPTION.size()));
}
BENCHMARK(BM_JsString);

void BM_CountScalars(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavren::count_scalars(CYRILLIC_NAME));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CYRILLIC_NAME.size()));
}
BENCHMARK(BM_CountScalars);

}  // namespace

BENCHMARK_MAIN();

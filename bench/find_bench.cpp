// The search over a generated tree of 60,000 entries under the scan roots,
// side by side with find(1) and fdfind walking the same roots in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/find.h"
#include "pc/folders.h"
#include "platform/fake/fake_environment.h"
#include "platform/linux/posix_files.h"

namespace {

namespace fs = std::filesystem;
using namespace kavren;

constexpr std::size_t ENTRIES = 60000;
constexpr const char* QUERY = "notes";

std::size_t count_entries(const fs::path& root) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

struct Tree {
  fs::path home;
  fake::FakeEnvironment env{Flavour::linux};
  posix::PosixFiles files;
  std::string roots;  // the scan roots, quoted for the shell

  Tree() {
    std::string tmpl = (fs::temp_directory_path() / "kavren-find-bench-XXXXXX").string();
    home = mkdtemp(tmpl.data());
    env.vars["HOME"] = home.string();
    env.vars["XDG_DATA_HOME"] = (home / "data").string();
    // The system's own desktop entries are a scan root too: the generated
    // tree makes up the rest of the 60,000.
    std::size_t left = ENTRIES - std::min(ENTRIES, count_entries("/usr/share/applications"));
    const char* places[] = {"Documents", "Desktop", "Downloads", "Pictures"};
    std::size_t made = 0;
    auto make = [&](const fs::path& p, bool folder) {
      if (made == left) return false;
      ++made;
      if (folder) {
        fs::create_directory(p);
      } else {
        std::ofstream(p) << "";
      }
      return true;
    };
    for (const char* place : places) fs::create_directories(home / place);
    for (std::size_t i = 0; made < left; ++i) {
      const fs::path top = home / places[i % 4] / ("project " + std::to_string(i));
      if (!make(top, true)) break;
      for (int j = 0; j < 10 && made < left; ++j) {
        const fs::path sub = top / ("part-" + std::to_string(j));
        if (!make(sub, true)) break;
        for (int k = 0; k < 98 && made < left; ++k) {
          const std::string name = (k % 50 == 0 ? "meeting notes " : "report ") +
                                   std::to_string(k) + (k % 3 == 0 ? ".pdf" : ".txt");
          make(sub / name, false);
        }
      }
    }
    for (const ScanRoot& root : scan_roots(env, files)) roots += " '" + root.path + "'";
  }
  ~Tree() { fs::remove_all(home); }
};

Tree& tree() {
  static Tree t;
  return t;
}

void BM_find_items(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    Result<nlohmann::json> found = find_items(t.env, t.files, QUERY);
    if (!found.ok() || found->empty()) state.SkipWithError("search found nothing");
    benchmark::DoNotOptimize(found);
  }
}

void run_shell(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  }
}

void BM_find_command(benchmark::State& state) {
  run_shell(state, "find" + tree().roots + " -iname '*" + QUERY + "*' > /dev/null");
}

void BM_fdfind_command(benchmark::State& state) {
  if (std::system("command -v fdfind > /dev/null") != 0) {
    state.SkipWithError("fdfind is not installed (Debian fd-find)");
    return;
  }
  // -u: hidden and ignored files too; one thread, as the search uses one.
  run_shell(state, "fdfind -u -j1 -i '" + std::string(QUERY) + "'" + tree().roots + " > /dev/null");
}

void BM_fdfind_all_threads(benchmark::State& state) {
  if (std::system("command -v fdfind > /dev/null") != 0) {
    state.SkipWithError("fdfind is not installed (Debian fd-find)");
    return;
  }
  run_shell(state, "fdfind -u -i '" + std::string(QUERY) + "'" + tree().roots + " > /dev/null");
}

constexpr int REPETITIONS = 9;

BENCHMARK(BM_find_items)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPETITIONS)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_find_command)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPETITIONS)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_fdfind_command)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPETITIONS)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_fdfind_all_threads)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPETITIONS)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Pelmora's resident memory when an engine floods it with output: the test
// engine plays the first player and writes 100 MB of "info" lines (some
// 100 bytes each, every one with a score) before it answers its first "go";
// a person plays the second player, so after the engine's move Pelmora only
// waits. Measured in one run, in MB:
//   start_mb   resident with the window up, before the game starts;
//   peak_mb    the highest resident size from the game's start to the end;
//   after_mb   resident 10 s after Pelmora has gone quiet again (the
//              engine has answered and the debug view has caught up);
//   peak_over_start_mb, after_over_start_mb: the two differences.
// One command, from the source root, after a release build with
// -DPEL_BENCH=ON (ninja -C build/release Pelmora fake_usi_engine pel_flood):
//   bash tests/xvfb/run.sh 1600x1200x24 build/release/bench/pel_flood
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/pel_xsession.h"

namespace {

using namespace pelsession;

constexpr double kSettleSeconds = 10;
constexpr double kFloodBoundSeconds = 600;

// A "Vm..." field of /proc/<pid>/status in MB; -1 when it cannot be read.
double StatusMb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  return -1;
}

// Starts the kernel's high-water mark of resident memory afresh.
bool ResetPeak(pid_t pid) {
  return static_cast<bool>(std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5");
}

void BM_FloodBeforeFirstGo(benchmark::State& state) {
  const int floodMb = static_cast<int>(state.range(0));
  const std::string root = "/tmp/pel_session." + std::to_string(getpid()) + ".flood";
  Pelmora pel("flood", "EnginePath{ \"" + root + "/fake_usi_engine\" }\n");
  Run("cp -a " PEL_FAKE_ENGINE " " + root + "/fake_usi_engine");
  const std::string done = root + "/flood.done";
  for (auto _ : state) {
    pel.Start(
        {{"FAKE_USI_MODE", "legal"}, {"FAKE_USI_FLOOD_MB", std::to_string(floodMb)}, {"FAKE_USI_FLOOD_DONE", done}});
    if (!pel.WaitPainted(30) || !pel.FindWindow()) return state.SkipWithError("Pelmora did not start");
    Sleep(2);
    const pid_t pid = pel.program.pid;
    const double start = StatusMb(pid, "VmRSS");
    const bool kernelPeak = ResetPeak(pid);
    double peak = start;
    if (!pel.StartGame(true, false)) return state.SkipWithError("the game did not start");
    // Sampled every 10 ms until the engine has written everything and
    // Pelmora has used less than a tenth of a second of CPU in a second.
    const auto t = Clock::now();
    bool quiet = false;
    double cpu = CpuOf(pid);
    auto window = Clock::now();
    while (!quiet && Since(t) < kFloodBoundSeconds) {
      peak = std::max(peak, StatusMb(pid, "VmRSS"));
      Sleep(0.01);
      if (Since(window) >= 1) {
        const double now = CpuOf(pid);
        quiet = Exists(done) && now - cpu < 0.1;
        cpu = now;
        window = Clock::now();
      }
    }
    if (!quiet) return state.SkipWithError("the flood did not end within the bound");
    const auto settle = Clock::now();
    while (Since(settle) < kSettleSeconds) {
      peak = std::max(peak, StatusMb(pid, "VmRSS"));
      Sleep(0.01);
    }
    const double after = StatusMb(pid, "VmRSS");
    if (kernelPeak) peak = std::max(peak, StatusMb(pid, "VmHWM"));
    state.counters["start_mb"] = start;
    state.counters["peak_mb"] = peak;
    state.counters["after_mb"] = after;
    state.counters["peak_over_start_mb"] = peak - start;
    state.counters["after_over_start_mb"] = after - start;
    state.counters["flood_s"] = std::chrono::duration<double>(settle - t).count();
  }
}

BENCHMARK(BM_FloodBeforeFirstGo)->Arg(0)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "pel_flood needs an X server: bash tests/xvfb/run.sh 1600x1200x24 %s\n", argv[0]);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

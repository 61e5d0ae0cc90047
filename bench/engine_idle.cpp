// What tovik and Pelmora's engine link cost while they wait, and how the
// search scales, in one run:
// - tovik's CPU seconds over 5 s idle after "isready", at 1 and 8 threads;
// - the same during 5 s of the other side's turn, after it has answered a
//   "go" of a game in progress;
// - Pelmora's engine link (this process: the pipe readers and the transport
//   threads) with two loaded idle engines, over 5 s;
// - tovik's evaluations per second after 2 s of "go infinite" at 1 and at 8
//   threads, and their ratio, measured several times in turn.
// Every figure carries the machine's 1-minute load average ("load1") beside
// it: on a busy machine the ratio is held down by the other work, and the
// idle figures include the scheduler's noise. The evaluations per CPU second
// at 8 threads over those at 1 ("per_cpu_8to1") tell a lock or shared
// counter apart from a machine that has no cores to give.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "tests/engine/EngineTestProcess.h"

using enginetest::TovikChild;

namespace {

constexpr auto kIdle = std::chrono::seconds(5);
constexpr const char* kPosition = "position startpos moves 7g7f 3c3d 2g2f";

double LoadAverage() {
  std::ifstream f("/proc/loadavg");
  double load = -1;
  f >> load;
  return load;
}

// CPU seconds of every thread of the process so far (from each thread's
// schedstat, in nanoseconds; threads that ended are not counted, so measure
// over spans in which none end).
double CpuSeconds(const std::string& pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
    std::ifstream f(task.path() / "schedstat");
    uint64_t ns = 0;
    if (f >> ns) total += static_cast<double>(ns) * 1e-9;
  }
  return total;
}

double CpuOver(const std::string& pid, std::chrono::milliseconds span) {
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(span);
  return CpuSeconds(pid) - before;
}

bool Start(TovikChild& tovik, benchmark::State& state, int threads) {
  if (!tovik.Running() || !tovik.Ready("setoption name ThreadNum value " + std::to_string(threads))) {
    state.SkipWithError("tovik did not start (is engine/tovik built?)");
    return false;
  }
  return true;
}

// Arg: thread count. After "isready", nothing more.
void BM_TovikIdleAfterReady(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TovikChild tovik;
    if (!Start(tovik, state, threads)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the AI's threads settle
    state.counters["load1"] = LoadAverage();
    state.counters["cpu_s"] = CpuOver(std::to_string(tovik.Pid()), kIdle);
    state.counters["threads"] = tovik.ThreadCount();
    tovik.Quit();
  }
}

// Arg: thread count. A game in progress: tovik has answered its "go" and
// waits while the other side thinks.
void BM_TovikIdleOpponentTurn(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TovikChild tovik;
    if (!Start(tovik, state, threads)) return;
    std::string line;
    tovik.Send("usinewgame");
    tovik.Send(kPosition);
    tovik.Send("go btime 0 wtime 0 byoyomi 1000");
    if (!tovik.ReadUntil("bestmove", line, std::chrono::seconds(30))) {
      state.SkipWithError("no answer");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.counters["load1"] = LoadAverage();
    state.counters["cpu_s"] = CpuOver(std::to_string(tovik.Pid()), kIdle);
    tovik.Quit();
  }
}

// Two engines loaded through the engine link (as a game start loads them),
// ready, then left alone; this process's own CPU is the link's.
void BM_PelmoraLinkTwoIdleEngines(benchmark::State& state) {
  const std::string path = enginetest::TovikPath();
  for (auto _ : state) {
    auto gm = OVV::GameManager::GetInstance();
    std::shared_ptr<OVV::EngineProcessUSI> engines[2];
    for (int side = 0; side < 2; ++side) {
      engines[side] = OVV::LoadEngine(gm->GetPlayer(side), path.c_str(), side);
      if (!engines[side]) {
        state.SkipWithError("the engine did not load (is engine/tovik built?)");
        return;
      }
      engines[side]->SendEngineOptions();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(engines[0]->IsReadyOk() && engines[1]->IsReadyOk()) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!engines[0]->IsReadyOk() || !engines[1]->IsReadyOk()) {
      state.SkipWithError("no readyok");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.counters["load1"] = LoadAverage();
    // The waiting main thread is part of it; it sleeps.
    state.counters["cpu_s"] = CpuOver("self", kIdle);
    for (int side = 0; side < 2; ++side) {
      gm->GetPlayer(side).SetEngine(nullptr);
      engines[side].reset();
    }
  }
}

// Evaluations per second of one 2 s "go infinite" (the nodes of the answer's
// own "info" line over its time); 0 when something failed. cpu: the CPU
// seconds the engine had meanwhile, so that the evaluations per CPU second
// show what the threads cost each other whatever else the machine runs.
double EvaluationsPerSecond(int threads, double& cpu) {
  TovikChild tovik;
  if (!tovik.Running() || !tovik.Ready("setoption name ThreadNum value " + std::to_string(threads))) return 0;
  tovik.Send(kPosition);
  const std::string pid = std::to_string(tovik.Pid());
  const double before = CpuSeconds(pid);
  tovik.Send("go infinite");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  cpu = CpuSeconds(pid) - before;
  tovik.Send("stop");
  std::string line, skipped;
  if (!tovik.ReadUntil("bestmove", line, std::chrono::seconds(30), nullptr, &skipped)) return 0;
  tovik.Quit();
  // The last "info time T ... nodes N" line before the answer.
  std::istringstream lines(skipped);
  std::string info;
  double eps = 0;
  while (std::getline(lines, info)) {
    std::istringstream words(info);
    std::string w;
    int64_t time = -1, nodes = -1;
    while (words >> w) {
      if (w == "time") words >> time;
      if (w == "nodes") words >> nodes;
    }
    if (time > 0 && nodes >= 0) eps = static_cast<double>(static_cast<uint32_t>(nodes)) * 1000.0 / time;
  }
  return eps;
}

// Arg: rounds; each round measures 1 thread and then 8 threads.
void BM_TovikScaling8To1(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<double> ratios;
    double one = 0, eight = 0, loads = 0, perCpu = 0;
    for (int r = 0; r < rounds; ++r) {
      loads += LoadAverage();
      double cpuA = 0, cpuB = 0;
      const double a = EvaluationsPerSecond(1, cpuA);
      const double b = EvaluationsPerSecond(8, cpuB);
      if (a <= 0 || b <= 0 || cpuA <= 0 || cpuB <= 0) {
        state.SkipWithError("no search figures");
        return;
      }
      one += a;
      eight += b;
      ratios.push_back(b / a);
      state.counters["ratio_" + std::to_string(r + 1)] = b / a;
      // Evaluations per CPU second at 8 threads over those at 1: 1 when the
      // threads do not slow each other down.
      perCpu += (b / cpuB) / (a / cpuA);
      state.counters["cpu_1_s"] = cpuA;
      state.counters["cpu_8_s"] = cpuB;
    }
    state.counters["per_cpu_8to1"] = perCpu / rounds;
    std::sort(ratios.begin(), ratios.end());
    state.counters["load1"] = loads / rounds;
    state.counters["eps_1"] = one / rounds;
    state.counters["eps_8"] = eight / rounds;
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_best"] = ratios.back();
  }
}

}  // namespace

BENCHMARK(BM_TovikIdleAfterReady)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikIdleOpponentTurn)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PelmoraLinkTwoIdleEngines)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikScaling8To1)->Arg(3)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

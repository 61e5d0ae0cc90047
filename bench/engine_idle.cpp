// What tovik and Pelmora's engine link cost while they wait, and how the
// search scales, in one run:
// - tovik's CPU seconds over 5 s idle after "isready", at 1 and 8 threads;
// - the same during 5 s of the other side's turn, after it has answered a
//   "go" of a game in progress;
// - tovik in grid mode: a server alone, and a server with a master;
// - Pelmora's engine link (this process: the pipe readers and the transport
//   threads) with two loaded idle engines, over 5 s;
// - tovik's evaluations per second after 2 s of "go infinite" at 1 and at 8
//   threads, and their ratio, measured several times in turn, with a
//   USI_Hash that 8 threads do not fill in 2 s (a full pool idles the
//   threads, and the ratio would tell the pool's size, not the threads'
//   scaling); the first search of a process and the second (its memory
//   already there, as at every later move of a game); once more with the
//   default USI_Hash beside it.
// Every figure carries the machine's 1-minute load average ("load1") beside
// it: on a busy machine the ratio is held down by the other work, and the
// idle figures include the scheduler's noise. The evaluations per CPU second
// at 8 threads over those at 1 ("per_cpu_8to1") tell a lock or shared
// counter apart from a machine that has no cores to give; the ratio 8
// separate one-thread processes reach ("ceiling_8_processes") tells what
// the machine gives work that shares nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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

// Grid mode: a server alone, then a server with a master connected (the
// server reports its root moves to the master every 2 s). CPU seconds of
// both processes over 5 s, with nothing else asked of them.
void BM_TovikIdleGrid(benchmark::State& state) {
  for (auto _ : state) {
    TovikChild server;
    if (!Start(server, state, 1)) return;
    std::string line, said;
    server.Send("setoption name GridMode value server");
    server.Send("isready");
    if (!server.ReadUntil("readyok", line, std::chrono::seconds(30), nullptr, &said) ||
        said.find("grid mode") != std::string::npos) {
      state.SkipWithError("the grid server did not start (is its port free?)");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.counters["load1"] = LoadAverage();
    state.counters["server_alone_cpu_s"] = CpuOver(std::to_string(server.Pid()), kIdle);
    TovikChild master;
    if (!Start(master, state, 1)) return;
    master.Send("setoption name GridMode value master");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string serverPid = std::to_string(server.Pid()), masterPid = std::to_string(master.Pid());
    const double cpuBefore = CpuSeconds(serverPid) + CpuSeconds(masterPid);
    std::this_thread::sleep_for(kIdle);
    state.counters["server_and_master_cpu_s"] = CpuSeconds(serverPid) + CpuSeconds(masterPid) - cpuBefore;
    master.Quit();
    server.Quit();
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

// Evaluations per second of 2 s "go infinite" searches (the nodes of each
// answer's last "info" line over its time), and the CPU seconds the engine
// had meanwhile, so that the evaluations per CPU second show what the
// threads cost each other whatever else the machine runs. Two searches in
// one process: the first takes fresh memory for its tree, the second finds
// the pool's memory already there, as every later move of a game does.
struct SearchFigures {
  double eps[2] = {0, 0};
  double cpu[2] = {0, 0};
  bool Valid() const { return eps[0] > 0 && eps[1] > 0 && cpu[0] > 0 && cpu[1] > 0; }
};

double LastInfoRate(const std::string& text) {
  std::istringstream lines(text);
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

// Waits for the answer to a "stop" and gives the search's evaluations per
// second; 0 when no answer or no figure came.
double AnswerRate(TovikChild& tovik) {
  std::string line, skipped;
  if (!tovik.ReadUntil("bestmove", line, std::chrono::seconds(30), nullptr, &skipped)) return 0;
  return LastInfoRate(skipped);
}

// hashMb: the USI_Hash to set, 0 for the default.
SearchFigures Searches(int threads, int hashMb) {
  SearchFigures f;
  TovikChild tovik;
  std::string options = "setoption name ThreadNum value " + std::to_string(threads);
  if (hashMb > 0) options += "\nsetoption name USI_Hash value " + std::to_string(hashMb);
  if (!tovik.Running() || !tovik.Ready(options)) return f;
  const std::string pid = std::to_string(tovik.Pid());
  for (int i = 0; i < 2; ++i) {
    tovik.Send(kPosition);
    const double before = CpuSeconds(pid);
    tovik.Send("go infinite");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    f.cpu[i] = CpuSeconds(pid) - before;
    tovik.Send("stop");
    f.eps[i] = AnswerRate(tovik);
    if (f.eps[i] <= 0) return SearchFigures{};
  }
  tovik.Quit();
  return f;
}

// Room for the nodes 8 threads make in 2 s on an idle 8-core machine.
constexpr int kScalingHashMb = 10240;
// Room for the nodes one thread makes in 2 s.
constexpr int kOneThreadHashMb = 1536;

// What the machine itself gives 8 threads that share nothing: the
// evaluations per second of 8 one-thread tovik processes searching at once,
// summed, over those of one alone just before. Cores that are hyperthreads
// of each other, or a host that shares them with other machines, hold this
// below 8; the search's ratio cannot pass it. 0 when a search failed.
double SeparateProcessesRatio(int processes) {
  const auto searchTogether = [](int n) {
    std::vector<std::unique_ptr<TovikChild>> engines;
    const std::string options =
        "setoption name ThreadNum value 1\nsetoption name USI_Hash value " + std::to_string(kOneThreadHashMb);
    for (int i = 0; i < n; ++i) {
      engines.push_back(std::make_unique<TovikChild>());
      if (!engines.back()->Running() || !engines.back()->Ready(options)) return 0.0;
    }
    for (auto& e : engines) e->Send(kPosition);
    for (auto& e : engines) e->Send("go infinite");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& e : engines) e->Send("stop");
    double sum = 0;
    for (auto& e : engines) {
      const double eps = AnswerRate(*e);
      if (eps <= 0) return 0.0;
      sum += eps;
    }
    return sum;
  };
  const double one = searchTogether(1);
  return one > 0 ? searchTogether(processes) / one : 0.0;
}

// Arg: rounds; each round measures 8 threads and then 1 thread, after a
// first 1-thread measurement. "ratio" and "per_cpu" are of the first search
// of a process (fresh memory), those with "_2nd" of the second.
void BM_TovikScaling8To1(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<double> ratios[2], ceilings;
    double one[2] = {0, 0}, eight[2] = {0, 0}, perCpu[2] = {0, 0}, loads = 0;
    SearchFigures before = Searches(1, kScalingHashMb);
    for (int r = 0; r < rounds; ++r) {
      loads += LoadAverage();
      const SearchFigures b = Searches(8, kScalingHashMb);
      const SearchFigures after = Searches(1, kScalingHashMb);
      if (!before.Valid() || !b.Valid() || !after.Valid()) {
        state.SkipWithError("no search figures");
        return;
      }
      // The speed of a shared host drifts from one minute to the next: 8
      // threads are set against one thread measured just before and after.
      SearchFigures a;
      for (int i = 0; i < 2; ++i) {
        a.eps[i] = (before.eps[i] + after.eps[i]) / 2;
        a.cpu[i] = (before.cpu[i] + after.cpu[i]) / 2;
      }
      before = after;
      for (int i = 0; i < 2; ++i) {
        one[i] += a.eps[i];
        eight[i] += b.eps[i];
        ratios[i].push_back(b.eps[i] / a.eps[i]);
        // Evaluations per CPU second at 8 threads over those at 1: 1 when
        // the threads do not slow each other down.
        perCpu[i] += (b.eps[i] / b.cpu[i]) / (a.eps[i] / a.cpu[i]);
      }
      state.counters["ratio_" + std::to_string(r + 1)] = b.eps[0] / a.eps[0];
      state.counters["cpu_8_s"] = b.cpu[0];
      ceilings.push_back(SeparateProcessesRatio(8));
    }
    std::sort(ceilings.begin(), ceilings.end());
    state.counters["ceiling_8_processes_median"] = ceilings[ceilings.size() / 2];
    state.counters["load1"] = loads / rounds;
    for (int i = 0; i < 2; ++i) {
      const std::string tag = i == 0 ? "" : "_2nd";
      std::sort(ratios[i].begin(), ratios[i].end());
      state.counters["eps_1" + tag] = one[i] / rounds;
      state.counters["eps_8" + tag] = eight[i] / rounds;
      state.counters["per_cpu_8to1" + tag] = perCpu[i] / rounds;
      state.counters["ratio_median" + tag] = ratios[i][ratios[i].size() / 2];
      state.counters["ratio_best" + tag] = ratios[i].back();
    }
    // The default USI_Hash: the pool fills early at 8 threads, and the
    // threads then wait for the answer.
    const SearchFigures a = Searches(1, 0);
    const SearchFigures b = Searches(8, 0);
    if (a.Valid() && b.Valid()) state.counters["ratio_default_hash"] = b.eps[0] / a.eps[0];
  }
}

}  // namespace

BENCHMARK(BM_TovikIdleAfterReady)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikIdleOpponentTurn)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikIdleGrid)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PelmoraLinkTwoIdleEngines)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikScaling8To1)->Arg(5)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

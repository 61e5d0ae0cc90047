// The built tovik program through its pipes:
// - go-to-bestmove: from writing "go" with no time left (think time 0) to
//   reading "bestmove"; the output writer's pacing is most of it;
// - stop: from writing "stop" during a search to reading "bestmove";
// each at 1, 2, 8 and 16 threads;
// - resident size once the node pool has filled, with the default USI_Hash
//   and smaller ones (the pool must stay within them);
// - full pool: from "go" with byoyomi 10000 to "bestmove" at the default
//   USI_Hash, with an AI set whose evaluation limit and think time are out
//   of reach, so the pool fills first (the deadline is 8.5 s after "go");
//   beside it, when a "go infinite" search of the same process fills it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/engine/EngineTestProcess.h"

using enginetest::TovikChild;

namespace {

constexpr const char* kPosition = "position startpos moves 7g7f 3c3d 2g2f";

double Seconds(TovikChild::Clock::time_point a, TovikChild::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A /proc/<pid>/status field in MiB (VmRSS, VmHWM); -1 when absent.
double StatusMB(pid_t pid, const std::string& key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return -1;
}

bool Start(TovikChild& tovik, benchmark::State& state, const std::string& options) {
  if (!tovik.Running() || !tovik.Ready(options)) {
    state.SkipWithError("tovik did not start (is engine/tovik built?)");
    return false;
  }
  return true;
}

// Times from writing `timed` to reading "bestmove", after the position and,
// when given, a "go" that starts a search first.
void TimeAnswer(benchmark::State& state, const char* search, const char* timed) {
  TovikChild tovik;
  if (!Start(tovik, state, "setoption name ThreadNum value " + std::to_string(state.range(0)))) return;
  std::string line;
  for (auto _ : state) {
    tovik.Send(kPosition);
    if (search) tovik.Send(search);
    // The root list is built (and a search has run for a while).
    std::this_thread::sleep_for(std::chrono::milliseconds(search ? 300 : 100));
    TovikChild::Clock::time_point at;
    const auto sent = tovik.Send(timed);
    if (!tovik.ReadUntil("bestmove", line, std::chrono::seconds(30), &at)) {
      state.SkipWithError("no answer");
      return;
    }
    state.SetIterationTime(Seconds(sent, at));
  }
  tovik.Quit();
}

void BM_GoToBestmove(benchmark::State& state) { TimeAnswer(state, nullptr, "go btime 0 wtime 0 byoyomi 0"); }
void BM_StopDuringSearch(benchmark::State& state) { TimeAnswer(state, "go infinite", "stop"); }

// Searches with 8 threads until the resident size stops growing (the pool is
// full and the threads idle) or 60 s pass. Arg: USI_Hash in MiB, 0 for the
// default.
void BM_ResidentSize(benchmark::State& state) {
  const int hash = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TovikChild tovik;
    std::string options = "setoption name ThreadNum value 8";
    if (hash > 0) options += "\nsetoption name USI_Hash value " + std::to_string(hash);
    if (!Start(tovik, state, options)) return;
    const double base = StatusMB(tovik.Pid(), "VmRSS");
    tovik.Send(kPosition);
    const auto begin = TovikChild::Clock::now();
    tovik.Send("go infinite");
    double last = 0;
    int steady = 0;
    std::string line;
    while (steady < 5 && Seconds(begin, TovikChild::Clock::now()) < 60) {
      tovik.ReadUntil("bestmove", line, std::chrono::milliseconds(200));  // drains the info lines
      const double rss = StatusMB(tovik.Pid(), "VmRSS");
      steady = rss <= last + 0.5 ? steady + 1 : 0;
      last = rss > last ? rss : last;
    }
    const double peak = StatusMB(tovik.Pid(), "VmHWM");
    tovik.Send("stop");
    tovik.ReadUntil("bestmove", line, std::chrono::seconds(30));
    state.counters["base_MB"] = base;
    state.counters["rss_MB"] = last;
    state.counters["peak_MB"] = peak;
    state.counters["fill_s"] = Seconds(begin, TovikChild::Clock::now());
    tovik.Quit();
  }
}

// Arg: threads. Counters: answer_s (go to bestmove), deadline_s (when the
// clock would have ended it) and nodes (evaluations the answer reports).
void BM_FullPoolAnswer(benchmark::State& state) {
  enginetest::EngineSet set("bench_fullpool");
  set.WriteAIOverDefaults(2000000000, 600000);
  TovikChild tovik;
  if (!Start(tovik, state,
             "setoption name AI_Name value " + set.Name() + "\nsetoption name ThreadNum value " +
                 std::to_string(state.range(0))))
    return;
  double answer = 0;
  int64_t nodes = 0;
  for (auto _ : state) {
    tovik.Send(kPosition);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sent = tovik.Send("go btime 0 wtime 0 byoyomi 10000");
    std::string line, skipped;
    TovikChild::Clock::time_point at;
    if (!tovik.ReadUntil("bestmove", line, std::chrono::seconds(30), &at, &skipped)) {
      state.SkipWithError("no answer");
      return;
    }
    answer = Seconds(sent, at);
    state.SetIterationTime(answer);
    const size_t info = skipped.rfind("info time ");
    const size_t n = info == std::string::npos ? info : skipped.find(" nodes ", info);
    if (n != std::string::npos) nodes = std::stoll(skipped.substr(n + 7));
  }
  state.counters["answer_s"] = answer;
  state.counters["deadline_s"] = 8.5;
  state.counters["nodes"] = static_cast<double>(nodes);
  // Beside it, when the pool fills: the first half-second "info" line of a
  // "go infinite" search whose evaluations no later line exceeds.
  tovik.Send(kPosition);
  tovik.Send("go infinite");
  std::string line;
  int64_t lastTime = -1, lastNodes = -1, fillTime = -1;
  while (tovik.ReadUntil("info time ", line, std::chrono::seconds(5))) {
    std::istringstream words(line);
    std::string w;
    int64_t time = -1, n = -1;
    while (words >> w) {
      if (w == "time") words >> time;
      if (w == "nodes") words >> n;
    }
    if (n == lastNodes) {
      fillTime = lastTime;
      break;
    }
    if (time > 30000) break;
    lastTime = time;
    lastNodes = n;
  }
  tovik.Send("stop");
  tovik.ReadUntil("bestmove", line, std::chrono::seconds(30));
  state.counters["fill_s"] = fillTime / 1000.0;
  tovik.Quit();
}

}  // namespace

BENCHMARK(BM_GoToBestmove)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopDuringSearch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPoolAnswer)->Arg(1)->Arg(8)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ResidentSize)->Arg(0)->Arg(64)->Arg(16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Answer overhead: from "go" with no time left to the queued "bestmove",
// at several thread counts (the search threads must leave their passes and
// the tree is freed before the next position).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/OVE_ThinkControl.h"

using namespace OVE;

namespace {

void BM_GoToBestmove(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  static std::shared_ptr<const OV::EvaluationParam3> eval = OV::EvaluationParam3::Create();
  TypePool::Instance().SetCapacity(int64_t{256} << 20);
  std::vector<OV::SearchParamV2> searches;
  for (int i = 0; i < threads; ++i) searches.emplace_back(i % 2);
  WeakAI ai(0, OV::AI_Param(), eval, searches);
  ai.SetHold(true);
  ai.Start();
  bool answered = false;
  ThinkControl think([&](const std::string& line) { answered = answered || line.rfind("bestmove", 0) == 0; });
  Position start = EmptyPosition();
  SetStartPosition(start);
  for (auto _ : state) {
    state.PauseTiming();
    ai.sideToMove = 0;
    ai.SetPosition(start, Move{0, 0, 1}, 0);
    answered = false;
    state.ResumeTiming();
    think.Go(ai, 0, 0, 0);
    while (!answered) think.Tick(&ai);
  }
  TypePool::Instance().Clear();
}

// The same after the threads have searched for a while: they are inside
// their passes when the answer is due.
void BM_StopDuringSearch(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  static std::shared_ptr<const OV::EvaluationParam3> eval = OV::EvaluationParam3::Create();
  TypePool::Instance().SetCapacity(int64_t{256} << 20);
  std::vector<OV::SearchParamV2> searches;
  for (int i = 0; i < threads; ++i) searches.emplace_back(i % 2);
  WeakAI ai(0, OV::AI_Param(), eval, searches);
  ai.SetHold(true);
  ai.Start();
  int answers = 0;
  ThinkControl think([&](const std::string& line) { answers += line.rfind("bestmove", 0) == 0 ? 1 : 0; });
  Position start = EmptyPosition();
  SetStartPosition(start);
  for (auto _ : state) {
    state.PauseTiming();
    ai.sideToMove = 0;
    ai.SetPosition(start, Move{0, 0, 1}, 0);
    think.Go(ai, -1, -1, -1);
    while (TypePool::Instance().InUse() < 200000) think.Tick(&ai);
    state.ResumeTiming();
    think.Stop(ai);
  }
  TypePool::Instance().Clear();
}

}  // namespace

BENCHMARK(BM_GoToBestmove)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopDuringSearch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

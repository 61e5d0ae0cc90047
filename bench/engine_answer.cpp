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

// The engine of the runs: n search threads (full width and simulation by
// turns) over a 256 MB pool, held and started.
std::unique_ptr<WeakAI> HeldEngine(int threads) {
  static std::shared_ptr<const OV::EvaluationParam3> eval = OV::EvaluationParam3::Create();
  TypePool::Instance().SetCapacity(int64_t{256} << 20);
  std::vector<OV::SearchParamV2> searches;
  for (int i = 0; i < threads; ++i) searches.emplace_back(i % 2);
  auto ai = std::make_unique<WeakAI>(0, OV::AI_Param(), eval, searches);
  ai->SetHold(true);
  ai->Start();
  return ai;
}

Position StartPosition() {
  Position start = EmptyPosition();
  SetStartPosition(start);
  return start;
}

// The start position, the first player to move.
void NewPosition(WeakAI& ai, const Position& start) {
  ai.sideToMove = 0;
  ai.SetPosition(start, Move{0, 0, 1}, 0);
}

void BM_GoToBestmove(benchmark::State& state) {
  const std::unique_ptr<WeakAI> ai = HeldEngine(static_cast<int>(state.range(0)));
  bool answered = false;
  ThinkControl think([&](const std::string& line) { answered = answered || line.rfind("bestmove", 0) == 0; });
  const Position start = StartPosition();
  for (auto _ : state) {
    state.PauseTiming();
    NewPosition(*ai, start);
    answered = false;
    state.ResumeTiming();
    think.Go(*ai, 0, 0, 0);
    while (!answered) think.Tick(ai.get());
  }
  TypePool::Instance().Clear();
}

// The same after the threads have searched for a while: they are inside
// their passes when the answer is due.
void BM_StopDuringSearch(benchmark::State& state) {
  const std::unique_ptr<WeakAI> ai = HeldEngine(static_cast<int>(state.range(0)));
  int answers = 0;
  ThinkControl think([&](const std::string& line) { answers += line.rfind("bestmove", 0) == 0 ? 1 : 0; });
  const Position start = StartPosition();
  for (auto _ : state) {
    state.PauseTiming();
    NewPosition(*ai, start);
    think.Go(*ai, -1, -1, -1);
    while (TypePool::Instance().InUse() < 200000) think.Tick(ai.get());
    state.ResumeTiming();
    think.Stop(*ai);
  }
  TypePool::Instance().Clear();
}

// One to sixteen threads.
void ThreadCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_GoToBestmove)->Apply(ThreadCounts);
BENCHMARK(BM_StopDuringSearch)->Apply(ThreadCounts)->Iterations(10);

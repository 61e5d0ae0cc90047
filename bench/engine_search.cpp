// Search speed: evaluated nodes per second of the search threads on one
// shared tree, at several thread counts, from a few fixed positions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/OVE_SearchThread.h"
#include "shogi/OV_EvaluationParam3.h"

using namespace OVE;

namespace {

// Positions as board codes, side to move 0 (first player).
Position StartPos() {
  Position p = EmptyPosition();
  SetStartPosition(p);
  return p;
}

Position MiddleGame() {
  // The start position after 7g7f 3c3d 2g2f 4c4d 6i7h 8b4b: bishops can trade.
  Position p = StartPos();
  const Move moves[] = {
      {MakeSquare(6, 6), MakeSquare(6, 5), 0}, {MakeSquare(2, 2), MakeSquare(2, 3), 1},
      {MakeSquare(1, 6), MakeSquare(1, 5), 0}, {MakeSquare(3, 2), MakeSquare(3, 3), 1},
      {MakeSquare(5, 8), MakeSquare(6, 7), 0}, {MakeSquare(7, 1), MakeSquare(3, 1), 1},
  };
  for (const Move& m : moves) ApplyMove(p, m);
  return p;
}

void Search(benchmark::State& state, Position pos, int mode) {
  const int threads = static_cast<int>(state.range(0));
  static std::shared_ptr<const OV::EvaluationParam3> eval = OV::EvaluationParam3::Create();
  TypePool& pool = TypePool::Instance();
  pool.SetCapacity(int64_t{1024} << 20);
  std::vector<std::unique_ptr<SearchThread>> ts;
  for (int i = 0; i < threads; ++i) ts.push_back(std::make_unique<SearchThread>(OV::SearchParamV2(mode)));
  int64_t nodes = 0;
  double seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pool.Clear();
    SearchNode* root = pool.Allocate();
    root->Init();
    root->move.flags = 1;
    root->SetEvaluation(0.0f);
    SearchNode::Expand(root, pos);
    auto set = std::make_shared<SimulationSet>();
    for (SearchNode* c = root->FirstChild(); c; c = c->Next()) {
      c->SetEvaluation(0.0f);
      set->infos.push_back(NodeSimInfo{c, 0, 1.0});
      set->weights.push_back(1.0);
    }
    const SearchContext ctx{eval, set, root, pos, 0};
    for (auto& t : ts) {
      t->SetContext(ctx);
      t->ResetNodeCount();
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (auto& t : ts) {
      t->SetHold(false);
      t->RequestRun();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& t : ts) {
      t->SetHold(true);
      t->runRequest.store(0);
    }
    for (auto& t : ts)
      while (t->busy.load()) std::this_thread::yield();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    for (auto& t : ts) nodes += t->TakeNodeCount();
  }
  state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes) / seconds);
  // Per CPU second of the whole process: what the threads cost each other,
  // whatever else the machine runs.
  state.counters["nodes_per_cpu_s"] = benchmark::Counter(static_cast<double>(nodes) / cpuSeconds);
  state.counters["pool_MB"] = benchmark::Counter(static_cast<double>(pool.InUse() * 72) / 1048576.0);
  ts.clear();
  pool.Clear();
}

void BM_FullWidthStart(benchmark::State& s) { Search(s, StartPos(), 0); }
void BM_FullWidthMiddle(benchmark::State& s) { Search(s, MiddleGame(), 0); }
void BM_SimulationMiddle(benchmark::State& s) { Search(s, MiddleGame(), 1); }

}  // namespace

// One to eight threads, three half-second searches each.
void ThreadCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FullWidthStart)->Apply(ThreadCounts);
BENCHMARK(BM_FullWidthMiddle)->Apply(ThreadCounts);
BENCHMARK(BM_SimulationMiddle)->Apply(ThreadCounts);

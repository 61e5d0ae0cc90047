#pragma once
// One search worker: pass after pass over the shared tree of the current
// position, either weighted random simulations below the root moves or
// full-width passes with iterative deepening, as its parameter record says.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/OVE_Evaluate.h"
#include "engine/OVE_ThreadBase.h"
#include "engine/OVE_WeightTable.h"
#include "engine/OVE_Params.h"
#include "shogi/OV_SearchParamV2.h"

namespace OVE {

class SearchThread : public OVEThreadBase {
 public:
  static constexpr int kMaxRootMoves = 593;
  static constexpr int kExtensionPlies = 5;  // recapture plies of a simulation leaf

  // Reads folder\sch\<name>.ovsp now (so that SetContext never races the
  // read) and starts the thread, held. A file that cannot be read leaves
  // a thread that ends at once and never searches.
  SearchThread(const std::wstring& folder, std::string_view name);
  // A thread with the given record (tests and benchmarks).
  explicit SearchThread(const OV::SearchParamV2& params);
  ~SearchThread() override;

  void SetHold(bool flag) override;
  void SetContext(const SearchContext& context) override;
  // The positions this thread has valued: each static evaluation, and each
  // visit that found a position without a legal move.
  void ResetNodeCount() override;
  int64_t NodeCount() const override;
  // Takes the counter and zeroes it in one step.
  int64_t TakeNodeCount();

  bool ParamsLoaded() const { return loaded_; }
  const OV::SearchParamV2& Params() const { return *params_; }
  // Only while the thread is idle (no pass under way).
  int64_t DepthLimit() const { return depthLimit_; }

  // One pass each: >= 0 done, -1 abandoned.
  int Simulate();
  int FullPass();
  int Descend(SearchNode* node, const Position& pos, int ply);
  // 1 searched, 0 no legal move, -1 abandoned. filter: a square byte or -1.
  int Negamax(SearchNode* node, const Position& pos, int ply, int limit0, int limit1, float alpha, int filter);

 protected:
  int Run() override;

 private:
  // One negamax call's node, bounds and best child so far.
  struct NegamaxFrame {
    SearchNode* node;
    const Position& pos;
    int ply, limit0, limit1;
    float alpha;
    int filter;
    SearchNode* best;
    float bestScore;
  };
  // Children left for later because another thread has them: more than
  // the other threads can hold at once.
  static constexpr int kMaxDeferred = 16;

  void Init();
  // Evaluates one child of the frame's node and searches below it as the
  // limits say: -1 abandoned, 1 cut-off, 0 go on with the next child.
  int SearchChild(NegamaxFrame& f, SearchNode* c);
  bool ShouldAbandon() const { return runRequest.load(std::memory_order_relaxed) == 0 || IsStopRequested(); }

  SearchContext context_;
  std::atomic<int64_t> nodeCounter_{0};
  int64_t depthLimit_ = 0;
  EvalTables tables_{};
  std::shared_ptr<OV::SearchParamV2> params_;
  SearchDepths depths_{};  // the record's depths, bounded
  std::shared_ptr<WeightTable> weights_;
  int roomListener_ = 0;
  bool loaded_ = false;
  bool seeded_ = false;
  std::mt19937 gen_;
  // Scratch of the full pass and the simulation draw (never allocated per pass).
  struct Entry {
    SearchNode* node;
    float score;
  };
  Entry order_[kMaxRootMoves];
  Entry best_[kMaxRootMoves];
  double draw_[kMaxRootMoves];
};

}  // namespace OVE

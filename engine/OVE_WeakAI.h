#pragma once
// The engine's AI as "isready" builds it: the AI record named by AI_Name,
// the evaluation tables it names, one search thread per search record (up
// to the thread count), the root position and root list of the last
// "position", and the candidates the answer is drawn from.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/OVE_Evaluate.h"
#include "engine/OVE_SearchThread.h"
#include "engine/OVE_WeightTable.h"
#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

namespace OVE {

class WeakAI : public OVEThreadBase {
 public:
  using LogSink = std::function<void(const std::string&)>;
  static constexpr int kMaxCandidates = 593;
  static constexpr int64_t kInitialThinkNs = 28800000000000LL;  // 8 hours
  // Limits of the check lines followed below the root list, so that a
  // long run of checks cannot hold "position" up.
  static constexpr int kMaxCheckPlies = 12;
  static constexpr int64_t kCheckNodeBudget = 20000;

  struct CandidateList {
    SearchNode* nodes[kMaxCandidates];
    int count = 0;
  };

  // Loads folder\aip\<aiName>.ovai (start values when it cannot be read),
  // the evaluation tables it names and the search records of its threads.
  // The AI is held; Start runs its thread.
  WeakAI(int gameCount, int threadNum, LogSink log, const std::string& aiName, const std::wstring& folder);
  // An AI over the given records, one thread per search record (tests).
  WeakAI(int gameCount, const OV::AI_Param& param, std::shared_ptr<const OV::EvaluationParam3> evaluation,
         const std::vector<OV::SearchParamV2>& searches, LogSink log = {});
  ~WeakAI() override;

  void SetHold(bool flag) override;
  virtual void CollectCounts();
  // Called on the AI's thread after each half-second gathering of the node
  // counts, so that a node limit is seen when it is reached.
  void SetCountsListener(std::function<void()> listener);
  // Adds what the search threads have counted so far to the node total
  // now, for a report that must not lag the half-second gathering.
  void GatherCounts();

  // Takes the root position of a "position" command (sideToMove must be
  // written first), builds and scores the root list, hands the threads the
  // new context. The AI stays held.
  void SetPosition(const Position& position, const Move& lastMove, int moveCount);
  SearchNode* ExpandRoot(SearchNode* node, const EvalTables& tables, const Position& pos, int plyLimit);
  void CollectCandidates(CandidateList& out) const;
  void WaitIdle();
  void Resume();
  void Reset();

  // The AI record (rewritten in place by a setoption of AI_Name).
  OV::AI_Param& Param() { return param_; }
  const OV::AI_Param& Param() const { return param_; }
  bool HasEvaluation() const { return evaluation_ != nullptr; }
  // One line per parameter file that could not be read (its real path,
  // why, and what is used instead); empty when every set read.
  const std::string& Problem() const { return problem_; }
  EvalTables Tables() const { return EvalTables::FromRecord(evaluation_.get()); }
  const WeightTable& Weights() const { return *weights_; }
  int ThreadMax() const { return static_cast<int>(threads_.size()); }
  const std::vector<std::shared_ptr<SearchThread>>& Threads() const { return threads_; }

  const Position& RootPosition() const { return rootPosition_; }
  const Move& LastMove() const { return lastMove_; }
  SearchNode* Root() const { return root_; }
  int RootState() const { return rootState_; }
  bool HasPosition() const { return hasPosition_; }
  int64_t NodeTotal() const { return nodeTotal_.load(); }
  // Raised by every SetPosition (the node total restarts then).
  uint64_t PositionGeneration() const { return generation_.load(); }

  // Written by "position": the side to move and the number of moves.
  int sideToMove = 0;
  uint16_t moveCount = 0;
  // Set by "go" (steady-clock nanoseconds).
  int64_t startTime = 0;
  int64_t deadline = 0;

 protected:
  int Run() override;

 private:
  void Build(int threadNum, const std::wstring* folder, const std::vector<OV::SearchParamV2>* searches);
  void Log(const std::string& text) const {
    if (log_) log_(text);
  }

  std::shared_ptr<const OV::EvaluationParam3> evaluation_;
  OV::AI_Param param_;
  std::shared_ptr<WeightTable> weights_;
  std::atomic<int64_t> nodeTotal_{0};
  // One gatherer at a time, so that a count taken from a thread is in the
  // total before another gatherer reads it.
  std::mutex gatherLock_;
  std::function<void()> countsListener_;  // under gatherLock_
  std::atomic<uint64_t> generation_{0};
  Position rootPosition_{};
  Move lastMove_{};
  SearchNode* root_ = nullptr;
  int rootState_ = -1;
  bool hasPosition_ = false;
  std::recursive_timed_mutex positionLock_;
  std::vector<std::shared_ptr<SearchThread>> threads_;
  std::shared_ptr<SimulationSet> simulation_;
  LogSink log_;
  std::string problem_;
  int gameCount_ = 0;
  int64_t nextCollect_ = 0;
  int64_t checkNodes_ = 0;
};

// Steady-clock nanoseconds.
int64_t NowNs();

}  // namespace OVE

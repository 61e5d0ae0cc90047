#pragma once
// What the AI and its search threads share: the hold, run-request and busy
// flags every thread polls, and the context a search works on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/VTR_Core_Thread.h"
#include "engine/OVE_NodePool.h"
#include "engine/OVE_Position.h"
#include "shogi/OV_EvaluationParam3.h"

namespace OVE {

// One record per root child for the simulation search.
struct NodeSimInfo {
  SearchNode* node = nullptr;
  int32_t count = 0;    // completed simulations through this child
  double weight = 1.0;  // decayed weight
};

// The simulation records of one root and the weights the draw uses, at the
// same index; a record and its weight change together under the lock.
struct SimulationSet {
  std::mutex lock;
  std::vector<NodeSimInfo> infos;
  std::vector<double> weights;
};

struct SearchContext {
  std::shared_ptr<const OV::EvaluationParam3> evaluation;
  std::shared_ptr<SimulationSet> simulation;
  SearchNode* root = nullptr;
  Position rootPosition{};
  int64_t rootPly = 0;
};

class OVEThreadBase : public VTR::Core::ThreadEx {
 public:
  virtual void SetHold(bool flag) { hold.store(flag); }
  virtual void SetContext(const SearchContext&) {}
  virtual void ResetNodeCount() {}
  virtual int64_t NodeCount() const { return 0; }

  bool IsHeld() const { return hold.load(); }

  // Polled by the thread between passes and by its search at every node.
  std::atomic<bool> hold{true};
  std::atomic<int> runRequest{0};
  // Set while the thread may be inside a pass. The thread sets it before
  // it checks its run request, so whoever clears the run request and then
  // sees busy clear knows no pass is under way or can begin.
  std::atomic<int> busy{0};
};

}  // namespace OVE

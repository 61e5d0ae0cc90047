#pragma once
// What the AI and its search threads share: the hold, run-request and busy
// flags, the wait a thread sleeps in until one of them changes, and the
// context a search works on.

#include <atomic>
#include <chrono>
#include <condition_variable>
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
  // Simulations through this child under way now: the draw counts them as
  // made already, so that threads starting together spread over the moves.
  int32_t running = 0;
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

// An idle thread sleeps in WaitFor until its hold is released, a run is
// requested or a stop is requested: the setters wake it. Clearing a flag
// needs no wake (a thread inside a pass looks at the flags at every node).
class OVEThreadBase : public VTR::Core::ThreadEx {
 public:
  virtual void SetHold(bool flag) {
    hold.store(flag);
    if (!flag) Wake();
  }
  virtual void SetContext(const SearchContext&) {}
  virtual void ResetNodeCount() {}
  virtual int64_t NodeCount() const { return 0; }

  bool IsHeld() const { return hold.load(); }

  // Sets the run request and wakes the thread.
  void RequestRun() {
    runRequest.store(1);
    Wake();
  }
  void RequestStop() override {
    VTR::Core::ThreadEx::RequestStop();
    Wake();
  }
  // Ends the thread's current wait so that it looks at its flags again.
  void Wake() {
    { std::lock_guard<std::mutex> g(signalLock_); }
    signal_.notify_all();
  }
  // Clears the run request and sleeps until the thread is outside any pass.
  void WaitNotBusy() {
    idleWaiters_.fetch_add(1);
    {
      std::unique_lock<std::mutex> g(signalLock_);
      while (busy.load()) {
        runRequest.store(0);
        signal_.wait(g);
      }
    }
    idleWaiters_.fetch_sub(1);
  }

  // Polled by the thread between passes and by its search at every node.
  std::atomic<bool> hold{true};
  std::atomic<int> runRequest{0};
  // Set while the thread may be inside a pass. The thread sets it before
  // it checks its run request, so whoever clears the run request and then
  // sees busy clear knows no pass is under way or can begin.
  std::atomic<int> busy{0};

 protected:
  // The thread's own sleep until ready() holds, or until the time when
  // given (time_point::max(): no bound).
  template <typename Ready>
  void WaitFor(Ready ready,
               std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max()) {
    std::unique_lock<std::mutex> g(signalLock_);
    if (until == std::chrono::steady_clock::time_point::max())
      signal_.wait(g, ready);
    else
      signal_.wait_until(g, until, ready);
  }
  // Leaves a pass: busy = 0, and a WaitNotBusy that waits for it is woken.
  void LeavePass() {
    busy.store(0);
    if (idleWaiters_.load() > 0) Wake();
  }

 private:
  std::mutex signalLock_;
  std::condition_variable signal_;
  std::atomic<int> idleWaiters_{0};
};

}  // namespace OVE

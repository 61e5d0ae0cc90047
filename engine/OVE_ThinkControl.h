#pragma once
// When the engine stops thinking and which move it answers: the "go",
// "stop" and ponder handling, the periodic tick with its "info" lines, and
// the weighted draw of the answer among the AI's candidates.
//
// Everything runs on the dialogue thread; lines leave through the sink.

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "engine/OVE_WeakAI.h"

namespace OVE {

// A score in centipawns as the dialogue prints it: held within the int
// range (a weight file can make any score), NaN as 0.
int CentiPawns(float v);

class ThinkControl {
 public:
  using Sink = std::function<void(const std::string&)>;

  static constexpr int64_t kMarginMs = 1500;
  static constexpr int64_t kDayMs = 86400000;
  static constexpr int kDraws = 5;

  explicit ThinkControl(Sink send) : send_(std::move(send)) {}

  // The think time in ms for a "go": min(think limit, clock bound) with
  // the clock of the side to move (btime first player, wtime second).
  static int64_t ThinkMs(const OV::AI_Param& param, int side, int btime, int wtime, int byoyomi);

  void Go(WeakAI& ai, int btime, int wtime, int byoyomi);
  void GoPonder(WeakAI& ai);
  // Answers the running "go" at once; nothing when none runs.
  void Stop(WeakAI& ai);
  // Once per pass of the dialogue loop.
  void Tick(WeakAI* ai);
  // Steady-clock nanoseconds at which Tick next has something to do (an
  // "info" line, an "info nps" line or the deadline); INT64_MAX while no
  // search runs. Between those times only a node count the AI gathers can
  // make the tick answer, and the AI wakes the dialogue for it.
  int64_t NextDue(const WeakAI* ai) const;

  // True when the search can no longer change its answer: the node pool
  // is full and every search thread is outside its passes. A timed search
  // answers then; "go infinite" and ponder still wait for "stop".
  static bool SearchSettled(const WeakAI& ai);

  void SendInfo(WeakAI& ai, SearchNode* node);
  void SendBestMove(WeakAI& ai);

  // True from a "go" (or "go ponder") until its answer.
  bool Thinking() const { return thinking_; }
  // Test hook: a fixed seed for the draws.
  void Seed(uint32_t seed) {
    gen_.seed(seed);
    seeded_ = true;
  }

 private:
  void Send(const std::string& line) {
    if (send_) send_(line);
  }

  Sink send_;
  bool thinking_ = false;
  bool infinite_ = false;  // answered only by "stop"
  int64_t nextInfo_ = 0;
  int64_t nextNps_ = 0;
  int64_t lastNpsTime_ = 0;
  int64_t lastNodes_ = 0;
  uint64_t generation_ = 0;
  bool seeded_ = false;
  std::mt19937 gen_;
};

}  // namespace OVE

// A player's game clock: main time used up move by move, then byoyomi, a
// fixed time per move. Durations are milliseconds.
#pragma once

#include <cstdint>

namespace OVV {

class GameClock {
 public:
  static constexpr std::int64_t kDefaultLimit = 30 * 60 * 1000;
  static constexpr std::int64_t kDefaultByoyomi = 30 * 1000;
  // The byoyomi a game runs with until the new-game dialog sets another.
  static constexpr std::int64_t kGameByoyomi = 10 * 1000;

  // Nothing used, the limit kept, the configured byoyomi.
  void Reset() {
    mainUsed_ = 0;
    moveTime_ = 0;
    byoyomi_ = configuredByoyomi_;
    inByoyomi_ = false;
  }

  // One timer event: the time counts against the move and the main time;
  // the tick that uses the main time up enters byoyomi with a fresh move time.
  void Tick(std::int64_t elapsed) {
    moveTime_ += elapsed;
    mainUsed_ += elapsed;
    if (!inByoyomi_ && mainUsed_ >= limit_) {
      inByoyomi_ = true;
      mainUsed_ = limit_;
      moveTime_ = 0;
    }
  }

  bool IsTimeUp() const { return inByoyomi_ ? moveTime_ >= byoyomi_ : mainUsed_ >= limit_; }
  std::int64_t RemainingMainTime() const { return inByoyomi_ ? 0 : limit_ - mainUsed_; }
  // What is left of the byoyomi for the current move; negative once over.
  std::int64_t RemainingByoyomi() const { return byoyomi_ - moveTime_; }
  void ResetMoveTime() { moveTime_ = 0; }

  std::int64_t GetLimit() const { return limit_; }
  void SetLimit(std::int64_t limit) { limit_ = limit; }
  std::int64_t GetMainTimeUsed() const { return mainUsed_; }
  std::int64_t GetMoveTime() const { return moveTime_; }
  std::int64_t GetByoyomi() const { return byoyomi_; }
  // The byoyomi the next Reset (the next game) starts with.
  std::int64_t GetConfiguredByoyomi() const { return configuredByoyomi_; }
  void SetConfiguredByoyomi(std::int64_t byoyomi) { configuredByoyomi_ = byoyomi; }
  bool IsInByoyomi() const { return inByoyomi_; }

 private:
  std::int64_t limit_ = kDefaultLimit;
  std::int64_t mainUsed_ = 0;
  std::int64_t moveTime_ = 0;
  std::int64_t byoyomi_ = kDefaultByoyomi;
  std::int64_t configuredByoyomi_ = kGameByoyomi;
  bool inByoyomi_ = false;
};

}  // namespace OVV

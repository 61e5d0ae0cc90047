// Pelmora's game: the position in play, the record, the side to move, the
// game mode and board input step, the two players with their clocks and
// engines, and the registered engines.
//
// Used from the GUI thread and from each engine's pipe reader thread: every
// field below is guarded by one lock. Engines are never released while it is
// held, so a game can be broken while a reader is delivering a move.
#pragma once

#include "core/VTR_Core_Color.h"
#include "gui/OVV_GameClock.h"
#include "gui/OVV_Learning.h"
#include "platform/win32_types.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_USI_MessageCache.h"
#include "shogi/OV_USI_Server.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OVV {

class EngineProcessUSI;

// One evaluation series of a player for the value view, in pawns.
struct ScoreEntry {
  float value = 0.0f;
  float low = -99.999f;
  float high = 99.999f;
  std::string name;
  VTR::DX::ColorType color{};
  std::uint16_t word = 0;
};

// A registered engine: option rows for either side, its id texts.
struct EngineEntry {
  OV::USI_OptionMap firstOptions;
  OV::USI_OptionMap secondOptions;
  std::string author;
  std::string name;
};

class PlayerRecord {
 public:
  void SetName(const std::wstring& name) { name_ = name; }
  const std::wstring& GetName() const { return name_; }
  void SetEnginePath(const std::wstring& path) { enginePath_ = path; }
  const std::wstring& GetEnginePath() const { return enginePath_; }

  // Replaces the engine; dropping the last owner of the old one stops its
  // process. Safe from any thread.
  void SetEngine(std::shared_ptr<EngineProcessUSI> engine);
  std::shared_ptr<EngineProcessUSI> Engine() const;

  void SetMessageCache(std::shared_ptr<OV::USI_MessageCache> cache);
  std::shared_ptr<OV::USI_MessageCache> GetMessageCache() const;

  // The clock, for the GUI thread (timer events, the title view).
  GameClock& Clock() { return clock_; }
  const GameClock& Clock() const { return clock_; }

  int ScoreCount() const;
  // The entry itself, for the GUI thread.
  ScoreEntry& ScoreAt(int i) { return scores_[static_cast<std::size_t>(i)]; }
  void AddScoreEntry(const ScoreEntry& entry);
  // The value of entry i, from any thread; no entry i: nothing / 0.
  void SetScoreValue(int i, float value);
  float GetScoreValue(int i) const;

  std::string GetAIName() const { return aiName_; }
  void SetAIName(const std::string& name) { aiName_ = name; }

 private:
  mutable std::mutex lock_;  // engine, cache and score values
  std::wstring name_;
  std::wstring enginePath_;
  GameClock clock_;
  std::shared_ptr<EngineProcessUSI> engine_;
  std::vector<ScoreEntry> scores_;
  std::string aiName_;
  std::shared_ptr<OV::USI_MessageCache> messageCache_;
};

// Display switches of the board views.
struct ViewSupportFlags {
  std::uint8_t showMoveTarget = 1;
  std::uint8_t showHitSelfToEnemy = 0;
  std::uint8_t showHitEnemyToSelf = 0;
};

class GameManager {
 public:
  // Timers of the main frame's window that run the players' clocks.
  static constexpr UINT_PTR kFirstClockTimer = 100;
  static constexpr UINT_PTR kSecondClockTimer = 101;
  static constexpr std::size_t kMaxMoves = 400;

  enum GameMode : std::uint8_t { kModeNone = 0, kModeGame = 1, kModeEdit = 2, kModeLearning = 3, kModeGrid = 4 };

  GameManager();
  ~GameManager();

  static std::shared_ptr<GameManager> GetInstance();

  PlayerRecord& GetPlayer(int side) { return players_[side == 0 ? 0 : 1]; }
  PlayerRecord& GetPlayerToMove() { return GetPlayer(GetSideToMove()); }
  int GetSideToMove() const;

  // The position in play and the side to move; the record starts from it.
  void SetPosition(const OV::Position& position, int sideToMove);
  OV::Position GetPosition() const;
  // The start layout of a start kind (not 1): side to move 0 for the even
  // game and 1 for a handicap, the record started, clocks reset.
  void SetStartPosition(int kind);
  int GetStartKind() const;

  // Records one move of the game for the side to move. A move the position
  // cannot take, or one past the move limit (the game then ends without a
  // winner), changes nothing and gives false.
  bool PlayMove(const OV::RecordMove& move);
  // Flips the side to move: the mover's move time restarts, the new side's
  // clock runs.
  void ChangeTurn();
  // The moves of the record and a copy of the record.
  std::vector<OV::RecordMove> GetMoves() const;
  OV::GameRecord GetRecord() const;
  // Shows the record's position at index (nothing when index is past it).
  void SelectRecordIndex(std::uint64_t index);

  // ---- modes and board input state; each setter tells the title.
  std::uint8_t GetGameMode() const;
  std::uint8_t GetSubState() const;
  std::uint8_t GetInputStep() const;
  void SetGameMode(std::uint8_t mode);
  void SetSubState(std::uint8_t value);
  // Step 0 also clears the marked square.
  void SetInputStep(std::uint8_t step);
  std::array<std::uint8_t, 81> GetTargetMap() const;
  std::pair<std::int64_t, std::int64_t> GetMarkedSquare() const;
  std::uint8_t GetSelectedCode() const;
  void SetHoverSquare(std::pair<std::int64_t, std::int64_t> square);
  std::pair<std::int64_t, std::int64_t> GetHoverSquare() const;

  // ---- clocks: timers 100 and 101 on the main frame's window.
  void StartFirstClock();
  void StartSecondClock();
  void StopClocks();
  void ResetClocks();
  // One event of timer id: a second on that player's clock. The winner when
  // the clock has run out (0 or 1), else -1.
  int OnClockTimer(UINT_PTR id);

  // ---- settings
  std::uint8_t GetBoardSizeMode() const { return boardSizeMode_; }
  void SetBoardSizeMode(std::uint8_t mode) { boardSizeMode_ = mode; }
  const std::wstring& GetRootDirectory() const { return rootDirectory_; }
  void SetRootDirectory(const std::wstring& dir) { rootDirectory_ = dir; }
  VTR::DX::ColorType GetSideColor(int side) const { return sideColors_[side == 0 ? 0 : 1]; }
  void SetSideColor(int side, const VTR::DX::ColorType& color) { sideColors_[side == 0 ? 0 : 1] = color; }
  ViewSupportFlags& GetViewSupportFlags() { return viewSupport_; }
  const std::string& GetEventText() const { return eventText_; }

  // ---- registered engines, in key order.
  std::map<std::string, EngineEntry>& GetEngineList() { return engines_; }
  std::map<std::string, EngineEntry>::iterator FindEngineAt(std::size_t n);
  bool RemoveEngineAt(std::size_t n);

  // ---- learning
  static void LearnFromRecord(int winner, const OV::GameRecord& record, OV::EvaluationParam3* first,
                              OV::EvaluationParam3* second, float add, float multiply, float decay);
  static bool NormalizeEvaluation(OV::EvaluationParam3& set) { return OVV::NormalizeEvaluation(set); }

 private:
  void PostTitle() const;
  int FlipTurnLocked();
  void StartClockOf(int side);

  mutable std::recursive_mutex lock_;
  OV::Position position_;
  std::uint8_t selectedCode_ = 0;
  std::pair<std::int64_t, std::int64_t> marked_{-1, -1};
  std::pair<std::int64_t, std::int64_t> hover_{-1, -1};
  std::array<std::uint8_t, 81> targets_{};
  int sideToMove_ = 0;
  int startKind_ = 0;
  OV::GameRecord record_;
  std::uint8_t boardSizeMode_ = 0;
  std::string eventText_;
  std::uint8_t gameMode_ = kModeNone;
  std::uint8_t subState_ = 0;
  std::uint8_t inputStep_ = 0;
  PlayerRecord players_[2];
  std::map<std::string, EngineEntry> engines_;
  std::wstring rootDirectory_;
  VTR::DX::ColorType sideColors_[2] = {VTR::DX::ColorType(0, 0, 1, 1), VTR::DX::ColorType(1, 0, 0, 1)};
  ViewSupportFlags viewSupport_;
};

}  // namespace OVV

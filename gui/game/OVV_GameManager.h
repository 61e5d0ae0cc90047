// Pelmora's game: the position in play, the record, the side to move, the
// game mode and board input step, the two players with their clocks and
// engines, and the registered engines.
//
// The game is played on the GUI thread, the thread that owns the main
// frame's window (and so its clock timers). An engine's reader thread never
// changes the game: it queues the engine's answer and posts
// Msg_EngineAnswer, and the GUI thread applies the answer when it handles
// that message, provided the answer still belongs to the running game.
// The fields are guarded by one lock for readers on other threads; no lock
// is held while an engine is released, so breaking a game never waits for a
// reader that is delivering a move.
#pragma once

#include "core/VTR_Core_Color.h"
#include "gui/game/OVV_GameClock.h"
#include "gui/game/OVV_Learning.h"
#include "platform/win32_types.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_USI_MessageCache.h"
#include "shogi/OV_USI_Server.h"

#include <array>
#include <chrono>
#include <deque>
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

// An engine's answer on its way from the reader thread to the game.
struct EngineAnswer {
  // kGone: the engine's process ended (its output pipe broke).
  enum Kind : std::uint8_t { kMove, kResign, kUnusable, kReadyOk, kGone };
  Kind kind = kMove;
  int side = 0;              // the player the engine plays for
  std::uint64_t engine = 0;  // the engine's serial number
  OV::Move move;             // kMove: the move parsed from "bestmove"
  int score = 0;             // the engine's last score, centipawns, its own view
};

class GameManager {
 public:
  // Timers of the main frame's window that run the players' clocks.
  static constexpr UINT_PTR kFirstClockTimer = 100;
  static constexpr UINT_PTR kSecondClockTimer = 101;
  // The timer of the same window that bounds a turn waiting for an
  // engine's "readyok".
  static constexpr UINT_PTR kReadyTimer = 107;
  // How long an engine is given to answer "isready", at the start and for
  // any later turn.
  static constexpr std::chrono::milliseconds kReadyBound{30000};
  // A move offered when the record holds more than this many is refused.
  static constexpr std::size_t kMaxMoves = 400;
  // Answers waiting for the GUI thread; an engine flooding more is cut.
  static constexpr std::size_t kMaxQueuedAnswers = 1024;

  enum GameMode : std::uint8_t { kModeNone = 0, kModeGame = 1, kModeEdit = 2, kModeLearning = 3, kModeGrid = 4 };
  enum InputStep : std::uint8_t { kSelect = 0, kTarget = 1, kDropTarget = 2 };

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

  // ---- game flow (GUI thread)

  // mask: bit 1 the first player is an engine, bit 0 the second; 4 a
  // learning game (both engines, loaded here when missing or ended). kind:
  // the start kind; 1 keeps the position on display and its record. Every
  // engine of the mask must be there and running, and the engine to move
  // first must answer "readyok" within the ready bound; otherwise the start
  // is undone (as by BreakGame) and false returns with a text for the user
  // naming the engine in *failure.
  bool StartGame(int mask, int kind, std::wstring* failure = nullptr);
  // Records one move of the game for the side to move and hands the turn to
  // the next engine. A move the position cannot take changes nothing
  // (false); past the move limit the game ends without a winner (false).
  bool PlayMove(const OV::RecordMove& move);
  // Flips the side to move: the mover's move time restarts, the new side's
  // clock runs.
  void ChangeTurn();
  // Edit mode, clocks stopped, both engines released.
  void BreakGame();
  // Grid mode on the program's own engine: role 0 master, 1 server, 2
  // client. False (edit mode) when the engine does not start.
  bool StartGridMode(int role);

  // Reader threads: queue an answer and wake the GUI thread.
  void DeliverEngineAnswer(const EngineAnswer& answer);
  // GUI thread, for Msg_EngineAnswer: applies the queued answers that
  // belong to the running game and drops the rest.
  void OnEngineAnswers();
  // How long StartGame, and a turn of an engine that is not ready yet, wait
  // for "readyok".
  void SetReadyBound(std::chrono::milliseconds bound) { readyBound_ = bound; }
  // GUI thread, for the ready timer: a turn whose engine has not answered
  // "readyok" within the bound ends the game; that engine's side loses.
  void OnReadyTimer();
  // Why the last game ended, when something else than a move or a clock
  // ended it (an engine that stopped answering or ended); empty otherwise.
  // Taking it clears it.
  std::wstring TakeFinishReason();

  // The moves of the record and a copy of the record.
  std::vector<OV::RecordMove> GetMoves() const;
  OV::GameRecord GetRecord() const;
  // A copy of the record when it changed since the last take, the change
  // then marked as seen (one step, so no change slips between the two).
  bool TakeChangedRecord(OV::GameRecord& record);
  // Shows the record's position at index (nothing when index is past it).
  void SelectRecordIndex(std::uint64_t index);
  // The file dialogs on the main frame's window; a failed write is shown.
  // In a running game the load opens no dialog: the person is told that
  // the game takes no record.
  void SaveRecord();
  void LoadRecord();
  // Loads the file: the board, the side to move, the names and the title
  // follow the loaded record at the row the record view shows. A file that
  // cannot be read is named in a message box with the reason, and the
  // record stays as it was (false). In a running game nothing is read:
  // the person is told so and the game goes on (false).
  bool LoadRecordFrom(const std::wstring& path);

  // ---- board input (GUI thread)
  void OnBoardClick(int x, int y);
  // A piece of a hand: code with its owner; 0 cancels.
  void SelectDropPiece(int code);

  // ---- modes and board input state; each setter tells the title.
  std::uint8_t GetGameMode() const;
  // A game or a learning game is being played.
  bool IsGameRunning() const;
  std::uint8_t GetSubState() const;
  std::uint8_t GetInputStep() const;
  void SetGameMode(std::uint8_t mode);
  void SetSubState(std::uint8_t value);
  // Step 0 also clears the marked square.
  void SetInputStep(std::uint8_t step);
  std::array<std::uint8_t, 81> GetTargetMap() const;
  // The hover preview of the board: the destinations of the piece under the
  // mouse, shown while nothing is selected.
  void SetTargetMap(const std::array<std::uint8_t, 81>& map);
  void ClearTargetMap();
  std::pair<std::int64_t, std::int64_t> GetMarkedSquare() const;
  std::uint8_t GetSelectedCode() const;
  void SetHoverSquare(std::pair<std::int64_t, std::int64_t> square);
  std::pair<std::int64_t, std::int64_t> GetHoverSquare() const;

  // ---- clocks: timers 100 and 101 on the main frame's window, set on the
  // GUI thread.
  void StartFirstClock();
  void StartSecondClock();
  void StopClocks();
  void ResetClocks();
  // One event of timer id: a second on that player's clock. The winner when
  // the clock has run out (0 or 1), else -1. A clock that runs out ends the
  // game as every other end does (clocks stopped, answers on their way
  // retired, "gameover" to the engines); the caller runs the finish itself.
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

  // ---- registered engines, in key order (GUI thread).
  std::map<std::string, EngineEntry>& GetEngineList() { return engines_; }
  std::map<std::string, EngineEntry>::iterator FindEngineAt(std::size_t n);
  bool RemoveEngineAt(std::size_t n);
  // Loads the engine, enters (or refreshes) it under path with its id texts
  // and reported options in both lists; the caller owns and releases the
  // engine. Empty on any failure.
  std::shared_ptr<EngineProcessUSI> RegisterEngine(const std::string& path);

  // ---- learning
  static void LearnFromRecord(int winner, const OV::GameRecord& record, OV::EvaluationParam3* first,
                              OV::EvaluationParam3* second, float add, float multiply, float decay);
  static bool NormalizeEvaluation(OV::EvaluationParam3& set) { return OVV::NormalizeEvaluation(set); }

 private:
  // The "go" an engine was given: the game and the ply it is for.
  struct GoTag {
    std::uint64_t game = 0;
    std::uint64_t ply = 0;
  };

  enum class PlayResult { kPlayed, kRefused, kIllegal };

  // PlayMove, telling a refusal at the move limit from an illegal move.
  PlayResult Play(const OV::RecordMove& move);
  // True, after telling the person, when a game runs: its record is the
  // game's, which the engines and the clocks play on.
  bool RefuseLoadInGame() const;
  void PostTitle() const;
  int FlipTurnLocked();
  // A new game serial: every answer still on its way is stale, and no turn
  // waits for a "readyok" any more.
  void RetireAnswersLocked();
  void StartClockOf(int side);
  // Ends the running game with Msg_BattleFinish (EndGame, then the notice).
  void FinishGame(int winner, const std::wstring& reason = {});
  // Ends the running game: its clocks stop, no answer still on its way is
  // applied any more, and each engine hears "gameover" with its result. A
  // reason goes to the person with the result and into the losing engine's
  // dialogue copy.
  void EndGame(int winner, const std::wstring& reason = {});
  // The engines an engine game needs (mask bits) are there and running;
  // otherwise false with the text naming the one that is not.
  bool EnginesPresent(int mask, std::wstring& failure);
  // Arms the ready timer for the earliest pending turn, or stops it.
  void ArmReadyTimer();
  // Sends the engine of side (when it has one) the game so far and "go";
  // an engine that has not answered "readyok" yet gets them when it does.
  void SendTurn(int side);
  void ApplyEngineAnswer(const EngineAnswer& answer);
  void SelectPiece(int x, int y);
  void MovePieceTo(int x, int y);
  void DropPieceAt(int x, int y);
  // Back to selecting: no piece chosen, no targets shown.
  void CancelInput();
  // After a person's move: the opponent without a legal move is mated.
  void EndIfMated(int mover);
  // Makes the evaluation set of the mover's AI current.
  void SelectEvaluationOf(int side);
  std::string EnginePathUnderRoot() const;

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

  // The engines' view of the game: where their move lists start.
  OV::Position engineStart_;
  int engineStartSide_ = 0;
  bool engineFromSfen_ = false;
  // Raised for every start, break and end, so late answers are told apart.
  std::uint64_t gameSerial_ = 1;
  bool turnPending_[2] = {false, false};
  std::chrono::steady_clock::time_point readyDeadline_[2];
  std::wstring finishReason_;
  std::deque<GoTag> goTags_[2];
  std::uint64_t goEngine_[2] = {0, 0};
  std::chrono::milliseconds readyBound_{kReadyBound};

  std::mutex answerLock_;
  std::deque<EngineAnswer> answers_;
};

}  // namespace OVV

/*
 * Keeps one shogi game consistent between the GUI and the engines' reader threads: position,
 * record, side to move, input state and clocks. A move enters through PlayMove, which checks it,
 * adds it to the record, takes the position back from the record and flips the turn under one
 * lock; after unlocking it posts window messages and starts the next clock. Window timers drive
 * the clocks through OnClockTimer. PlayerRecord has a separate lock for its engine, message cache
 * and scores, and the locked getters of both classes return copies or shared pointers.
 */
#include "gui/OVV_GameManager.h"

#include "gui/OVV_EngineProcessUSI.h"
#include "gui/OVV_MainFrame.h"
#include "gui/OVV_MessageId.h"
#include "platform/user.h"

#include <iterator>

namespace OVV {

void PlayerRecord::SetEngine(std::shared_ptr<EngineProcessUSI> engine) {
  // Declared before the block so that it outlives the guard. Releasing the last owner waits for
  // the engine to end; with lock_ held, a reader thread blocked in Engine() or SetScoreValue()
  // could keep that wait from finishing.
  std::shared_ptr<EngineProcessUSI> old;
  {
    std::lock_guard<std::mutex> guard(lock_);
    old = std::move(engine_);
    engine_ = std::move(engine);
  }
  // The old engine (quit, wait, close) is released outside the lock.
  old.reset();
}

// The returned pointer keeps the engine alive while the caller uses it, even if SetEngine replaces
// it meanwhile. The caller may then be the last owner, so it should not let go of it while holding
// a lock.
std::shared_ptr<EngineProcessUSI> PlayerRecord::Engine() const {
  std::lock_guard<std::mutex> guard(lock_);
  return engine_;
}

void PlayerRecord::SetMessageCache(std::shared_ptr<OV::USI_MessageCache> cache) {
  std::lock_guard<std::mutex> guard(lock_);
  messageCache_ = std::move(cache);
}

std::shared_ptr<OV::USI_MessageCache> PlayerRecord::GetMessageCache() const {
  std::lock_guard<std::mutex> guard(lock_);
  return messageCache_;
}

int PlayerRecord::ScoreCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(scores_.size());
}

// Adding can move the vector's storage, so a reference obtained from ScoreAt must not be used
// after this call.
void PlayerRecord::AddScoreEntry(const ScoreEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  scores_.push_back(entry);
}

// The range test and the write share one lock, so a concurrent AddScoreEntry cannot move the
// entries between them.
void PlayerRecord::SetScoreValue(int i, float value) {
  std::lock_guard<std::mutex> guard(lock_);
  if (i >= 0 && static_cast<std::size_t>(i) < scores_.size()) scores_[static_cast<std::size_t>(i)].value = value;
}

float PlayerRecord::GetScoreValue(int i) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (i >= 0 && static_cast<std::size_t>(i) < scores_.size()) return scores_[static_cast<std::size_t>(i)].value;
  return 0.0f;
}

GameManager::GameManager() : position_(OV::kStartEven) {
  players_[0].SetName(L"先手");
  players_[1].SetName(L"後手");
  // The second argument is the side opposite the one to move, as in SetPosition: side 0 begins, so
  // 1 is passed.
  record_.Start(position_, 1);
}

GameManager::~GameManager() = default;

std::shared_ptr<GameManager> GameManager::GetInstance() {
  // A local static is initialised once even when two threads arrive together. It remains an owner
  // until the program ends, so the game outlives the pointers callers drop.
  static const std::shared_ptr<GameManager> instance = std::make_shared<GameManager>();
  return instance;
}

int GameManager::GetSideToMove() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sideToMove_;
}

// Starts the record over and clears the marked square and targets, which referred to the old
// position. The clocks are left alone; SetStartPosition resets them itself.
void GameManager::SetPosition(const OV::Position& position, int sideToMove) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  position_ = position;
  sideToMove_ = sideToMove == 0 ? 0 : 1;
  // The start entry carries the side to move.
  record_.Start(position_, OV::OtherSide(sideToMove_));
  marked_ = {-1, -1};
  targets_.fill(0);
}

OV::Position GameManager::GetPosition() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return position_;
}

void GameManager::SetStartPosition(int kind) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (kind < 0 || kind >= OV::kStartKindCount || kind == OV::kStartCurrent) kind = OV::kStartEven;
    startKind_ = kind;
    OV::Position start(kind);
    // SetPosition takes lock_ a second time on this thread, which works because the mutex is
    // recursive. Holding it throughout keeps other threads from seeing the new startKind_ with the
    // old position.
    SetPosition(start, kind == OV::kStartEven ? 0 : 1);
  }
  ResetClocks();
}

int GameManager::GetStartKind() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return startKind_;
}

bool GameManager::PlayMove(const OV::RecordMove& move) {
  auto frame = MainFrame::GetInstance();
  int side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // With 400 moves recorded the next attempt is refused and ends the game, so the limit shows on
    // the move after the last one allowed.
    if (record_.Data().MoveCount() >= kMaxMoves) {
      frame->Post(Msg_BattleFinish, 2, 0);
      return false;
    }
    OV::RecordMove played = move;
    // Bit 0 of this byte carries the side. It is set here, ahead of the legality test, so the side
    // given by the caller has no effect. A value of 6 with side 1 to move becomes 7; the other
    // bits stay.
    played.move.bytes[2] = static_cast<std::uint8_t>((played.move.bytes[2] & ~1u) | (sideToMove_ & 1));
    if (!position_.IsLegalMove(played.move)) return false;
    if (!record_.AddMove(played)) return false;
    // Read back from the record instead of applying the move a second time, so the board and the
    // record cannot drift apart.
    position_ = record_.CurrentPosition();
    marked_ = {played.move.ToX(), played.move.ToY()};
    // The turn changes with the record, so no reader sees one without the other.
    side = FlipTurnLocked();
  }
  // Posted once lock_ is free, and only for an accepted move; a refused one has already returned
  // without touching the clocks.
  frame->Post(Msg_SetupScore, 0, 0);
  frame->Post(Msg_UpdateRecord, 0, 0);
  frame->Post(Msg_RedrawAllWindow, 0, 0);
  StartClockOf(side);
  return true;
}

// Call with lock_ held. The move time is reset before the flip, while sideToMove_ still names the
// mover. The new side is returned so that the caller can start its clock after unlocking without
// reading sideToMove_ again.
int GameManager::FlipTurnLocked() {
  players_[sideToMove_].Clock().ResetMoveTime();
  sideToMove_ = OV::OtherSide(sideToMove_);
  return sideToMove_;
}

// Flips the turn without recording a move. PlayMove calls FlipTurnLocked directly instead, because
// its flip has to lie in the same locked block as the change to the record.
void GameManager::ChangeTurn() {
  int side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    side = FlipTurnLocked();
  }
  StartClockOf(side);
}

void GameManager::StartClockOf(int side) {
  if (side == 0)
    StartFirstClock();
  else
    StartSecondClock();
}

// Copied under the lock, so the list stays valid when another thread records a move afterwards.
std::vector<OV::RecordMove> GameManager::GetMoves() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<OV::RecordMove> moves;
  const OV::RecordData& data = record_.Data();
  moves.reserve(data.MoveCount());
  for (std::size_t i = 0; i < data.MoveCount(); ++i) moves.push_back(data.MoveAt(i));
  return moves;
}

OV::GameRecord GameManager::GetRecord() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return record_;
}

void GameManager::SelectRecordIndex(std::uint64_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A refused index leaves everything as it was, the targets included.
  if (!record_.SelectIndex(index)) return;
  targets_.fill(0);
  position_ = record_.CurrentPosition();
  if (index == 0) {
    sideToMove_ = 0;
    return;
  }
  // Past index 0 the current entry holds the move that led to the position, so the other side is
  // to move: after a move by side 0 it is side 1.
  const OV::Move& led = record_.CurrentMove().move;
  sideToMove_ = OV::OtherSide(led.Side());
  marked_ = {led.ToX(), led.ToY()};
}

std::uint8_t GameManager::GetGameMode() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return gameMode_;
}
std::uint8_t GameManager::GetSubState() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return subState_;
}
std::uint8_t GameManager::GetInputStep() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return inputStep_;
}

void GameManager::PostTitle() const { MainFrame::GetInstance()->Post(Msg_UpdateTitle, 0, 0); }

// The inner block ends the lock before PostTitle turns to the main frame; SetSubState and
// SetInputStep follow the same pattern.
void GameManager::SetGameMode(std::uint8_t mode) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    gameMode_ = mode;
  }
  PostTitle();
}

void GameManager::SetSubState(std::uint8_t value) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    subState_ = value;
  }
  PostTitle();
}

void GameManager::SetInputStep(std::uint8_t step) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    inputStep_ = step;
    if (step == 0) marked_ = {-1, -1};
  }
  PostTitle();
}

std::array<std::uint8_t, 81> GameManager::GetTargetMap() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return targets_;
}

// Both coordinates are copied under one lock, so they belong to the same square. (-1, -1) stands
// for no square.
std::pair<std::int64_t, std::int64_t> GameManager::GetMarkedSquare() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return marked_;
}

std::uint8_t GameManager::GetSelectedCode() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return selectedCode_;
}

void GameManager::SetHoverSquare(std::pair<std::int64_t, std::int64_t> square) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  hover_ = square;
}

std::pair<std::int64_t, std::int64_t> GameManager::GetHoverSquare() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return hover_;
}

void GameManager::StartFirstClock() {
  const HWND hwnd = MainFrame::GetInstance()->GetHWnd();
  // The other player's timer is stopped first, so that one clock runs at a time. Setting a timer
  // id that is already running replaces it, and its second starts over.
  KillTimer(hwnd, kSecondClockTimer);
  SetTimer(hwnd, kFirstClockTimer, 1000, nullptr);
}

void GameManager::StartSecondClock() {
  const HWND hwnd = MainFrame::GetInstance()->GetHWnd();
  KillTimer(hwnd, kFirstClockTimer);
  SetTimer(hwnd, kSecondClockTimer, 1000, nullptr);
}

// KillTimer on a timer that is not running merely fails, so nothing has to remember which clock
// was active.
void GameManager::StopClocks() {
  const HWND hwnd = MainFrame::GetInstance()->GetHWnd();
  KillTimer(hwnd, kFirstClockTimer);
  KillTimer(hwnd, kSecondClockTimer);
}

void GameManager::ResetClocks() {
  StopClocks();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  players_[0].Clock().Reset();
  players_[1].Clock().Reset();
}

int GameManager::OnClockTimer(UINT_PTR id) {
  if (id != kFirstClockTimer && id != kSecondClockTimer) return -1;
  const int side = id == kFirstClockTimer ? 0 : 1;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  GameClock& clock = players_[side].Clock();
  // A tick counts one second whatever time passed.
  clock.Tick(1000);
  // The player whose time ran out loses: timer 100 counts for side 0, so its expiry gives 1. The
  // caller gets -1 both while time remains and for an id that is no clock timer.
  return clock.IsTimeUp() ? OV::OtherSide(side) : -1;
}

// Steps through the map from its beginning, so n is a rank in key order and not a lasting handle:
// after RemoveEngineAt(1) the engine that was number 2 is number 1.
std::map<std::string, EngineEntry>::iterator GameManager::FindEngineAt(std::size_t n) {
  if (n >= engines_.size()) return engines_.end();
  return std::next(engines_.begin(), static_cast<std::ptrdiff_t>(n));
}

bool GameManager::RemoveEngineAt(std::size_t n) {
  auto it = FindEngineAt(n);
  if (it == engines_.end()) return false;
  engines_.erase(it);
  return true;
}

// LearningGame takes plain pointers and counts, so the record's positions and moves are first
// copied into contiguous vectors. These are locals, so the pointers hold only until LearnFromGame
// returns. It works on the record passed in, not on the game in play, and takes no lock.
void GameManager::LearnFromRecord(int winner, const OV::GameRecord& record, OV::EvaluationParam3* first,
                                  OV::EvaluationParam3* second, float add, float multiply, float decay) {
  const OV::RecordData& data = record.Data();
  std::vector<OV::Position> positions;
  std::vector<OV::RecordMove> moves;
  positions.reserve(data.PositionCount());
  for (std::size_t i = 0; i < data.PositionCount(); ++i) positions.push_back(data.PositionAt(i));
  for (std::size_t i = 0; i < data.MoveCount(); ++i) moves.push_back(data.MoveAt(i));
  LearnFromGame(winner, LearningGame{positions.data(), positions.size(), moves.data(), moves.size()}, first, second,
                LearningValues{add, multiply, decay});
}

}  // namespace OVV

#include "gui/game/OVV_GameManager.h"

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameNotifier.h"
#include "gui/game/OVV_ModalWait.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "win/VTR_WIN_FileDialog.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace OVV {

namespace {

using namespace std::chrono_literals;

// The record files the dialogs offer.
constexpr wchar_t kRecordFilter[] = L"OVR\0*.ovr\0KI2\0*.ki2\0";
constexpr std::size_t kPathCapacity = 1024;

void Trace(const char* text) { VTR::Core::DebugOutput(text); }

}  // namespace

void PlayerRecord::SetEngine(std::shared_ptr<EngineProcessUSI> engine) {
  std::shared_ptr<EngineProcessUSI> old;
  {
    std::lock_guard<std::mutex> guard(lock_);
    old = std::move(engine_);
    engine_ = std::move(engine);
  }
  // The old engine (quit, wait, close) is released outside the lock.
  old.reset();
}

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

void PlayerRecord::AddScoreEntry(const ScoreEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  scores_.push_back(entry);
}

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
  record_.Start(position_, 1);
  engineStart_ = position_;
}

GameManager::~GameManager() = default;

std::shared_ptr<GameManager> GameManager::GetInstance() {
  static const std::shared_ptr<GameManager> instance = std::make_shared<GameManager>();
  return instance;
}

int GameManager::GetSideToMove() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return sideToMove_;
}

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
    SetPosition(start, kind == OV::kStartEven ? 0 : 1);
  }
  ResetClocks();
}

int GameManager::GetStartKind() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return startKind_;
}

// ------------------------------------------------------------ game flow

bool GameManager::StartGame(int mask, int kind, std::wstring* failure) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    finishReason_.clear();
  }
  // A side whose engine is gone is no person: the start is refused, naming
  // the engine.
  std::wstring missing;
  if (mask != 4 && !EnginesPresent(mask, missing)) {
    if (failure != nullptr) *failure = missing;
    Trace("GameManager: an engine of the game has ended; the start is refused\n");
    BreakGame();
    return false;
  }
  if (kind != OV::kStartCurrent) SetStartPosition(kind);
  ResetClocks();
  const bool learning = mask == 4;
  SetGameMode(learning ? kModeLearning : kModeGame);
  SetSubState(static_cast<std::uint8_t>(mask));
  SetInputStep(kSelect);

  int side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The go tags stay: an answer still owed from the last game must meet
    // its own tag, not one of this game.
    RetireAnswersLocked();
    side = sideToMove_;
    // The engines start from the record's start; its moves up to the
    // position on display lead to it (only kind 1 keeps any).
    engineStart_ = record_.Data().PositionAt(0);
    engineStartSide_ = record_.StartSide();
    engineFromSfen_ = !(engineStart_ == OV::Position(OV::kStartEven) && engineStartSide_ == 0);
  }

  if (learning) {
    const std::string path = EnginePathUnderRoot();
    for (int s = 0; s < 2; ++s) {
      const auto kept = players_[s].Engine();
      // One that ended since the last game is replaced.
      if (!kept || kept->HasExited()) LoadEngine(players_[s], path.c_str(), s);
    }
  } else if (!players_[side].Engine()) {
    // A person's clock runs from the start; an engine's from its "go".
    StartClockOf(side);
  }

  std::shared_ptr<EngineProcessUSI> engines[2] = {players_[0].Engine(), players_[1].Engine()};
  for (int s = 0; s < 2; ++s) {
    const auto& engine = engines[s];
    if (!engine) continue;
    OV::USI_OptionMap options;
    if (learning) {
      options["AI_Name"] = OV::USI_OptionRow(players_[s].GetAIName(), "string");
      options["LogSave"] = OV::USI_OptionRow("false", "string");
    } else {
      // An engine that was never registered (or was removed since) gets no
      // rows, only "isready"; looking it up must not enter it again.
      const auto entry = engines_.find(engine->GetPath());
      if (entry != engines_.end()) options = s == 0 ? entry->second.firstOptions : entry->second.secondOptions;
    }
    engine->SetStartPosition(engineStart_);
    engine->SendOptions(options);
  }

  // Only the engine to move waits here; the other answers while it thinks.
  // The window goes on being served meanwhile; no clock runs yet.
  if (const auto& engine = engines[side]) {
    const bool ready =
        WaitServingMessages([&] { return engine->IsReadyOk() || engine->IsEngineGone(); }, readyBound_) &&
        engine->IsReadyOk();
    if (!ready) {
      const std::wstring text =
          engine->IsEngineGone() ? EngineEndedText(engine->GetPath()) : EngineNoAnswerText(engine->GetPath());
      if (failure != nullptr) *failure = text;
      Trace("GameManager: the engine to move did not answer readyok; the start is undone\n");
      BreakGame();
      return false;
    }
  }
  SendTurn(side);
  GameNotify().RedrawAll();
  return true;
}

void GameManager::SendTurn(int side) {
  const std::shared_ptr<EngineProcessUSI> engine = players_[side].Engine();
  if (!engine) return;
  std::vector<OV::Move> moves;
  GoTag tag;
  int btime, wtime, byoyomi;
  bool fromSfen;
  int startSide;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!engine->IsReadyOk()) {
      // "usinewgame" must come first: sent when "readyok" arrives, which
      // has the bound of the start.
      turnPending_[side] = true;
      readyDeadline_[side] = std::chrono::steady_clock::now() + readyBound_;
      ArmReadyTimer();
      return;
    }
    turnPending_[side] = false;
    const OV::RecordData& data = record_.Data();
    const std::uint64_t upTo = std::min<std::uint64_t>(record_.CurrentIndex(), data.MoveCount());
    moves.reserve(upTo);
    for (std::uint64_t i = 0; i < upTo; ++i) moves.push_back(data.MoveAt(i).move);
    tag = GoTag{gameSerial_, upTo};
    if (goEngine_[side] != engine->GetSerial()) {
      goEngine_[side] = engine->GetSerial();
      goTags_[side].clear();
    }
    goTags_[side].push_back(tag);
    btime = static_cast<int>(players_[0].Clock().RemainingMainTime());
    wtime = static_cast<int>(players_[1].Clock().RemainingMainTime());
    byoyomi = static_cast<int>(players_[side].Clock().GetByoyomi());
    fromSfen = engineFromSfen_;
    startSide = engineStartSide_;
  }
  // The SFEN carries the side to move at its own position, before the moves.
  engine->SendPosition(fromSfen, moves, startSide);
  engine->SendGo(btime, wtime, byoyomi);
  // The engine is charged from the moment it was asked, not for the
  // program's own waits before.
  StartClockOf(side);
}

bool GameManager::PlayMove(const OV::RecordMove& move) { return Play(move) == PlayResult::kPlayed; }

GameManager::PlayResult GameManager::Play(const OV::RecordMove& move) {
  GameNotifier& notify = GameNotify();
  int mover;
  bool sameSideTwice = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (record_.Data().MoveCount() > kMaxMoves) {
      FinishGame(2);
      return PlayResult::kRefused;
    }
    sameSideTwice =
        IsGameRunning() && record_.Data().MoveCount() > 1 && record_.CurrentMove().move.Side() == move.move.Side();
    mover = sideToMove_;
    OV::RecordMove played = move;
    played.move.bytes[2] = static_cast<std::uint8_t>((played.move.bytes[2] & ~1u) | (mover & 1));
    // A move the position cannot take is not recorded, and the turn stays.
    if (!position_.IsLegalMove(played.move) || !record_.AddMove(played)) return PlayResult::kIllegal;
    position_ = record_.CurrentPosition();
    marked_ = {played.move.ToX(), played.move.ToY()};
  }
  // The same side twice in a game: recorded, and the game ends undecided.
  if (sameSideTwice) FinishGame(2);
  SelectEvaluationOf(move.move.Side());
  notify.ScoreSetup();
  notify.RecordChanged();
  notify.RedrawAll();
  ChangeTurn();
  if (!sameSideTwice) SendTurn(OV::OtherSide(mover));
  return PlayResult::kPlayed;
}

void GameManager::SelectEvaluationOf(int side) {
  const auto list = GetEvaluationList();
  if (!list) return;
  if (GetGameMode() != kModeLearning && players_[side].Engine()) list->Select(players_[side].GetAIName());
  if (!list->GetCurrent()) list->Select("default");
}

int GameManager::FlipTurnLocked() {
  players_[sideToMove_].Clock().ResetMoveTime();
  sideToMove_ = OV::OtherSide(sideToMove_);
  return sideToMove_;
}

void GameManager::ChangeTurn() {
  int side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    side = FlipTurnLocked();
  }
  // An engine's clock starts with its "go" (SendTurn).
  if (players_[side].Engine())
    StopClocks();
  else
    StartClockOf(side);
}

void GameManager::StartClockOf(int side) {
  if (side == 0)
    StartFirstClock();
  else
    StartSecondClock();
}

void GameManager::RetireAnswersLocked() {
  ++gameSerial_;
  turnPending_[0] = turnPending_[1] = false;
}

bool GameManager::EnginesPresent(int mask, std::wstring& failure) {
  for (int side = 0; side < 2; ++side) {
    if ((mask & (side == 0 ? 2 : 1)) == 0) continue;
    const auto engine = players_[side].Engine();
    if (engine && !engine->HasExited()) continue;
    failure = EngineEndedText(engine ? engine->GetPath() : VTR::Core::WideToUtf8(players_[side].GetEnginePath()));
    return false;
  }
  return true;
}

void GameManager::ArmReadyTimer() {
  const HWND hwnd = GameNotify().Window();
  if (hwnd == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  bool pending = false;
  std::chrono::steady_clock::time_point first;
  for (int side = 0; side < 2; ++side)
    if (turnPending_[side] && (!pending || readyDeadline_[side] < first)) {
      first = readyDeadline_[side];
      pending = true;
    }
  if (!pending) {
    KillTimer(hwnd, kReadyTimer);
    return;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
  SetTimer(hwnd, kReadyTimer, static_cast<UINT>(std::max<long long>(1, left.count())), nullptr);
}

void GameManager::OnReadyTimer() {
  int late = -1;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    for (int side = 0; side < 2 && late < 0; ++side)
      if (turnPending_[side] && readyDeadline_[side] <= now) late = side;
  }
  if (late >= 0) {
    const auto engine = players_[late].Engine();
    Trace("GameManager: an engine did not answer readyok for its turn; it loses\n");
    FinishGame(OV::OtherSide(late), EngineNoAnswerText(engine ? engine->GetPath() : std::string()));
  }
  // Armed again for a turn still waiting, stopped otherwise.
  ArmReadyTimer();
}

std::wstring GameManager::TakeFinishReason() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::wstring reason;
  reason.swap(finishReason_);
  return reason;
}

void GameManager::FinishGame(int winner, const std::wstring& reason) {
  EndGame(winner, reason);
  GameNotify().GameFinished(winner);
}

void GameManager::EndGame(int winner, const std::wstring& reason) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    RetireAnswersLocked();
    finishReason_ = reason;
  }
  // The debug view keeps the reason beside the losing engine's dialogue.
  if (!reason.empty() && winner <= 1)
    if (const auto cache = players_[OV::OtherSide(winner)].GetMessageCache())
      cache->Push(VTR::Core::WideToUtf8(reason));
  StopClocks();
  // Engines may stay for the next game (learning): each hears how this one
  // ended before it hears of the next.
  for (int side = 0; side < 2; ++side)
    if (const auto engine = players_[side].Engine())
      engine->SendGameOver(winner == 2 ? "draw" : winner == side ? "win" : "lose");
}

void GameManager::BreakGame() {
  SetGameMode(kModeEdit);
  SetInputStep(kSelect);
  StopClocks();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    RetireAnswersLocked();
  }
  // No lock is held here: a reader delivering an answer meanwhile only
  // queues it, and the release joins that reader.
  players_[0].SetEngine(nullptr);
  players_[1].SetEngine(nullptr);
}

std::string GameManager::EnginePathUnderRoot() const {
  std::string root = VTR::Core::WideToUtf8(rootDirectory_);
  if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
  return root + "engine/tovik";
}

bool GameManager::StartGridMode(int role) {
  BreakGame();
  SetGameMode(kModeGrid);
  const std::string path = EnginePathUnderRoot();
  const auto engine = LoadEngine(players_[0], path.c_str(), 0);
  if (!engine) {
    // Nothing runs in grid mode without the engine.
    SetGameMode(kModeEdit);
    return false;
  }
  static const char* const kRoles[] = {"master", "server", "client"};
  OV::USI_OptionMap options;
  options["AI_Name"] = OV::USI_OptionRow("default", "string");
  options["GridMode"] = OV::USI_OptionRow(role >= 0 && role <= 2 ? kRoles[role] : "nonuse", "string");
  engine->SendOptions(options);
  engine->SetStartPosition(GetPosition());
  return true;
}

// ------------------------------------------------------- engine answers

void GameManager::DeliverEngineAnswer(const EngineAnswer& answer) {
  {
    std::lock_guard<std::mutex> guard(answerLock_);
    if (answers_.size() >= kMaxQueuedAnswers) {
      Trace("GameManager: too many engine answers waiting; one is dropped\n");
      return;
    }
    answers_.push_back(answer);
  }
  GameNotify().EngineAnswerWaiting();
}

void GameManager::OnEngineAnswers() {
  std::deque<EngineAnswer> batch;
  {
    std::lock_guard<std::mutex> guard(answerLock_);
    batch.swap(answers_);
  }
  for (const EngineAnswer& answer : batch) ApplyEngineAnswer(answer);
}

void GameManager::ApplyEngineAnswer(const EngineAnswer& answer) {
  const int side = answer.side == 0 ? 0 : 1;
  const std::shared_ptr<EngineProcessUSI> engine = players_[side].Engine();
  // An engine released or replaced since: nothing of it counts.
  if (!engine || engine->GetSerial() != answer.engine) return;
  if (answer.kind == EngineAnswer::kGone) {
    if (!IsGameRunning()) {
      // Kept (and reaped): a start with it is refused by its name, instead
      // of its side silently becoming a person.
      engine->HasExited();
      Trace("GameManager: an engine ended by itself outside a game\n");
      return;
    }
    Trace("GameManager: an engine ended by itself in a game and is released\n");
    // Released at once, so its process is reaped and a learning game loads
    // a new one; it loses, as if it had resigned.
    const std::string path = engine->GetPath();
    players_[side].SetEngine(nullptr);
    FinishGame(OV::OtherSide(side), EngineEndedText(path));
    return;
  }
  if (answer.kind == EngineAnswer::kReadyOk) {
    bool pending;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      pending = turnPending_[side];
    }
    if (pending) SendTurn(side);
    ArmReadyTimer();
    return;
  }
  OV::RecordMove played;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Each "bestmove" answers the oldest "go" of that engine.
    if (goEngine_[side] != answer.engine || goTags_[side].empty()) {
      Trace("GameManager: an engine answered without being asked; ignored\n");
      return;
    }
    const GoTag tag = goTags_[side].front();
    goTags_[side].pop_front();
    const bool inGame = IsGameRunning();
    // The answer is for the end of the record while the board shows an
    // earlier position: the person was looking back while the engine
    // thought, and the game goes on at its end.
    const bool forRecordEnd = tag.ply + 1 == record_.Data().PositionCount();
    if (inGame && tag.game == gameSerial_ && tag.ply != record_.CurrentIndex() && forRecordEnd)
      SelectRecordIndex(tag.ply);
    if (!inGame || tag.game != gameSerial_ || tag.ply != record_.CurrentIndex() || sideToMove_ != side) {
      Trace("GameManager: an answer for a position no longer in play; ignored\n");
      return;
    }
    if (answer.kind == EngineAnswer::kMove) {
      // The move is the side's own; its score is from the engine's view.
      const float own = static_cast<float>(answer.score) * 0.01f;
      played.move = answer.move;
      played.move.bytes[2] = static_cast<std::uint8_t>((played.move.bytes[2] & ~1u) | side);
      played.eval[side] = own;
      played.eval[OV::OtherSide(side)] = -own;
    }
  }
  if (answer.kind == EngineAnswer::kMove) {
    // Past the move limit the game has ended undecided already.
    if (Play(played) != PlayResult::kIllegal) return;
    Trace("GameManager: the engine's move cannot be played; it loses\n");
  }
  // A resignation, or no move the game can take: the sender loses.
  FinishGame(OV::OtherSide(side));
}

// ------------------------------------------------------------- record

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

bool GameManager::TakeChangedRecord(OV::GameRecord& record) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!record_.IsChanged()) return false;
  record = record_;
  record_.SetChanged(false);
  return true;
}

void GameManager::SelectRecordIndex(std::uint64_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!record_.SelectIndex(index)) return;
  targets_.fill(0);
  position_ = record_.CurrentPosition();
  if (index == 0) {
    // The start row: the side that moves first there (the handicap giver
    // in a handicap record), nothing marked.
    sideToMove_ = record_.StartSide();
    marked_ = {-1, -1};
    return;
  }
  const OV::Move& led = record_.CurrentMove().move;
  sideToMove_ = OV::OtherSide(led.Side());
  marked_ = {led.ToX(), led.ToY()};
}

void GameManager::SaveRecord() {
  const HWND owner = GameNotify().Window();
  wchar_t path[kPathCapacity] = {};
  if (VTR::WIN::SaveFileDialog(owner, path, kPathCapacity, kRecordFilter) == 0) return;
  RecordHeader header;
  OV::GameRecord record;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    header.event = eventText_;
    header.names[0] = players_[0].GetName();
    header.names[1] = players_[1].GetName();
    record = record_;
  }
  RecordFileError error;
  if (!SaveRecordFile(record, path, &header, &error))
    MessageBoxW(owner, RecordSaveErrorText(path, error).c_str(), L"エラー", MB_OK);
}

bool GameManager::RefuseLoadInGame() const {
  if (!IsGameRunning()) return false;
  MessageBoxW(GameNotify().Window(), L"対局中は棋譜を読み込めません。", L"確認", MB_OK);
  return true;
}

void GameManager::LoadRecord() {
  // Asked first, so that nobody picks a file that cannot be taken.
  if (RefuseLoadInGame()) return;
  const HWND owner = GameNotify().Window();
  wchar_t path[kPathCapacity] = {};
  if (VTR::WIN::OpenFileDialog(owner, path, kPathCapacity, kRecordFilter) == 0) return;
  LoadRecordFrom(path);
}

bool GameManager::LoadRecordFrom(const std::wstring& path) {
  // Again here: the dialog serves messages, and every load comes this way.
  if (RefuseLoadInGame()) return false;
  RecordHeader header;
  RecordFileError error;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const bool unseen = record_.IsChanged();
    if (!LoadRecordFile(record_, path, &header, &error)) {
      // The record stays as it was, and so does the row it is shown at.
      record_.SetChanged(unseen);
    } else {
      // The board follows the row the record view selects: the kept index,
      // inside the new moves.
      SelectRecordIndex(record_.CurrentIndex());
      error.kind = RecordFileError::kNone;
    }
  }
  if (error.kind != RecordFileError::kNone) {
    MessageBoxW(GameNotify().Window(), RecordLoadErrorText(path, error).c_str(), L"エラー", MB_OK);
    return false;
  }
  // The names are the record's: a KI2 file's headers, or the plain side
  // names for a file that names nobody.
  players_[0].SetName(header.names[0]);
  players_[1].SetName(header.names[1]);
  GameNotifier& notify = GameNotify();
  notify.RecordChanged();
  notify.TitleChanged();
  notify.RedrawAll();
  return true;
}

// --------------------------------------------------------- board input

void GameManager::OnBoardClick(int x, int y) {
  if (!OV::IsOnBoard(x, y)) return;
  const std::uint8_t mode = GetGameMode();
  if (mode != kModeGame && mode != kModeEdit) return;
  switch (GetInputStep()) {
    case kSelect:
      SelectPiece(x, y);
      break;
    case kTarget:
      MovePieceTo(x, y);
      break;
    case kDropTarget:
      DropPieceAt(x, y);
      break;
    default:
      break;
  }
}

void GameManager::SelectPiece(int x, int y) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int c = position_.SquareAt(x, y);
    if (c == 0) return;
    std::array<std::uint8_t, 81> targets{};
    position_.GetMoveTargets(targets.data(), x, y);
    if (gameMode_ == kModeGame) {
      if (OV::PieceOwner(c) != sideToMove_) return;
      bool any = false;
      for (std::uint8_t t : targets) any = any || t != 0;
      if (!any) return;
    } else {
      sideToMove_ = OV::PieceOwner(c);
    }
    selectedCode_ = static_cast<std::uint8_t>(c);
    marked_ = {x, y};
    targets_ = targets;
  }
  SetInputStep(kTarget);
}

void GameManager::MovePieceTo(int x, int y) {
  bool target;
  bool occupied;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    target = targets_[static_cast<std::size_t>(OV::CellIndex(x, y))] != 0;
    occupied = position_.SquareAt(x, y) != 0;
  }
  if (!target) {
    if (occupied)
      SelectPiece(x, y);
    else
      CancelInput();
    return;
  }
  int code, fromX, fromY, side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    targets_.fill(0);
    code = selectedCode_;
    fromX = static_cast<int>(marked_.first);
    fromY = static_cast<int>(marked_.second);
    side = sideToMove_;
  }
  int promote = OV::PromotionState(code, fromY, y);
  if (promote == 1 && MessageBoxW(GameNotify().Window(), L"成りますか？", L"確認", MB_YESNO) == IDNO) promote = 0;
  const bool played = PlayMove(OV::RecordMove(OV::Move::Board(fromX, fromY, x, y, side, promote != 0), 0.0f, 0.0f));
  SetInputStep(kSelect);
  if (played) EndIfMated(side);
}

void GameManager::SelectDropPiece(int code) {
  if (code == 0) {
    CancelInput();
    return;
  }
  bool any;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int owner = OV::PieceOwner(code);
    const int kind = OV::PieceToHandKind(code);
    if (owner > 1 || kind < OV::kHandPawn || kind > OV::kHandRook) return;
    if (gameMode_ == kModeGame && owner != sideToMove_) return;
    // Only a piece its owner holds can be dropped.
    if (position_.HandOf(owner).Count(kind) <= 0) return;
    // In edit mode the owner of the piece moves, as with a board piece.
    if (gameMode_ != kModeGame) sideToMove_ = owner;
    selectedCode_ = static_cast<std::uint8_t>(code);
    marked_ = {OV::kHandSquare, OV::kHandSquare};
    any = position_.GetDropTargets(targets_.data(), code);
  }
  if (any) SetInputStep(kDropTarget);
}

void GameManager::DropPieceAt(int x, int y) {
  int code, side;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (targets_[static_cast<std::size_t>(OV::CellIndex(x, y))] == 0) return;
    targets_.fill(0);
    code = selectedCode_;
    side = sideToMove_;
  }
  const bool played = PlayMove(OV::RecordMove(OV::Move::Drop(OV::PieceToHandKind(code), x, y, side), 0.0f, 0.0f));
  SetInputStep(kSelect);
  if (played) EndIfMated(side);
}

void GameManager::CancelInput() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    targets_.fill(0);
  }
  SetInputStep(kSelect);
}

void GameManager::EndIfMated(int mover) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (position_.HasLegalMove(sideToMove_)) return;
    targets_.fill(0);
  }
  SetGameMode(kModeEdit);
  SetInputStep(kSelect);
  FinishGame(mover);
}

// ------------------------------------------------------ modes and input

std::uint8_t GameManager::GetGameMode() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return gameMode_;
}
bool GameManager::IsGameRunning() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return gameMode_ == kModeGame || gameMode_ == kModeLearning;
}
std::uint8_t GameManager::GetSubState() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return subState_;
}
std::uint8_t GameManager::GetInputStep() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return inputStep_;
}

void GameManager::PostTitle() const { GameNotify().TitleChanged(); }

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

void GameManager::SetTargetMap(const std::array<std::uint8_t, 81>& map) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  targets_ = map;
}

void GameManager::ClearTargetMap() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  targets_.fill(0);
}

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
  const HWND hwnd = GameNotify().Window();
  KillTimer(hwnd, kSecondClockTimer);
  SetTimer(hwnd, kFirstClockTimer, 1000, nullptr);
}

void GameManager::StartSecondClock() {
  const HWND hwnd = GameNotify().Window();
  KillTimer(hwnd, kFirstClockTimer);
  SetTimer(hwnd, kSecondClockTimer, 1000, nullptr);
}

void GameManager::StopClocks() {
  const HWND hwnd = GameNotify().Window();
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
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    GameClock& clock = players_[side].Clock();
    // A tick counts one second whatever time passed.
    clock.Tick(1000);
    if (!clock.IsTimeUp()) return -1;
  }
  const int winner = OV::OtherSide(side);
  EndGame(winner);
  return winner;
}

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

std::shared_ptr<EngineProcessUSI> GameManager::RegisterEngine(const std::string& path) {
  try {
    PlayerRecord probe;
    const auto engine = LoadEngine(probe, path.c_str(), 0);
    if (!engine) return {};
    EngineEntry& entry = engines_[path];
    const OV::EngineInfo& info = engine->GetEngineInfo();
    entry.name = info.name;
    entry.author = info.author;
    entry.firstOptions = info.options;
    entry.secondOptions = info.options;
    return engine;
  } catch (...) {
    return {};
  }
}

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

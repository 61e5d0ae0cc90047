#include "gui/OVV_GameManager.h"

#include "gui/OVV_EngineProcessUSI.h"
#include "gui/OVV_MainFrame.h"
#include "gui/OVV_MessageId.h"

namespace OVV {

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
  moves_.clear();
}

OV::Position GameManager::GetPosition() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return position_;
}

bool GameManager::PlayMove(const OV::RecordMove& move) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    OV::RecordMove played = move;
    played.move.bytes[2] = static_cast<std::uint8_t>((played.move.bytes[2] & ~1u) | (sideToMove_ & 1));
    if (!position_.IsLegalMove(played.move)) return false;
    position_.ApplyMove(played.move);
    moves_.push_back(played);
    sideToMove_ = OV::OtherSide(sideToMove_);
  }
  auto frame = MainFrame::GetInstance();
  frame->Post(Msg_SetupScore, 0, 0);
  frame->Post(Msg_UpdateRecord, 0, 0);
  frame->Post(Msg_RedrawAllWindow, 0, 0);
  return true;
}

std::vector<OV::RecordMove> GameManager::GetMoves() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return moves_;
}

}  // namespace OVV

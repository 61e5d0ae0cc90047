// Pelmora's game: the position in play, the side to move, the two players
// and the registered engines. The engine link applies engine moves and
// scores to it from each engine's pipe reader thread.
//
// This is the part the engine link needs; the game flow (start, clocks,
// record, board input) builds on it.
#pragma once

#include "core/VTR_Core_Color.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_USI_MessageCache.h"
#include "shogi/OV_USI_Server.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
  std::shared_ptr<EngineProcessUSI> engine_;
  std::vector<ScoreEntry> scores_;
  std::string aiName_;
  std::shared_ptr<OV::USI_MessageCache> messageCache_;
};

class GameManager {
 public:
  GameManager();
  ~GameManager();

  static std::shared_ptr<GameManager> GetInstance();

  PlayerRecord& GetPlayer(int side) { return players_[side == 0 ? 0 : 1]; }
  PlayerRecord& GetPlayerToMove() { return GetPlayer(GetSideToMove()); }
  int GetSideToMove() const;

  // The position in play and the side to move (a new game from it).
  void SetPosition(const OV::Position& position, int sideToMove);
  OV::Position GetPosition() const;

  // Records one move of the game: a move that is legal for the side to move
  // is applied, the turn changes and the frame is told; any other move
  // changes nothing and gives false.
  bool PlayMove(const OV::RecordMove& move);
  // The moves played since the position was set.
  std::vector<OV::RecordMove> GetMoves() const;

  std::map<std::string, EngineEntry>& GetEngineList() { return engines_; }

 private:
  mutable std::recursive_mutex lock_;
  OV::Position position_;
  int sideToMove_ = 0;
  std::vector<OV::RecordMove> moves_;
  PlayerRecord players_[2];
  std::map<std::string, EngineEntry> engines_;
};

}  // namespace OVV

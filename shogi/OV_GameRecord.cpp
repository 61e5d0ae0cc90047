/*
 * Keeps a game as a list of positions and a list of moves, with a replay index over them.
 * GameRecord::AddMove hands its index to RecordData::AddMove, which cuts both lists there and
 * plays the move on the last position left. The index counts the moves played, so the move at
 * index - 1 led to the position at index.
 */
#include "shogi/OV_GameRecord.h"

namespace OV {

void RecordData::Reset(const Position& start) {
  positions_.clear();
  moves_.clear();
  positions_.push_back(start);
}

bool RecordData::AddMove(const RecordMove& entry, uint64_t index) {
  if (positions_.empty()) return false;
  // With 4 moves and 5 positions, index 2 keeps 2 moves and 3 positions; index 4 or more cuts
  // nothing.
  if (index < positions_.size() - 1) {
    positions_.resize(static_cast<size_t>(index) + 1);
    moves_.resize(static_cast<size_t>(index));
  }
  // Played on a copy and appended only on success, so the lists stay in step.
  Position next = positions_.back();
  if (!next.ApplyMove(entry.move)) return false;
  positions_.push_back(next);
  moves_.push_back(entry);
  return true;
}

GameRecord::GameRecord() { startEntry_.move.Clear(); }

void GameRecord::Reset(const Position& start, const RecordMove& startEntry) {
  current_ = 0;
  startEntry_ = startEntry;
  data_.Reset(start);
  changed_ = true;
}

void GameRecord::Start(const Position& start, int v) {
  RecordMove entry;
  entry.move.Set(0, 0, 0, 0, v == 0 ? 1 : 0, 0, 0);
  Reset(start, entry);
}

bool GameRecord::AddMove(const RecordMove& entry) {
  const bool added = data_.AddMove(entry, current_);
  if (added) current_ = data_.MoveCount();
  // Set for a refused move too, since later moves may already have been dropped.
  changed_ = true;
  return added;
}

bool GameRecord::SelectIndex(uint64_t i) {
  if (i >= data_.PositionCount()) return false;
  current_ = i;
  return true;
}

const Position& GameRecord::CurrentPosition() const {
  static const Position kNone;
  const size_t n = data_.PositionCount();
  if (n == 0) return kNone;
  return data_.PositionAt(current_ < n - 1 ? static_cast<size_t>(current_) : n - 1);
}

const RecordMove& GameRecord::CurrentMove() const {
  const size_t n = data_.MoveCount();
  if (current_ == 0 || n == 0) return startEntry_;
  return data_.MoveAt(current_ <= n ? static_cast<size_t>(current_ - 1) : n - 1);
}

void GameRecord::SetStartSide(int side) {
  // Replaces bit 0 alone; the promotion and drop bits stay.
  startEntry_.move.bytes[2] = static_cast<uint8_t>((startEntry_.move.bytes[2] & ~1u) | (side == 1 ? 1u : 0u));
}

void GameRecord::ReplaceData(RecordData&& data) {
  data_ = std::move(data);
  // The start entry and the changed flag are left as they were.
  if (current_ > data_.MoveCount()) current_ = data_.MoveCount();
}

}  // namespace OV

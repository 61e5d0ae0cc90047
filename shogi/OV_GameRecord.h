#pragma once
// One game: the start position, the moves with their evaluations, the
// position after every move, and the replay index of the position shown.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"

namespace OV {

// positions[0] is the start; positions[i + 1] is positions[i] after
// moves[i]. Once reset there is always one position more than moves.
class RecordData {
 public:
  // Index value meaning "at the end" for AddMove.
  static constexpr uint64_t kAtEnd = ~uint64_t{0};

  RecordData() = default;
  explicit RecordData(const Position& start) { Reset(start); }
  RecordData(const RecordData&) = default;
  RecordData& operator=(const RecordData&) = default;
  RecordData(RecordData&&) = default;
  RecordData& operator=(RecordData&&) = default;

  // Empties both lists and stores the start position.
  void Reset(const Position& start);

  // Drops every move from index on, then applies the entry's move to the
  // last position and appends both. False when the move cannot be
  // applied; what was dropped stays dropped.
  bool AddMove(const RecordMove& entry, uint64_t index = kAtEnd);

  const Position& PositionAt(size_t i) const { return positions_[i]; }
  size_t PositionCount() const { return positions_.size(); }
  const RecordMove& MoveAt(size_t i) const { return moves_[i]; }
  size_t MoveCount() const { return moves_.size(); }
  const Position& LastPosition() const { return positions_.back(); }
  bool IsEmpty() const { return positions_.empty(); }

 private:
  std::deque<Position> positions_;
  std::vector<RecordMove> moves_;
};

class GameRecord {
 public:
  // Empty data, index 0; the owner starts the record before use.
  GameRecord();

  // Index 0, the given start entry, the data reset to the position.
  void Reset(const Position& start, const RecordMove& startEntry);
  // Reset with a start entry whose side bit is 1 when v is 0 and 0
  // otherwise: callers pass the side that moved last, so the entry
  // carries the side to move.
  void Start(const Position& start, int v);

  // Adds the entry at the current index (dropping the moves from there
  // on); the index grows when the move was recorded.
  bool AddMove(const RecordMove& entry);

  // False (index kept) when i is not below the number of positions.
  bool SelectIndex(uint64_t i);
  uint64_t CurrentIndex() const { return current_; }
  // The position at the index, clamped to the last one.
  const Position& CurrentPosition() const;
  // The move that led to the current position, or the start entry at
  // index 0. An index past the moves reads the last move.
  const RecordMove& CurrentMove() const;

  const RecordMove& StartEntry() const { return startEntry_; }
  // The side to move at the start (the start entry's side bit).
  int StartSide() const { return startEntry_.move.Side(); }
  void SetStartSide(int side);

  RecordData& Data() { return data_; }
  const RecordData& Data() const { return data_; }

  // Replaces the data after a file was read; the index is brought back
  // inside the new move list.
  void ReplaceData(RecordData&& data);

  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

 private:
  RecordMove startEntry_;
  RecordData data_;
  uint64_t current_ = 0;
  bool changed_ = false;
};

}  // namespace OV

#pragma once
// KI2 game records: header lines "key：value" and the moves in Japanese
// notation behind ▲ (first player) and △ (second player).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "gui/record/OVV_RecordIO.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"

namespace OVV {

class RecordIO_KI2 : public RecordIO {
 public:
  // A square as (x, y); (-100, -100) before the first move.
  using Square = std::pair<int64_t, int64_t>;
  static constexpr Square kNoSquare{-100, -100};

  // option: 0 UTF-8, 2 Shift_JIS (any other value counts as Shift_JIS).
  explicit RecordIO_KI2(uint64_t option) : RecordIO(option) {}

  // Reads a KI2 file in UTF-8 or Shift_JIS (found from the bytes).
  bool Load(const std::wstring& path, OV::RecordData& data) override;
  // Writes the record in the given encoding.
  bool Save(const std::wstring& path, const OV::RecordData& data, uint64_t encoding) override;

  // The same on bytes in memory.
  bool LoadFromBytes(const std::string& bytes, OV::RecordData& data);
  bool SaveToBytes(const OV::RecordData& data, std::string& bytes);

  // The text of move m of side s played in position p, in the option's
  // encoding, without the side mark. previous is the destination of the
  // move before (for 同) and becomes this move's destination.
  std::string MoveText(const OV::Move& m, const OV::Position& p, int side, Square& previous) const;

  // Reads one move text (without its mark) for side s in position p.
  // True when the text names exactly one legal move; then move is set,
  // previous becomes its destination and used (if given) the number of
  // bytes read. Text after the move is left to the caller.
  bool ParseMoveText(std::string_view text, const OV::Position& p, int side, Square& previous, OV::Move& move,
                     size_t* used = nullptr) const;
};

}  // namespace OVV

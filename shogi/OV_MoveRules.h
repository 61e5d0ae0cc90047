#pragma once
// Move sets of the piece codes and the promotion zones.

#include <cstdint>

#include "shogi/OV_Piece.h"

namespace OV {

struct MoveStep {
  int8_t dx = 0;
  int8_t dy = 0;
  uint8_t ranging = 0;  // non-zero: the step repeats until blocked
};
static_assert(sizeof(MoveStep) == 3);

struct MoveSet {
  int count = 0;
  MoveStep steps[8] = {};
};

namespace zzz_ {
constexpr MoveSet MakeMoveSet(int code) {
  MoveSet s;
  auto add = [&s](int dx, int dy, bool r) {
    s.steps[s.count].dx = static_cast<int8_t>(dx);
    s.steps[s.count].dy = static_cast<int8_t>(dy);
    s.steps[s.count].ranging = r ? 1 : 0;
    ++s.count;
  };
  // Pieces whose moves are not symmetric turn round for the second player.
  const int base = code & 15;
  const bool second = code >= 16;
  const bool mirrored = second && (base <= 5 || (base >= 9 && base <= 12));
  const int f = mirrored ? 1 : -1;  // forward dy
  switch (base) {
    case kPawn:
      add(0, f, false);
      break;
    case kLance:
      add(0, f, true);
      break;
    case kKnight:
      add(-1, 2 * f, false);
      add(+1, 2 * f, false);
      break;
    case kSilver:
      add(0, f, false);
      add(+1, f, false);
      add(-1, f, false);
      add(+1, -f, false);
      add(-1, -f, false);
      break;
    case kGold:
    case kProPawn:
    case kProLance:
    case kProKnight:
    case kProSilver:
      add(0, f, false);
      add(+1, f, false);
      add(-1, f, false);
      add(+1, 0, false);
      add(-1, 0, false);
      add(0, -f, false);
      break;
    case kBishop:
      add(+1, -1, true);
      add(-1, -1, true);
      add(+1, +1, true);
      add(-1, +1, true);
      break;
    case kRook:
      add(0, -1, true);
      add(0, +1, true);
      add(+1, 0, true);
      add(-1, 0, true);
      break;
    case kHorse:
      add(+1, -1, true);
      add(-1, -1, true);
      add(+1, +1, true);
      add(-1, +1, true);
      add(0, -1, false);
      add(0, +1, false);
      add(+1, 0, false);
      add(-1, 0, false);
      break;
    case kDragon:
      add(0, -1, true);
      add(0, +1, true);
      add(+1, 0, true);
      add(-1, 0, true);
      add(+1, -1, false);
      add(-1, -1, false);
      add(+1, +1, false);
      add(-1, +1, false);
      break;
    case kKing:
      add(0, -1, false);
      add(0, +1, false);
      add(+1, 0, false);
      add(-1, 0, false);
      add(+1, -1, false);
      add(-1, -1, false);
      add(+1, +1, false);
      add(-1, +1, false);
      break;
    default:
      break;  // 0, 8, 16, 24: no steps
  }
  return s;
}

struct MoveSetTable {
  MoveSet sets[32];
  constexpr MoveSetTable() {
    for (int c = 0; c < 32; ++c) sets[c] = MakeMoveSet(c);
  }
};
inline constexpr MoveSetTable kMoveSets{};
}  // namespace zzz_

// The move set of a piece code (codes outside 0..31 have none). The table
// is a compile-time constant, so lookups need neither lock nor set-up.
constexpr const MoveSet& GetMoveSet(int code) {
  return zzz_::kMoveSets.sets[static_cast<unsigned>(code) < 32u ? code : 0];
}

// 0 cannot promote, 1 may promote, 2 must promote.
constexpr int PromotionState(int code, int sy, int dy) {
  switch (code) {
    case kPawn:
    case kLance:
      return dy == 0 ? 2 : (dy == 1 || dy == 2) ? 1 : 0;
    case kKnight:
      return dy <= 1 ? 2 : dy == 2 ? 1 : 0;
    case kSilver:
    case kBishop:
    case kRook:
      return (dy <= 2 || sy <= 2) ? 1 : 0;
    case kPawn + 16:
    case kLance + 16:
      return dy == 8 ? 2 : (dy == 6 || dy == 7) ? 1 : 0;
    case kKnight + 16:
      return dy >= 7 ? 2 : dy == 6 ? 1 : 0;
    case kSilver + 16:
    case kBishop + 16:
    case kRook + 16:
      return (dy >= 6 || sy >= 6) ? 1 : 0;
    default:
      return 0;
  }
}

// Two 81-byte square maps, the first player's at offset 0 and the second
// player's 88 bytes further (the 7 bytes between are unused).
constexpr int kAttackMapStride = 88;
constexpr int kAttackMapsBytes = kAttackMapStride + 81;  // least size of a raw buffer

struct AttackMaps {
  uint8_t bytes[2 * kAttackMapStride] = {};

  uint8_t* Side(int side) { return bytes + (side == 1 ? kAttackMapStride : 0); }
  const uint8_t* Side(int side) const { return bytes + (side == 1 ? kAttackMapStride : 0); }
  uint8_t* First() { return bytes; }
  uint8_t* Second() { return bytes + kAttackMapStride; }
  void Clear() {
    for (auto& b : bytes) b = 0;
  }
};
static_assert(sizeof(AttackMaps) == 176);

}  // namespace OV

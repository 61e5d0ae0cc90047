#include <cstring>

#include "shogi/OV_Position.h"

namespace OV {

namespace {

// The eight neighbour directions and their opposites.
constexpr int kDirX[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr int kDirY[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int kOpposite[8] = {1, 0, 3, 2, 7, 6, 5, 4};

// For each code and direction: 0 the piece does not step that way,
// 1 one step, 2 ranging.
struct ReachTable {
  uint8_t reach[32][8] = {};
  constexpr ReachTable() {
    for (int c = 0; c < 32; ++c) {
      const MoveSet& s = zzz_::kMoveSets.sets[c];
      for (int i = 0; i < s.count; ++i) {
        for (int d = 0; d < 8; ++d) {
          if (s.steps[i].dx == kDirX[d] && s.steps[i].dy == kDirY[d]) reach[c][d] = s.steps[i].ranging ? 2 : 1;
        }
      }
    }
  }
};
constexpr ReachTable kReach{};

constexpr int KingCode(int side) { return side == 1 ? kKing + kSecond : kKing; }

// The owner whose map a piece marks.
inline int MarkSide(int code) { return IsSecondPlayerPiece(code) ? 1 : 0; }

// Whether a piece of bySide reaches (x, y) by walking one of its steps.
bool Attacked(const Position& pos, int x, int y, int bySide) {
  if (!IsOnBoard(x, y)) return false;
  for (int d = 0; d < 8; ++d) {
    const int dx = kDirX[d], dy = kDirY[d];
    int tx = x + dx, ty = y + dy;
    for (int k = 1; IsOnBoard(tx, ty); ++k, tx += dx, ty += dy) {
      const int c = pos.board[CellIndex(tx, ty)];
      if (c == 0) continue;
      if (IsPiece(c) && MarkSide(c) == bySide) {
        const int r = kReach.reach[c][kOpposite[d]];
        if (r == 2 || (r == 1 && k == 1)) return true;
      }
      break;
    }
  }
  // Knights: the only steps that are not to a neighbour.
  const int knight = bySide == 1 ? kKnight + kSecond : kKnight;
  const int ky = bySide == 1 ? y - 2 : y + 2;
  if (static_cast<unsigned>(ky) <= 8) {
    if (x + 1 <= 8 && pos.board[CellIndex(x + 1, ky)] == knight) return true;
    if (x - 1 >= 0 && pos.board[CellIndex(x - 1, ky)] == knight) return true;
  }
  return false;
}

// The cell of the side's king: the recorded square when it holds the king,
// else the first one found on the board; -1 for a side without a king (a
// mate problem, a diagram), which has no check to keep out of.
int KingCell(const Position& pos, int side) {
  const int kx = pos.kings[side].x, ky = pos.kings[side].y;
  if (IsOnBoard(kx, ky) && pos.board[CellIndex(kx, ky)] == KingCode(side)) return CellIndex(kx, ky);
  for (int i = 0; i < kBoardSize; ++i)
    if (pos.board[i] == KingCode(side)) return i;
  return -1;
}

// Whether the side's move leaves its recorded king square unattacked.
inline bool KeepsKingSafe(const Position& pos, const Move& m, int side) {
  Position copy = pos;
  if (!copy.ApplyMove(m)) return false;
  return !Attacked(copy, copy.kings[side].x, copy.kings[side].y, OtherSide(side));
}

bool HasLegalMoveImpl(const Position& pos, int side);

// A pawn dropped on (x, y) in front of the enemy king leaves it no move.
bool PawnDropMates(const Position& pos, int x, int y, int side) {
  Position copy = pos;
  Move m = Move::Drop(kHandPawn, x, y, side);
  copy.ApplyMove(m);
  return !HasLegalMoveImpl(copy, OtherSide(side));
}

// Walks every legal move of the side in list order and hands it to the
// sink; stops early (and returns false) when the sink returns false.
template <class Sink>
bool Generate(const Position& pos, int side, Sink&& sink) {
  if (side != 0 && side != 1) return true;  // no such side: no moves
  const int other = OtherSide(side);
  const int kx = pos.kings[side].x, ky = pos.kings[side].y;
  const int kingCell = KingCell(pos, side);
  if (kingCell >= 0 && kingCell != CellIndex(kx, ky)) {
    // The recorded square is stale: generate from a copy that names the king.
    Position fixed = pos;
    fixed.kings[side] = SquareXY{static_cast<uint8_t>(kingCell % 9), static_cast<uint8_t>(kingCell / 9)};
    return Generate(fixed, side, sink);
  }

  // Without a king every move stands. With the king not in check, only the
  // king itself and pinned pieces need the full test; everything else is
  // legal as generated. In check, every move is tested.
  bool testAll = kingCell >= 0;
  uint64_t pinned[2] = {0, 0};
  if (kingCell >= 0 && !Attacked(pos, kx, ky, other)) {
    testAll = false;
    for (int d = 0; d < 8; ++d) {
      const int dx = kDirX[d], dy = kDirY[d];
      int tx = kx + dx, ty = ky + dy;
      int shield = -1;
      for (; IsOnBoard(tx, ty); tx += dx, ty += dy) {
        const int idx = CellIndex(tx, ty);
        const int c = pos.board[idx];
        if (c == 0) continue;
        if (shield < 0) {
          if (PieceOwner(c) != side) break;
          shield = idx;
          continue;
        }
        if (IsPiece(c) && MarkSide(c) == other && kReach.reach[c][kOpposite[d]] == 2)
          pinned[shield >> 6] |= uint64_t{1} << (shield & 63);
        break;
      }
    }
  }

  // Held kinds in drop order, and the files that already have a pawn.
  const Hand& hand = pos.hands[side];
  int held[7];
  int heldCount = 0;
  for (int k = kHandPawn; k <= kHandRook; ++k)
    if (hand.Count(k) != 0) held[heldCount++] = k;
  unsigned pawnFiles = 0;
  if (hand.Count(kHandPawn) != 0) {
    const int pawn = side == 1 ? kPawn + kSecond : kPawn;
    for (int i = 0; i < kBoardSize; ++i)
      if (pos.board[i] == pawn) pawnFiles |= 1u << (i % 9);
  }
  const int enemyKing = KingCode(other);
  const int lastRank = side == 1 ? 8 : 0;
  const int forward = side == 1 ? 9 : -9;

  for (int y = 0, idx = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x, ++idx) {
      const int c = pos.board[idx];
      if (c == 0) {
        for (int h = 0; h < heldCount; ++h) {
          const int k = held[h];
          if (k == kHandPawn) {
            if (y == lastRank || (pawnFiles >> x) & 1u) continue;
            if (pos.board[idx + forward] == enemyKing && PawnDropMates(pos, x, y, side)) continue;
          } else if (k == kHandLance) {
            if (y == lastRank) continue;
          } else if (k == kHandKnight) {
            if (side == 0 ? y < 2 : y > 6) continue;
          }
          const Move m = Move::Drop(k, x, y, side);
          if (testAll && !KeepsKingSafe(pos, m, side)) continue;
          if (!sink(m)) return false;
        }
        continue;
      }
      if (PieceOwner(c) != side) continue;
      const bool test = testAll || c == KingCode(side) || ((pinned[idx >> 6] >> (idx & 63)) & 1u);
      const MoveSet& ms = GetMoveSet(c);
      const int ownClass = OwnerClass(c);
      for (int s = 0; s < ms.count; ++s) {
        const MoveStep st = ms.steps[s];
        int tx = x + st.dx, ty = y + st.dy;
        for (int n = 0; n < 8 && IsOnBoard(tx, ty); ++n, tx += st.dx, ty += st.dy) {
          const int tc = pos.board[CellIndex(tx, ty)];
          if (tc != 0 && OwnerClass(tc) == ownClass) break;
          const int ps = PromotionState(c, y, ty);
          Move m = Move::Board(x, y, tx, ty, side, ps != 0);
          if (!test || KeepsKingSafe(pos, m, side)) {
            if (!sink(m)) return false;
            if (ps == 1) {
              m.bytes[2] &= static_cast<uint8_t>(~2u);
              if (!sink(m)) return false;
            }
          }
          if (tc != 0 || !st.ranging) break;
        }
      }
    }
  }
  return true;
}

bool HasLegalMoveImpl(const Position& pos, int side) {
  return !Generate(pos, side, [](const Move&) { return false; });
}

// Walks every step of the piece on idx, calling visit(target index) for
// each visited square; visit returns false to end that step.
template <class Visit>
void WalkSteps(const Position& pos, int x, int y, int code, Visit&& visit) {
  const MoveSet& ms = GetMoveSet(code);
  for (int s = 0; s < ms.count; ++s) {
    const MoveStep st = ms.steps[s];
    int tx = x + st.dx, ty = y + st.dy;
    for (int n = 0; n < 8 && IsOnBoard(tx, ty); ++n, tx += st.dx, ty += st.dy) {
      const int t = CellIndex(tx, ty);
      if (!visit(t)) break;
      if (pos.board[t] != 0 || !st.ranging) break;
    }
  }
}

}  // namespace

bool Position::ApplyMove(const Move& move) {
  const int side = move.Side();
  Hand& hand = hands[side];
  const int tx = move.ToX(), ty = move.ToY();
  if (!IsOnBoard(tx, ty)) return false;
  const int to = CellIndex(tx, ty);
  if (move.IsDrop()) {
    const int kind = move.DropKind();
    if (kind < kHandPawn || kind > kHandRook || hand.IsEmpty(kind)) return false;
    hand.Remove(kind);
    board[to] = static_cast<uint8_t>(HandKindToPiece(kind, side));
    return true;
  }
  const int sx = move.FromX(), sy = move.FromY();
  if (!IsOnBoard(sx, sy)) return false;
  const int from = CellIndex(sx, sy);
  int p = board[from];
  if (p == 0) return false;
  if (move.IsPromotion()) {
    if (PromotionState(p, sy, ty) == 0) return false;
    p = PromotePiece(p);
  }
  const int c = board[to];
  if (c != 0 && OwnerClass(c) != OwnerClass(p)) hand.Add(PieceToHandKind(c));
  if (p == kKing)
    kings[0] = SquareXY{static_cast<uint8_t>(tx), static_cast<uint8_t>(ty)};
  else if (p == kKing + kSecond)
    kings[1] = SquareXY{static_cast<uint8_t>(tx), static_cast<uint8_t>(ty)};
  board[from] = 0;
  board[to] = static_cast<uint8_t>(p);
  return true;
}

bool Position::IsDropAllowed(int x, int y, int code) const {
  if (!IsOnBoard(x, y) || !CanMoveFromRow(code, y)) return false;
  if (code != kPawn && code != kPawn + kSecond) return true;
  const int side = code == kPawn ? 0 : 1;
  for (int r = 0; r < 9; ++r)
    if (board[CellIndex(x, r)] == code) return false;
  const int fy = side == 0 ? y - 1 : y + 1;
  return !(board[CellIndex(x, fy)] == KingCode(OtherSide(side)) && PawnDropMates(*this, x, y, side));
}

int Position::GenerateLegalMoves(MoveList& list, int side) const {
  list.Clear();
  Generate(*this, side, [&list](const Move& m) {
    list.Add(m);
    return true;
  });
  return list.Count();
}

int Position::CountLegalMoves(int side) const {
  int n = 0;
  Generate(*this, side, [&n](const Move&) {
    ++n;
    return true;
  });
  return n;
}

bool Position::HasLegalMove(int side) const { return HasLegalMoveImpl(*this, side); }

bool Position::IsLegalMove(const Move& move) const {
  // Compare in the form the generator writes: a drop's source is (15, 15).
  Move want = move;
  if (want.IsDrop()) want.bytes[0] = 0xFF;
  return !Generate(*this, move.Side(), [&want](const Move& m) { return !(m == want); });
}

bool Position::IsAttacked(int x, int y, int bySide) const { return Attacked(*this, x, y, bySide); }

bool Position::IsInCheck(int side) const {
  if (side != 0 && side != 1) return false;
  const int king = KingCell(*this, side);
  return king >= 0 && Attacked(*this, king % 9, king / 9, OtherSide(side));
}

void Position::GetMoveTargets(uint8_t* map, int x, int y) const {
  if (!IsOnBoard(x, y)) return;
  ClearSquareMap(map);
  const int c = SquareAt(x, y);
  const int side = PieceOwner(c);
  if (c == 0 || side > 1) return;
  Generate(*this, side, [&](const Move& m) {
    if (!m.IsDrop() && m.FromX() == x && m.FromY() == y) map[CellIndex(m.ToX(), m.ToY())] = 1;
    return true;
  });
}

bool Position::GetDropTargets(uint8_t* map, int code) const {
  ClearSquareMap(map);
  bool any = false;
  for (int i = 0; i < kBoardSize; ++i) {
    if (board[i] != 0) continue;
    const bool ok = IsDropAllowed(i % 9, i / 9, code);
    map[i] = ok ? 1 : 0;
    any = any || ok;
  }
  return any;
}

void Position::ComputeAttackMarks(uint8_t* maps) const {
  for (int i = 0; i < kBoardSize; ++i) {
    const int c = board[i];
    if (c == 0) continue;
    uint8_t* map = maps + MarkSide(c) * kAttackMapStride;
    WalkSteps(*this, i % 9, i / 9, c, [map](int t) {
      map[t] = 1;
      return true;
    });
  }
}

void Position::ComputeAttackMaps(uint8_t* maps) const {
  ClearSquareMap(maps);
  ClearSquareMap(maps + kAttackMapStride);
  for (int i = 0; i < kBoardSize; ++i) {
    const int c = board[i];
    if (!IsPiece(c)) continue;
    uint8_t* map = maps + (IsFirstPlayerPiece(c) ? 0 : kAttackMapStride);
    WalkSteps(*this, i % 9, i / 9, c, [map](int t) {
      ++map[t];
      return true;
    });
  }
}

void Position::FindAttackers(int x, int y, uint8_t* map) const {
  if (!IsOnBoard(x, y)) return;
  const int target = CellIndex(x, y);
  for (int i = 0; i < kBoardSize; ++i) {
    const int c = board[i];
    if (c == 0) continue;
    WalkSteps(*this, i % 9, i / 9, c, [&](int t) {
      if (t != target) return true;
      map[i] = 1;
      return false;
    });
  }
}

}  // namespace OV

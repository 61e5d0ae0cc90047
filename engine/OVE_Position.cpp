/*
 * Implements the shogi rules on a 9x9 board: making moves, testing for attacks and check,
 * generating legal moves and counting move trees. Step tables built at compile time from the
 * shared move sets drive both the generator and the attack tests, and are the only state the
 * functions share. Legality is settled by playing a move on a copy of the position and looking at
 * the mover's king, but pins found beforehand spare most moves that test. The pawn-drop rule calls
 * back into the generator to ask whether the opponent has a reply. Side 0 plays towards y = 0, and
 * side 1's piece codes are side 0's plus 16.
 */
#include "engine/OVE_Position.h"

#include <cstring>

#include "shogi/OV_MoveRules.h"

namespace OVE {

namespace {

// A code's steps in the engine's layout, taken from the shared move sets.
// Codes without a piece get eight null steps.
constexpr PieceDirections MakeDirections(int code) {
  PieceDirections e{};
  const OV::MoveSet& set = OV::GetMoveSet(code);
  e.count = set.count == 0 ? 8 : set.count;
  for (int i = 0; i < set.count; ++i)
    e.steps[i] = PieceStep{set.steps[i].dx, set.steps[i].dy, static_cast<uint8_t>(set.steps[i].ranging ? 1 : 0)};
  return e;
}

// The eight neighbour directions used by the reverse attack test.
constexpr int kDirX[8] = {0, 0, 1, -1, 1, -1, 1, -1};
// Entry d of the two arrays together names one direction, and d is also the bit number in near and
// slide and the value stored in a pin map. Reorder both arrays together or not at all.
constexpr int kDirY[8] = {-1, 1, 0, 0, -1, -1, 1, 1};

struct Tables {
  PieceDirections dirs[32];
  uint8_t owner[32];
  // Bit d: a piece of this code standing next to a square in direction d
  // attacks it (near), or attacks it from any distance along d (slide).
  uint8_t near[32];
  uint8_t slide[32];

  // Example: a side-0 pawn steps (0,-1), which is the reverse of direction 1, so near gets bit 1:
  // the pawn attacks a square when it stands just below it. A sliding step sets its bit in both
  // tables. Knight jumps match none of the eight directions and appear in neither, which is why
  // IsSquareAttacked looks for knights separately.
  constexpr Tables() : dirs{}, owner{}, near{}, slide{} {
    for (int c = 0; c < 32; ++c) {
      dirs[c] = MakeDirections(c);
      owner[c] = static_cast<uint8_t>(PieceOwner(c));
      // Owner 2 means the code stands for no piece; its null steps must not reach the tables.
      if (owner[c] == 2) continue;
      for (int i = 0; i < dirs[c].count; ++i) {
        const PieceStep& s = dirs[c].steps[i];
        for (int d = 0; d < 8; ++d) {
          // The attacker lies in direction d from the target, so its step is -d.
          if (s.dx == -kDirX[d] && s.dy == -kDirY[d]) {
            near[c] |= static_cast<uint8_t>(1u << d);
            if (s.slide) slide[c] |= static_cast<uint8_t>(1u << d);
          }
        }
      }
    }
  }
};

constexpr Tables kTables{};

inline int Owner(int code) { return kTables.owner[code & 31]; }

// The king field alone proves nothing, since EmptyPosition fills it on a bare board. Without this
// comparison, positions lacking a king would be searched for checks on an empty square.
inline bool KingPresent(const Position& pos, int side) {
  const int kx = pos.king[side][0], ky = pos.king[side][1];
  return OnBoard(kx, ky) && pos.board[ky * 9 + kx] == kKing + 16 * side;
}

// Hand field of a kind: byte index and shift (pawns use the whole byte).
constexpr int kHandByte[8] = {0, 0, 1, 1, 2, 2, 3, 3};
// Kinds 2 to 7 share bytes in pairs, the even kind in the low four bits and the odd one in the
// high four. Three pieces of kind 5 are thus stored as 0x30 in byte 2. Entry 0 is a filler.
constexpr int kHandShift[8] = {0, 0, 0, 4, 0, 4, 0, 4};

// Bit x is set when file x holds an unpromoted pawn of this side; promoted pawns have another code
// and do not count towards the two-pawn rule.
inline unsigned PawnFiles(const Position& pos, int side) {
  const uint8_t pawn = static_cast<uint8_t>(kPawn + 16 * side);
  unsigned files = 0;
  for (int i = 0; i < 81; ++i)
    if (pos.board[i] == pawn) files |= 1u << (i % 9);
  return files;
}

// Judges only the rules special to drops. That the square is empty and that the mover's own king
// is not left in check must be settled by the caller.
bool DropRules(const Position& pos, int x, int y, int kind, int side, unsigned pawnFiles) {
  switch (kind) {
    case kPawn: {
      if (side == 0 ? y == 0 : y == 8) return false;
      if (pawnFiles & (1u << x)) return false;
      // The last-row test above has already returned for the row where fy would fall off the
      // board.
      const int fy = side == 0 ? y - 1 : y + 1;
      if (pos.board[fy * 9 + x] == (side == 0 ? kKing + 16 : kKing)) {
        // A pawn dropped in front of the king must not leave it without a move.
        Position copy = pos;
        // The pawn gives check from the adjacent square, where no drop can block it. Generate
        // therefore discards every drop among the replies before it would come back to this rule,
        // so the recursion ends after one level.
        ApplyMove(copy, Move{255, MakeSquare(x, y), static_cast<uint8_t>(side | (kPawn << 3))});
        return HasLegalMove(copy, 1 - side);
      }
      return true;
    }
    case kLance:
      return side == 0 ? y != 0 : y != 8;
    // A knight needs two rows ahead of it, or it could never move again.
    case kKnight:
      return side == 0 ? y >= 2 : y <= 6;
    default:
      return true;
  }
}

// True when the unpromoted move may be left out because the promoted piece keeps every move the
// unpromoted one had. For a lance that holds only on the last two rows, where at most one square
// lies ahead; further back it would lose its long reach.
inline bool PruneNonPromotion(int code, int toY, int side) {
  switch (HandKindOf(code)) {
    case kPawn:
    case kBishop:
    case kRook:
      return true;
    case kLance:
      return side == 0 ? toY <= 1 : toY >= 7;
    default:
      return false;
  }
}

// Own pieces pinned to their king: pin[q] is the direction (0-7) from the
// king through the piece on q to an opponent's slider behind it, else -1.
inline void FindPins(const Position& pos, int side, int kx, int ky, int8_t pin[81]) {
  // Example: with the king on (4,8), an own gold on (4,6) and an opposing rook on (4,2), the walk
  // in direction 0 meets the gold, then the rook, and sets pin[58] to 0. An opposing piece met
  // first ends the walk, as nothing of ours stands between it and the king.
  std::memset(pin, -1, 81);
  for (int d = 0; d < 8; ++d) {
    int x = kx + kDirX[d], y = ky + kDirY[d];
    int own = -1;
    for (; OnBoard(x, y); x += kDirX[d], y += kDirY[d]) {
      const int p = pos.board[y * 9 + x];
      if (p == 0) continue;
      if (own < 0) {
        if (Owner(p) != side) break;
        own = y * 9 + x;
        continue;
      }
      // The second piece on the line: a slider of the opponent pins.
      if (Owner(p) == 1 - side && (kTables.slide[p] & (1u << d))) pin[own] = static_cast<int8_t>(d);
      break;
    }
  }
}

// One generator for the list and for the early-exit test.
template <bool kAny>
int Generate(MoveList* out, const Position& pos, int side, bool prune) {
  // With kAny the function returns 1 at the first legal move found; otherwise it returns the full
  // count. A null out counts moves without storing them.
  if (out) out->Clear();
  int n = 0;
  const uint8_t* hand = pos.hand[side];
  const bool kingPresent = KingPresent(pos, side);
  const int kx = pos.king[side][0], ky = pos.king[side][1];
  const bool inCheck = kingPresent && IsSquareAttacked(pos, kx, ky, 1 - side);
  const int kingCode = kKing + 16 * side;

  // Held kinds, in kind order.
  int held[7];
  int nHeld = 0;
  for (int k = 1; k <= 7; ++k)
    if (!HandIsEmpty(hand, k)) held[nHeld++] = k;
  // Held kinds are in ascending order, so a pawn can only be the first. The board scan for pawn
  // files is skipped when there is none to drop.
  const unsigned pawnFiles = (nHeld > 0 && held[0] == kPawn) ? PawnFiles(pos, side) : 0u;

  // Out of check, only a pinned piece or the king can expose the king.
  int8_t pin[81];
  if (kingPresent && !inCheck)
    FindPins(pos, side, kx, ky, pin);
  else
    std::memset(pin, -1, sizeof pin);

  auto emit = [&](const Move& m) {
    ++n;
    if (out) out->Push(m);
  };

  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int c = pos.board[y * 9 + x];
      if (c == 0) {
        for (int h = 0; h < nHeld; ++h) {
          const int k = held[h];
          // A from value of 255 marks a drop; the flags hold the side in bit 0 and the kind from
          // bit 3 up. Kind 3 for side 1 gives 1 | 24 = 25.
          const Move m{255, MakeSquare(x, y), static_cast<uint8_t>(side | (k << 3))};
          // A drop only blocks lines, so it matters only when in check.
          if (inCheck && LeavesKingInCheck(pos, side, m)) continue;
          // This comes after the check test on purpose: the pawn rule may run a whole generation
          // for the opponent, and it relies on useless drops being gone by then.
          if (k <= kKnight && !DropRules(pos, x, y, k, side, pawnFiles)) continue;
          if constexpr (kAny) return 1;
          emit(m);
        }
        continue;
      }
      if (Owner(c) != side) continue;
      const bool isKing = c == kingCode;
      // The king can step into an attack, and in check every move must answer it, so these moves
      // are played out on a copy. Other pieces need only the pin filter.
      const bool fullTest = inCheck || isKing;
      // The filter below compares directions by cross product, so a pinned piece may move towards
      // the king or towards the pinning piece. For a vertical pin (0,-1), the step (0,1) gives 0 =
      // 0 and stays, while (1,0) gives -1 against 0 and is dropped. A knight's step is parallel to
      // no pin line, so a pinned knight has no move.
      const int pinDir = pin[y * 9 + x];
      const PieceDirections& e = kTables.dirs[c];
      const uint8_t from = MakeSquare(x, y);
      for (int i = 0; i < e.count; ++i) {
        const PieceStep& s = e.steps[i];
        // A pinned piece keeps only the steps along its pin line.
        if (pinDir >= 0 && s.dx * kDirY[pinDir] != s.dy * kDirX[pinDir]) continue;
        const int limit = s.slide ? 8 : 1;
        int nx = x, ny = y;
        for (int step = 0; step < limit; ++step) {
          nx += s.dx;
          ny += s.dy;
          if (!OnBoard(nx, ny)) break;
          const int t = pos.board[ny * 9 + nx];
          if (t != 0 && Owner(t) == side) break;
          // Zero means no promotion and 1 means a free choice, which yields both moves; any other
          // value yields the promoting move alone.
          const int p = PromotionRule(c, y, ny);
          const Move m{from, MakeSquare(nx, ny), static_cast<uint8_t>(side | (p != 0 ? Move::kPromote : 0))};
          // One test serves both forms of the move, since promoting does not change which squares
          // are occupied. A failed test does not end the slide: in check, a later square on the
          // same line may still block or capture.
          if (!fullTest || !LeavesKingInCheck(pos, side, m)) {
            if constexpr (kAny) return 1;
            emit(m);
            if (p == 1 && !(prune && PruneNonPromotion(c, ny, side)))
              emit(Move{m.from, m.to, static_cast<uint8_t>(side)});
          }
          if (t != 0) break;
        }
      }
    }
  }
  return n;
}

// Marks every square a piece reaches, including the first occupied one whichever side holds it, so
// defended pieces count as well. Pins and checks are ignored. Side 1's map starts at
// kSecondAttackOffset; the flag form stores 1 where the other counts attackers.
template <bool kFlags>
void AttackPass(const Position& pos, uint8_t out[kAttackMapBytes]) {
  std::memset(out, 0, kAttackMapBytes);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int c = pos.board[y * 9 + x];
      const int o = Owner(c);
      if (o == 2) continue;
      uint8_t* map = out + o * kSecondAttackOffset;
      const PieceDirections& e = kTables.dirs[c];
      for (int i = 0; i < e.count; ++i) {
        const PieceStep& s = e.steps[i];
        const int limit = s.slide ? 8 : 1;
        int nx = x, ny = y;
        for (int step = 0; step < limit; ++step) {
          nx += s.dx;
          ny += s.dy;
          if (!OnBoard(nx, ny)) break;
          const int q = ny * 9 + nx;
          if constexpr (kFlags)
            map[q] = 1;
          else
            ++map[q];
          if (pos.board[q] != 0) break;
        }
      }
    }
  }
}

// The last ply is counted straight from the generator, without building a list or playing the
// moves. Side must already be 0 or 1; Perft sees to that.
uint64_t PerftRec(const Position& pos, int side, int depth) {
  if (depth <= 1) return static_cast<uint64_t>(Generate<false>(nullptr, pos, side, false));
  MoveList list;
  const int n = GenerateLegalMoves(list, pos, side, false);
  uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    Position next = pos;
    ApplyMove(next, list[i]);
    total += PerftRec(next, 1 - side, depth - 1);
  }
  return total;
}

}  // namespace

// The king fields point at the home squares although no king stands there yet; KingPresent stays
// false until one is placed.
Position EmptyPosition() {
  Position p;
  std::memset(&p, 0, sizeof p);
  p.king[0][0] = 4;
  p.king[0][1] = 8;
  p.king[1][0] = 4;
  p.king[1][1] = 0;
  return p;
}

int HandCount(const uint8_t* hand, int kind) {
  if (kind < 1 || kind > 7) return 0;
  if (kind == kPawn) return hand[0];
  return (hand[kHandByte[kind]] >> kHandShift[kind]) & 15;
}

// Kinds 2 to 7 keep only the low four bits of count, so 16 would be stored as 0; the other kind in
// the same byte is left as it was.
void HandSet(uint8_t* hand, int kind, int count) {
  if (kind < 1 || kind > 7) return;
  if (kind == kPawn) {
    hand[0] = static_cast<uint8_t>(count);
    return;
  }
  uint8_t& b = hand[kHandByte[kind]];
  const int sh = kHandShift[kind];
  b = static_cast<uint8_t>((b & ~(15 << sh)) | ((count & 15) << sh));
}

void HandAdd(uint8_t* hand, int kind) { HandSet(hand, kind, HandCount(hand, kind) + 1); }

// The count must not be zero: -1 would be stored as 255 for pawns and 15 for other kinds.
// ApplyMove tests HandIsEmpty first.
void HandRemove(uint8_t* hand, int kind) { HandSet(hand, kind, HandCount(hand, kind) - 1); }

bool HandIsEmpty(const uint8_t* hand, int kind) { return HandCount(hand, kind) == 0; }

void GeneratePieceDirections(PieceDirections table[32]) {
  for (int c = 0; c < 32; ++c) table[c] = kTables.dirs[c];
}

int PromotionRule(int code, int fromY, int toY) { return OV::PromotionState(code, fromY, toY); }

// The back row reads the same from both ends, so one array serves both sides. Its king stands at x
// = 4, where EmptyPosition has already set the king fields.
void SetStartPosition(Position& pos) {
  pos = EmptyPosition();
  static constexpr uint8_t kBack[9] = {2, 3, 4, 5, 15, 5, 4, 3, 2};
  for (int x = 0; x < 9; ++x) {
    pos.board[0 * 9 + x] = static_cast<uint8_t>(kBack[x] + 16);
    pos.board[2 * 9 + x] = kPawn + 16;
    pos.board[6 * 9 + x] = kPawn;
    pos.board[8 * 9 + x] = kBack[x];
  }
  pos.board[1 * 9 + 1] = kBishop + 16;
  pos.board[1 * 9 + 7] = kRook + 16;
  pos.board[7 * 9 + 1] = kRook;
  pos.board[7 * 9 + 7] = kBishop;
}

// Returns 0 with the position untouched when the move cannot be carried out, because each refusal
// comes before the first write. The side is taken from the move's flags. Whether the piece can
// reach the target, or the move is legal, is the generator's business.
int ApplyMove(Position& pos, const Move& m) {
  const int side = m.flags & 1;
  uint8_t* hand = pos.hand[side];
  const int tx = SquareX(m.to), ty = SquareY(m.to);
  if (!OnBoard(tx, ty)) return 0;
  const int to = ty * 9 + tx;
  if (m.IsDrop()) {
    const int k = m.DropKind();
    if (k > 7 || HandIsEmpty(hand, k)) return 0;
    HandRemove(hand, k);
    pos.board[to] = static_cast<uint8_t>(k + 16 * side);
    return 1;
  }
  const int fx = SquareX(m.from), fy = SquareY(m.from);
  if (!OnBoard(fx, fy)) return 0;
  const int from = fy * 9 + fx;
  int c = pos.board[from];
  if (c == 0) return 0;
  if (m.Promotes()) {
    if (PromotionRule(c, fy, ty) == 0) return 0;
    c = PromotedCode(c);
  }
  const int t = pos.board[to];
  // HandKindOf maps a promoted code back to its base kind, so a captured piece enters the hand
  // unpromoted.
  if (t != 0 && Owner(t) == 1 - side) HandAdd(hand, HandKindOf(t));
  // The king fields must follow the board, or KingPresent would fail and checks would go
  // unnoticed. The shift gives the side: 0 for kKing, 1 for kKing + 16.
  if (c == kKing || c == kKing + 16) {
    pos.king[c >> 4][0] = static_cast<uint8_t>(tx);
    pos.king[c >> 4][1] = static_cast<uint8_t>(ty);
  }
  pos.board[from] = 0;
  pos.board[to] = static_cast<uint8_t>(c);
  return 1;
}

// Walks outwards from the square in each direction, and only the first piece met can attack along
// that line. At distance 1 any matching step counts; beyond that, only sliding ones.
bool IsSquareAttacked(const Position& pos, int x, int y, int by) {
  for (int d = 0; d < 8; ++d) {
    int nx = x + kDirX[d], ny = y + kDirY[d];
    for (int k = 1; OnBoard(nx, ny); ++k, nx += kDirX[d], ny += kDirY[d]) {
      const int p = pos.board[ny * 9 + nx];
      if (p == 0) continue;
      if (Owner(p) == by) {
        const uint8_t bits = k == 1 ? kTables.near[p] : kTables.slide[p];
        if (bits & (1u << d)) return true;
      }
      break;
    }
  }
  // Knights jump two rows towards the opponent.
  const int ky = by == 0 ? y + 2 : y - 2;
  const int knight = kKnight + 16 * by;
  // The unsigned comparison rejects both ends at once: for by = 1 and y = 1, ky is -1 and becomes
  // a huge number.
  if (static_cast<unsigned>(ky) < 9u) {
    if (x + 1 < 9 && pos.board[ky * 9 + x + 1] == knight) return true;
    if (x >= 1 && pos.board[ky * 9 + x - 1] == knight) return true;
  }
  return false;
}

bool IsInCheck(const Position& pos, int side) {
  return KingPresent(pos, side) && IsSquareAttacked(pos, pos.king[side][0], pos.king[side][1], 1 - side);
}

// A move that cannot be applied counts as leaving the king in check, so callers discard it. The
// king's square is read from the copy, so a king move is judged on its new square.
bool LeavesKingInCheck(const Position& pos, int side, const Move& m) {
  Position copy = pos;
  if (!ApplyMove(copy, m)) return true;
  return IsInCheck(copy, side);
}

// kindSide is laid out like a piece code, with the kind in the low four bits and the side in bit
// 4: 19 is kind 3 for side 1. The hand and the square's occupant are not examined.
bool DropAllowed(const Position& pos, int x, int y, int kindSide) {
  if (!OnBoard(x, y)) return false;
  const int side = (kindSide >> 4) & 1;
  const int kind = kindSide & 15;
  const unsigned files = kind == kPawn ? PawnFiles(pos, side) : 0u;
  return DropRules(pos, x, y, kind, side, files);
}

bool MoveList::Contains(const Move& m) const {
  for (int i = 0; i < count; ++i)
    if (moves[i] == m) return true;
  return false;
}

int GenerateLegalMoves(MoveList& out, const Position& pos, int side, bool prune) {
  return Generate<false>(&out, pos, side & 1, prune);
}

bool HasLegalMove(const Position& pos, int side) { return Generate<true>(nullptr, pos, side & 1, false) != 0; }

void ComputeAttackMaps(const Position& pos, uint8_t out[kAttackMapBytes]) { AttackPass<false>(pos, out); }

void ComputeAttackFlags(const Position& pos, uint8_t out[kAttackMapBytes]) { AttackPass<true>(pos, out); }

// Depth 0 counts the position itself as 1. From the start position, depth 1 gives 30 and depth 2
// gives 900, a quick test after changing the generator.
uint64_t Perft(const Position& pos, int side, int depth) {
  if (depth <= 0) return 1;
  return PerftRec(pos, side & 1, depth);
}

}  // namespace OVE

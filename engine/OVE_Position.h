#pragma once
// tovik's own board: the 100-byte position, the 3-byte move, the step table
// and the rules (promotion, drops, legality, move generation, attack counts).
// Everything works on caller-owned values and never allocates.

#include <cstddef>
#include <cstdint>

#include "shogi/OV_Piece.h"

namespace OVE {

// Piece codes: the shared ones (kind for the first player, kind + 16 for
// the second), so that the shared move sets index the engine's board too.
enum PieceCode : uint8_t {
  kEmpty = OV::kEmpty,
  kPawn = OV::kPawn,
  kLance = OV::kLance,
  kKnight = OV::kKnight,
  kSilver = OV::kSilver,
  kGold = OV::kGold,
  kBishop = OV::kBishop,
  kRook = OV::kRook,
  kProPawn = OV::kProPawn,
  kProLance = OV::kProLance,
  kProKnight = OV::kProKnight,
  kProSilver = OV::kProSilver,
  kHorse = OV::kHorse,
  kDragon = OV::kDragon,
  kKing = OV::kKing,
  kSecondPlayer = OV::kSecond,
};

// Owner of a code: 0 first player, 1 second player, 2 none (0, 8, 16, 24
// and anything out of range).
constexpr int PieceOwner(int code) {
  if (code <= 0 || code >= 32 || (code & 15) == 0 || (code & 15) == 8) return 2;
  return code >> 4;
}

// What a captured piece becomes in hand (1-7; 8 for a king, 0 for none).
constexpr int HandKindOf(int code) {
  constexpr uint8_t k[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 6, 7, 8};
  return (code < 0 || code >= 32) ? 0 : k[code & 15];
}

// Promoted code; gold, king, promoted codes and non-pieces map to themselves.
constexpr int PromotedCode(int code) {
  constexpr uint8_t p[16] = {0, 9, 10, 11, 12, 5, 13, 14, 8, 9, 10, 11, 12, 13, 14, 15};
  if (code < 0 || code >= 32) return code;
  return p[code & 15] + (code & 16);
}

// The same piece owned by the other player (0, 8, 16 and 24 give 0).
constexpr int SwapOwner(int code) {
  if (PieceOwner(code) == 2) return 0;
  return code ^ 16;
}

// A square byte: x (file - 1) in bits 0-3, y (row, 0 = "a") in bits 4-7.
constexpr uint8_t MakeSquare(int x, int y) { return static_cast<uint8_t>((x & 15) | ((y & 15) << 4)); }
constexpr int SquareX(uint8_t s) { return s & 15; }
constexpr int SquareY(uint8_t s) { return s >> 4; }
constexpr bool OnBoard(int x, int y) { return static_cast<unsigned>(x) < 9u && static_cast<unsigned>(y) < 9u; }

struct Move {
  uint8_t from = 0;   // square byte; 255 for a generated drop
  uint8_t to = 0;     // square byte
  uint8_t flags = 0;  // bit 0 side, bit 1 promote, bits 3-5 dropped kind

  static constexpr uint8_t kPromote = 2;

  constexpr bool IsDrop() const { return flags >= 8; }
  constexpr int Side() const { return flags & 1; }
  constexpr bool Promotes() const { return (flags & kPromote) != 0; }
  constexpr int DropKind() const { return flags >> 3; }
  friend constexpr bool operator==(const Move&, const Move&) = default;
};
static_assert(sizeof(Move) == 3);

struct Position {
  uint8_t board[81];    // piece code per square index y * 9 + x
  uint8_t reserved[7];  // ignored
  uint8_t hand[2][4];   // packed counts of the first and second player
  uint8_t king[2][2];   // king squares (x, y) of the first and second player

  uint8_t At(int x, int y) const { return board[y * 9 + x]; }
};
static_assert(sizeof(Position) == 100);
static_assert(offsetof(Position, hand) == 88);
static_assert(offsetof(Position, king) == 96);

// Makes an all-empty position with the start king squares.
Position EmptyPosition();

// Packed hands: byte 0 pawns, then lance|knight<<4, silver|gold<<4,
// bishop|rook<<4. Kinds outside 1-7 have no count.
int HandCount(const uint8_t* hand, int kind);
void HandAdd(uint8_t* hand, int kind);
void HandRemove(uint8_t* hand, int kind);
bool HandIsEmpty(const uint8_t* hand, int kind);
void HandSet(uint8_t* hand, int kind, int count);  // count taken modulo the field

// The step table: the shared move sets (OV::GetMoveSet) in the engine's
// layout, one entry per code.
struct PieceStep {
  int8_t dx;
  int8_t dy;
  uint8_t slide;  // 1: the piece may go on in that direction
};
struct PieceDirections {
  int count;
  PieceStep steps[8];
};

// Fills the 32-entry step table (codes 0, 8, 16 and 24 get eight null steps).
void GeneratePieceDirections(PieceDirections table[32]);

// 0 cannot promote, 1 may, 2 must.
int PromotionRule(int code, int fromY, int toY);

void SetStartPosition(Position& pos);

// 1 done, 0 refused (the position is then unchanged). Squares off the board
// and kinds outside 1-7 are refused.
int ApplyMove(Position& pos, const Move& m);

// Row, two-pawn and pawn-drop-mate rules for a drop of kindSide = kind + 16 * side.
bool DropAllowed(const Position& pos, int x, int y, int kindSide);

// True when the move cannot be applied or leaves the mover's king attacked.
bool LeavesKingInCheck(const Position& pos, int side, const Move& m);

// Is (x, y) attacked by a piece of side `by`?
bool IsSquareAttacked(const Position& pos, int x, int y, int by);

// Is side's king attacked? A side without its king on its king square is
// never in check.
bool IsInCheck(const Position& pos, int side);

// Fixed-capacity move list: generation never allocates.
struct MoveList {
  static constexpr int kCapacity = 1024;  // a shogi position has at most 593
  Move moves[kCapacity];
  int count = 0;

  void Clear() { count = 0; }
  void Push(const Move& m) {
    if (count < kCapacity) moves[count++] = m;
  }
  int size() const { return count; }
  const Move& operator[](int i) const { return moves[i]; }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + count; }
  bool Contains(const Move& m) const;
};

// Legal moves of `side`, in board order (drops at their empty square).
// With prune set, pointless non-promotions are left out.
int GenerateLegalMoves(MoveList& out, const Position& pos, int side, bool prune);

// Whether `side` has at least one legal move (the same rules, stopping early).
bool HasLegalMove(const Position& pos, int side);

// Attack counts: bytes 0-80 the first player's, 88-168 the second player's.
constexpr int kAttackMapBytes = 176;
constexpr int kSecondAttackOffset = 88;
void ComputeAttackMaps(const Position& pos, uint8_t out[kAttackMapBytes]);
void ComputeAttackFlags(const Position& pos, uint8_t out[kAttackMapBytes]);

// Number of leaf positions `depth` plies below (no pruning).
uint64_t Perft(const Position& pos, int side, int depth);

}  // namespace OVE

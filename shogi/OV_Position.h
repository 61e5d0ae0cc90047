#pragma once
// One board state: 81 board bytes, both hands and both king squares.
// The side to move is kept by whoever owns the position.

#include <cstdint>

#include "shogi/OV_Move.h"
#include "shogi/OV_MoveRules.h"
#include "shogi/OV_Piece.h"

namespace OV {

// Start layouts as the new-game dialog lists them.
enum StartKind : int {
  kStartEven = 0,        // 平手
  kStartCurrent = 1,     // 現局面: the position on display is kept
  kStartLance = 2,       // 香落ち
  kStartBishop = 3,      // 角落ち
  kStartRook = 4,        // 飛車落ち
  kStartRookLance = 5,   // 飛車と香車１枚
  kStartRookBishop = 6,  // 飛角落ち
  kStartFourPieces = 7,  // 飛角と香２枚落ち
  kStartSixPieces = 8,   // 飛角と香２枚と桂２枚落ち
};
constexpr int kStartKindCount = 9;

// The list text of a start kind (empty for unknown kinds).
const wchar_t* StartKindName(int kind);

// The side that moves first: 0 for the even game, 1 for the handicaps;
// for kind 1 (and unknown kinds) the given current side stays.
constexpr int StartKindFirstSide(int kind, int currentSide) {
  if (kind == kStartEven) return 0;
  if (kind >= kStartLance && kind <= kStartSixPieces) return 1;
  return currentSide;
}

struct Position {
  uint8_t board[kBoardSize];
  Hand hands[2];      // [0] first player, [1] second player
  SquareXY kings[2];  // squares of codes 15 and 31

  // Empty board, empty hands, kings (4, 8) and (4, 0).
  Position();
  explicit Position(int startKind);

  bool operator==(const Position&) const = default;

  uint8_t SquareAt(int x, int y) const { return board[CellIndex(x, y)]; }
  uint8_t& SquareAt(int x, int y) { return board[CellIndex(x, y)]; }
  Hand& HandOf(int side) { return hands[side == 1 ? 1 : 0]; }
  const Hand& HandOf(int side) const { return hands[side == 1 ? 1 : 0]; }

  // Board bytes only.
  void CopyBoard(const Position& from);
  // Board, hands and king squares.
  void CopyFrom(const Position& from) { *this = from; }
  void Assign(const Position& from) { *this = from; }
  // Board only; hands emptied, king squares found on the new board.
  void SetBoard(const Position& from);
  void SetBoard(const uint8_t (&from)[kBoardSize]);
  // Records the squares of codes 15 and 31 (row by row, first seen);
  // a king that is absent leaves its square as it was.
  void FindKings();
  // Writes the start layout of a kind, empties the hands, sets the kings.
  void SetupStartBoard(int kind);

  // Applies a move without testing geometry, turn, own king or forced
  // promotion. False (position unchanged) for a drop of a kind not held
  // or not 1..7, an empty source, a promotion the piece may not make, or
  // a square off the board. Callers handing in moves from outside test
  // them first with IsLegalMove.
  bool ApplyMove(const Move& move);

  // Drop rules for a piece code with its owner (1..7, 17..23): last
  // ranks, two pawns on a file, pawn drop giving mate. The square being
  // empty and the piece being held are the caller's business.
  bool IsDropAllowed(int x, int y, int code) const;

  // Clears the list and fills it with every legal move of the side
  // (0 or 1), in board order: row by row, drops at their empty square,
  // steps in move-set order, a promoting move before its plain twin.
  // A side without a king on the board (a mate problem) has no check to
  // avoid: every move that follows the steps and drop rules stands.
  int GenerateLegalMoves(MoveList& list, int side) const;
  // The number of legal moves without storing them.
  int CountLegalMoves(int side) const;
  bool HasLegalMove(int side) const;
  // True when the move is in the side's legal-move list for this
  // position (the side is the move's own side bit).
  bool IsLegalMove(const Move& move) const;
  // The same, and the move's side bit must be the side to move.
  bool IsLegalMove(const Move& move, int sideToMove) const { return move.Side() == sideToMove && IsLegalMove(move); }

  // True when the square is attacked by a piece of the side.
  bool IsAttacked(int x, int y, int bySide) const;
  // True when the side's king is attacked; false for a side without one.
  bool IsInCheck(int side) const;

  // Marks with 1 the legal destinations of the piece on (x, y). Off the
  // board: the map is left as it is; an empty square: the map is cleared.
  void GetMoveTargets(uint8_t* map, int x, int y) const;
  // Marks the empty squares where a held piece of the code may be
  // dropped (drop rules only, not the own-king test). True if any.
  bool GetDropTargets(uint8_t* map, int code) const;
  // Sets to 1 every square reached by a piece, in its owner's map. Does
  // not clear the maps first.
  void ComputeAttackMarks(AttackMaps& maps) const { ComputeAttackMarks(maps.bytes); }
  // Counts, per side, the pieces reaching each square (maps cleared first).
  void ComputeAttackMaps(AttackMaps& maps) const { ComputeAttackMaps(maps.bytes); }
  // The same on a raw buffer of at least kAttackMapsBytes bytes: the first
  // player's map at maps, the second player's at maps + 88.
  void ComputeAttackMarks(uint8_t* maps) const;
  void ComputeAttackMaps(uint8_t* maps) const;
  // Marks the squares of all pieces of either side that reach (x, y).
  void FindAttackers(int x, int y, uint8_t* map) const;
};
static_assert(sizeof(Position) == 93);

}  // namespace OV

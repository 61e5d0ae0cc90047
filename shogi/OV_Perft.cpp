/*
 * Counts move sequences by depth-first recursion, playing each move on a copy so that nothing
 * needs undoing.
 */
#include "shogi/OV_Perft.h"

namespace OV {

uint64_t Perft(const Position& pos, int side, int depth) {
  if (depth <= 0) return 1;
  // The last ply is counted without playing its moves.
  if (depth == 1) return static_cast<uint64_t>(pos.CountLegalMoves(side));
  MoveList list;
  pos.GenerateLegalMoves(list, side);
  uint64_t total = 0;
  for (const Move& m : list) {
    Position child = pos;
    child.ApplyMove(m);
    total += Perft(child, OtherSide(side), depth - 1);
  }
  return total;
}

}  // namespace OV

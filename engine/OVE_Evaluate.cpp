/*
 * Scores a position from one player's side by adding one table value for each of the 81 squares
 * and then weighing both hands. The board table is written from player 0's view; player 1 uses it
 * too, with the board turned half round and the piece owners swapped.
 */
#include "engine/OVE_Evaluate.h"

namespace OVE {

namespace {

// Three or more attackers share a class, so 5 counts as 3.
inline int Class(uint8_t count) { return count < 3 ? count : 3; }

// Codes seen from the second player: each piece changes owner.
constexpr uint8_t kSwap[32] = {0, 17, 18, 19, 20, 21, 22, 23, 0, 25, 26, 27, 28, 29, 30, 31,
                               0, 1,  2,  3,  4,  5,  6,  7,  0, 9,  10, 11, 12, 13, 14, 15};

inline int KingIndex(const Position& pos, int s) {
  const int x = pos.king[s][0], y = pos.king[s][1];
  // A king square off the board (a hand-made layout) is read as square 0.
  return OnBoard(x, y) ? y * 9 + x : 0;
}

}  // namespace

float Evaluate(const EvalTables& tables, const Position& pos, int s, const uint8_t counts[kAttackMapBytes]) {
  const uint8_t* a0 = counts;
  const uint8_t* a1 = counts + kSecondAttackOffset;
  float sum = 0.0f;
  if (s == 0) {
    const float* plane = tables.board + EvalTables::BoardIndex(KingIndex(pos, 0), 0, 0, 0, 0);
    for (int q = 0; q < 81; ++q)
      sum += plane[EvalTables::BoardIndex(0, q, Class(a1[q]), Class(a0[q]), pos.board[q] & 31)];
  } else {
    // 80 - q is the half turn: square 10 (x 1, y 1) becomes 70 (x 7, y 7).
    const float* plane = tables.board + EvalTables::BoardIndex(80 - KingIndex(pos, 1), 0, 0, 0, 0);
    for (int q = 0; q < 81; ++q)
      sum += plane[EvalTables::BoardIndex(0, 80 - q, Class(a0[q]), Class(a1[q]), kSwap[pos.board[q] & 31])];
  }
  const uint8_t* own = pos.hand[s];
  const uint8_t* other = pos.hand[1 - s];
  for (int k = 1; k <= 7; ++k) {
    const int c = HandCount(own, k);
    // Each kind has four entries, and larger counts use the last: kind 2 held six times reads
    // index 2 * 4 + 4 - 1 = 11.
    if (c > 0) sum += tables.hand[k * 4 + (c < 4 ? c : 4) - 1];
    const int d = HandCount(other, k);
    if (d > 0) sum -= tables.hand[k * 4 + (d < 4 ? d : 4) - 1];
  }
  return sum;
}

}  // namespace OVE

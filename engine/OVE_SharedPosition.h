#pragma once
// The engine board made from Pelmora's shared position: both use the same
// piece codes, packed hands and king squares, so the bytes copy straight
// across. Used where an SFEN is read (the shared reader fills Pelmora's
// board) and where the two boards are compared or fed the same positions.

#include <cstring>

#include "engine/OVE_Position.h"
#include "shogi/OV_Position.h"

namespace OVE {

inline Position FromSharedPosition(const OV::Position& p) {
  Position e = EmptyPosition();
  std::memcpy(e.board, p.board, 81);
  for (int s = 0; s < 2; ++s) {
    std::memcpy(e.hand[s], p.hands[s].bytes, 4);
    e.king[s][0] = p.kings[s].x;
    e.king[s][1] = p.kings[s].y;
  }
  return e;
}

}  // namespace OVE

#pragma once
// Counting of legal move sequences, the yardstick of the move generator.

#include <cstdint>

#include "shogi/OV_Position.h"

namespace OV {

// The number of legal move sequences of the given length from a position
// with the side to move; depth 0 counts the position itself.
uint64_t Perft(const Position& pos, int side, int depth);

}  // namespace OV

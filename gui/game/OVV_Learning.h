// The learning update after a learning game: the position weights of the
// evaluation sets are moved towards the winner's features along the moves of
// the game, then rescaled.
#pragma once

#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"

#include <cstddef>

namespace OVV {

struct LearningValues {
  float add = 0.5f;         // A
  float multiply = 1.001f;  // M
  float decay = 0.95f;
};

// The plies of one game: positions[0] is the start, positions[i] the
// position after moves[i - 1]; positionCount is moveCount + 1.
struct LearningGame {
  const OV::Position* positions = nullptr;
  std::size_t positionCount = 0;
  const OV::RecordMove* moves = nullptr;
  std::size_t moveCount = 0;
};

// winner: 0 first player, 1 second player, 2 the side of the last move.
// first / second: the sets of the first and second player's AI, null when
// not learned; both may be the same set. A game without moves only rescales.
void LearnFromGame(int winner, const LearningGame& game, OV::EvaluationParam3* first, OV::EvaluationParam3* second,
                   const LearningValues& values);

// Rescales the first player's pawn around king square (4, 8) to a mean of
// 1.0 and clamps the rescaled block to [-30, 30]. A mean that is not a
// positive finite number leaves the set as it is (false).
bool NormalizeEvaluation(OV::EvaluationParam3& set);

}  // namespace OVV

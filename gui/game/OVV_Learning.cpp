/*
 * Moves evaluation weights after a finished game and then rescales them. LearnFromGame walks the
 * plies from the last back to the first, multiplying a rate by the decay at each one. A ply with a
 * target on the board offers two features, the piece on that square and the surroundings of the
 * losing king, and a table of visited keys lets a feature count once per game. Updater changes
 * weights in pairs, one as the first player sees it and its mirror as the second does.
 * NormalizeEvaluation comes last, even when the game gave nothing to learn.
 */
#include "gui/game/OVV_Learning.h"

#include "core/VTR_Core_Exception.h"
#include "shogi/OV_MoveRules.h"
#include "shogi/OV_ParamFile.h"
#include "shogi/OV_Piece.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace OVV {

namespace {

using Point = VTR::Core::Point2<int>;

// Three or more attackers count as 3, so a level fits the factor 4 it has in KeyIndex.
int Level(std::uint8_t count) { return count >= 3 ? 3 : count; }

// (code, level 1, level 2, king square, square) -> one flag.
std::size_t KeyIndex(int code, int l1, int l2, int king, int square) {
  // Code 1, levels 2 and 0, king 76 and square 40 give (1 * 4 + 2) * 4 + 0 = 24, then 24 * 81 + 76
  // = 2020, then 2020 * 81 + 40 = 163660.
  return ((((static_cast<std::size_t>(code & 31) * 4 + static_cast<std::size_t>(l1)) * 4 +
            static_cast<std::size_t>(l2)) *
               81 +
           static_cast<std::size_t>(king)) *
          81) +
         static_cast<std::size_t>(square);
}

constexpr std::size_t kKeyCount = 32 * 4 * 4 * 81 * 81;

struct Updater {
  float add;
  float multiply;
  float sign;  // +1 the first player won, -1 the second

  // D(r) must stay positive: a zero would divide by zero, a negative value
  // would turn weights over. Such a rate changes nothing.
  bool Divisor(float r, float& d) const {
    d = (multiply - 1.0f) * r + 1.0f;
    return std::isfinite(d) && d > 0.0f;
  }
  // Shifts the pair apart by a, then scales both by d. With A = 0.5, M = 1.001, r = 1 and a first
  // player's win, two weights of 1.0 become 1.5015 and 0.5005.
  void Winner(float& x, float& y, float r) const {
    float d;
    if (!Divisor(r, d)) return;
    const float a = sign * add * r;
    x = Bound((x + a) * d);
    y = Bound((y - a) * d);
  }
  // Shifts in the same direction as Winner, but divides by d first, so the shift itself is not
  // scaled: the same numbers give about 1.499 and 0.499.
  void Loser(float& x, float& y, float r) const {
    float d;
    if (!Divisor(r, d)) return;
    const float a = sign * add * r;
    x = Bound(x / d + a);
    y = Bound(y / d - a);
  }
  // Held to what a set file may hold, so that a learned set always loads
  // again (and a sum of weights stays within the engine's int score).
  static float Bound(float w) { return std::clamp(w, -OV::kMaxParamWeight, OV::kMaxParamWeight); }
};

}  // namespace

void LearnFromGame(int winner, const LearningGame& game, OV::EvaluationParam3* first, OV::EvaluationParam3* second,
                   const LearningValues& values) {
  const std::size_t n = game.moveCount;
  if (n > 0 && game.positionCount == n + 1 && game.positions != nullptr && game.moves != nullptr &&
      (first != nullptr || second != nullptr)) {
    if (winner == 2) winner = game.moves[n - 1].move.Side();
    winner = winner == 1 ? 1 : 0;
    const Updater up{values.add, values.multiply, winner == 0 ? 1.0f : -1.0f};

    std::vector<std::uint8_t> visited(kKeyCount, 0);
    float w[9][9];
    // The influence falls with the distance from the losing king and with the length of the game:
    // n = 100 and an offset of (3, 4) give 1 / (100 * 5) = 0.002. The king's own square gets 0,
    // since its distance would divide by zero.
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j)
        w[i][j] =
            (i == 0 && j == 0) ? 0.0f : 1.0f / (static_cast<float>(n) * std::sqrt(static_cast<float>(i * i + j * j)));

    OV::EvaluationParam3* sets[2] = {first, second};
    float rate = 1.0f;
    for (std::size_t i = game.positionCount - 1; i >= 1; --i) {
      const OV::Position& p = game.positions[i];
      const OV::Move& move = game.moves[i - 1].move;
      const int dx = move.ToX(), dy = move.ToY();
      // Without a target square there is no feature, but the ply still counts for the decay.
      if (!OV::IsOnBoard(dx, dy)) {
        rate *= values.decay;
        continue;
      }
      const int d = OV::CellIndex(dx, dy);
      const int code = p.board[d];
      const Point k1{p.kings[0].x, p.kings[0].y};
      const Point k2{p.kings[1].x, p.kings[1].y};
      const Point loserKing = winner == 0 ? k2 : k1;
      const int loserKingIndex = OV::CellIndex(loserKing.x, loserKing.y);
      OV::AttackMaps maps;
      p.ComputeAttackMaps(maps);
      const std::uint8_t* c1 = maps.Side(0);
      const std::uint8_t* c2 = maps.Side(1);
      const Point km = (i % 2 == 1) ? k1 : k2;
      const std::size_t pieceKey = KeyIndex(code, Level(c1[d]), Level(c2[d]), OV::CellIndex(km.x, km.y), d);
      const int loser = OV::OtherSide(winner);
      const std::size_t kingKey = KeyIndex(15, Level(maps.Side(loser)[loserKingIndex]),
                                           Level(maps.Side(winner)[loserKingIndex]), loserKingIndex, d);
      // The walk runs backwards, so a repeated feature is learned at its last occurrence. The
      // board test also keeps the offsets into w within 0 to 8.
      const bool learnPiece = visited[pieceKey] == 0;
      const bool learnKing = visited[kingKey] == 0 && OV::IsOnBoard(loserKing.x, loserKing.y);

      auto belongsToWinner = [&](int c) {
        return (OV::IsFirstPlayerPiece(c) && winner == 0) || (OV::IsSecondPlayerPiece(c) && winner == 1);
      };
      auto belongsToLoser = [&](int c) {
        return (OV::IsFirstPlayerPiece(c) && winner == 1) || (OV::IsSecondPlayerPiece(c) && winner == 0);
      };

      for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
          const int q = OV::CellIndex(x, y);
          const int c = p.board[q];
          const int a1 = Level(c1[q]), a2 = Level(c2[q]);
          const Point sq{x, y};
          const Point mirror{8 - x, 8 - y};
          const Point mirrorKing{8 - k2.x, 8 - k2.y};
          for (OV::EvaluationParam3* set : sets) {
            if (set == nullptr) continue;
            float& wx = set->Value(c, a1, a2, sq, k1);
            // The same square from the second player's side: owner flipped, levels swapped and
            // both coordinates turned, so (2, 6) becomes (6, 2).
            float& wy = set->Value(OV::FlipPieceOwner(c), a2, a1, mirror, mirrorKing);
            if (learnPiece && q == d) {
              if (belongsToWinner(code))
                up.Winner(wx, wy, rate);
              else
                up.Loser(wx, wy, rate);
            }
            if (learnKing) {
              const float r = rate * w[std::abs(x - loserKing.x)][std::abs(y - loserKing.y)];
              // A square that belongs to neither side takes the Winner branch, like the winner's
              // pieces.
              if (belongsToLoser(c))
                up.Loser(wx, wy, r);
              else
                up.Winner(wx, wy, r);
            }
          }
        }
      }
      visited[pieceKey] = 1;
      visited[kingKey] = 1;
      rate *= values.decay;
    }
  }
  if (first != nullptr) NormalizeEvaluation(*first);
  if (second != nullptr && second != first) NormalizeEvaluation(*second);
}

bool NormalizeEvaluation(OV::EvaluationParam3& set) {
  const Point king{4, 8};
  double sum = 0.0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) sum += set.Value(1, a, b, Point{x, y}, king);
  // 81 squares times 3 by 3 attack levels make 729 weights.
  const float mean = static_cast<float>(sum / 729.0);
  // No finite factor for 0, and a negative one would turn the table over.
  if (!std::isfinite(mean) || !(mean > 0.0f)) {
    VTR::Core::DebugOutput("NormalizeEvaluation : the pawn weights have no positive mean; left as they are\n");
    return false;
  }
  const float f = 1.0f / mean;
  for (int code = 0; code < 32; ++code)
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) {
            float& v = set.Value(code, a, b, Point{x, y}, king);
            // A mean of 1.25 gives f = 0.8: a weight of 2.0 becomes 1.6, while 40 would become 32
            // and is cut to 30.
            v = std::clamp(v * f, -30.0f, 30.0f);
          }
  return true;
}

}  // namespace OVV

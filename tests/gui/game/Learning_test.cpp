/*
 * Feeds tiny hand-built games to the learning code and checks the evaluation weights that come
 * out. OneMoveGame supplies the boards before and after a move, LevelsAt finds the attack levels
 * that pick a weight's table cell, and WinnerForm and LoserForm recompute the expected weight
 * apart from LearnFromGame. The later tests cover NormalizeEvaluation, which rescales one king
 * plane and which LearnFromGame also applies. Each test creates its own sets, so their order does
 * not matter.
 */
#include "gui/game/OVV_Learning.h"

#include "shogi/OV_MoveRules.h"
#include "shogi/OV_Piece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Point = VTR::Core::Point2<int>;

// A bare board: first king (3, 8), second king (4, 0), plus one piece that
// moves once. Neither king plane is the rescaled one (king square (4, 8)).
struct OneMoveGame {
  std::vector<OV::Position> positions;
  std::vector<OV::RecordMove> moves;
  OneMoveGame(int code, int fx, int fy, int tx, int ty) {
    OV::Position p;
    p.SquareAt(3, 8) = OV::kKing;
    p.SquareAt(4, 0) = OV::kKing + OV::kSecond;
    p.kings[0] = OV::SquareXY{3, 8};
    p.kings[1] = OV::SquareXY{4, 0};
    p.SquareAt(fx, fy) = static_cast<std::uint8_t>(code);
    positions.push_back(p);
    // The mover comes from the piece code, so a code with kSecond added makes the second player
    // move.
    const OV::Move m = OV::Move::Board(fx, fy, tx, ty, OV::PieceOwner(code), false);
    p.ApplyMove(m);
    positions.push_back(p);
    moves.push_back(OV::RecordMove(m, 0.0f, 0.0f));
  }
  // The view holds pointers into the two vectors, so the game must outlive it.
  OVV::LearningGame View() const { return {positions.data(), positions.size(), moves.data(), moves.size()}; }
};

struct Levels {
  int a1, a2;
};
// Counts each side's attacks on one square and caps them at 3, so five attackers give level 3. A
// weight is looked up by such a pair of levels, the first player's first.
Levels LevelsAt(const OV::Position& p, int x, int y) {
  OV::AttackMaps maps;
  p.ComputeAttackMaps(maps);
  auto level = [](int c) { return c >= 3 ? 3 : c; };
  return {level(maps.Side(0)[OV::CellIndex(x, y)]), level(maps.Side(1)[OV::CellIndex(x, y)])};
}

// The two rules with sign s (+1 first player won) and rate r.
float WinnerForm(float x, float r, float s) { return (x + s * 0.5f * r) * (0.001f * r + 1.0f); }
// The order differs from the winner's form: here the weight shrinks first and the step is added
// unscaled. For x = -1, r = 1, s = 1 that is -1 / 1.001 + 0.5 = -0.4990, where the winner's form
// gives (-1 + 0.5) * 1.001 = -0.5005.
float LoserForm(float x, float r, float s) { return x / (0.001f * r + 1.0f) + s * 0.5f * r; }

TEST(Learning, TheRulesGiveTheDocumentedFigures) {
  EXPECT_NEAR(WinnerForm(1.0f, 1.0f, 1.0f), 1.5015f, 1e-6);
  EXPECT_NEAR(LoserForm(-1.0f, 1.0f, 1.0f), -0.4990010f, 1e-6);
  EXPECT_NEAR(WinnerForm(-1.0f, 1.0f, -1.0f), -1.5015f, 1e-6);
  EXPECT_NEAR(LoserForm(1.0f, 1.0f, -1.0f), 0.4990010f, 1e-6);
}

TEST(Learning, LastMoveLearnedAtFullRateThenByDistanceToTheLoserKing) {
  struct Case {
    int winner;
    int code;         // the piece that moves
    float start;      // its weight before
    float afterMove;  // after the moved-piece rule at rate 1
  };
  // Each start value has the sign of the piece's owner, and the step has the sign of the winner: a
  // winner's piece moves away from zero, a loser's towards it.
  const Case cases[] = {
      {0, OV::kGold, 1.0f, 1.5015f},                     // winner's piece, first player won
      {0, OV::kGold + OV::kSecond, -1.0f, -0.4990010f},  // loser's piece
      {1, OV::kGold + OV::kSecond, -1.0f, -1.5015f},
      {1, OV::kGold, 1.0f, 0.4990010f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.winner * 100 + tc.code);
    const OneMoveGame game(tc.code, 0, 4, 0, 3);
    const OV::Position& after = game.positions[1];
    auto set = OV::EvaluationParam3::Create();
    const Levels lv = LevelsAt(after, 0, 3);
    const Point k1{3, 8};
    set->Value(tc.code, lv.a1, lv.a2, Point{0, 3}, k1) = tc.start;
    // A loser piece two files and one rank from the loser's king.
    const Point loserKing = tc.winner == 0 ? Point{4, 0} : Point{3, 8};
    const Point near{loserKing.x - 2, tc.winner == 0 ? 1 : 7};
    const Levels nearLv = LevelsAt(after, near.x, near.y);
    // The square is empty in either case, (2, 1) or (1, 7), and empty squares have weights of
    // their own under code 0.
    const float nearBefore = set->Value(0, nearLv.a1, nearLv.a2, near, k1);
    const int loserKingCode = tc.winner == 0 ? OV::kKing + OV::kSecond : OV::kKing;
    const Levels kingLv = LevelsAt(after, loserKing.x, loserKing.y);
    const float kingBefore = set->Value(loserKingCode, kingLv.a1, kingLv.a2, loserKing, k1);

    OVV::LearnFromGame(tc.winner, game.View(), set.get(), nullptr, {});

    const float s = tc.winner == 0 ? 1.0f : -1.0f;
    // The moved piece at rate 1 gives afterMove, then the king pass at rate 1 / (n * sqrt(dx^2 + dy^2)), n = 1.
    const float dx = static_cast<float>(0 - loserKing.x), dy = static_cast<float>(3 - loserKing.y);
    const float r = 1.0f / std::sqrt(dx * dx + dy * dy);
    const bool moverIsLoser = OV::PieceOwner(tc.code) != tc.winner;
    // For winner 0 the loser's king is at (4, 0), so the distance from (0, 3) is 5 and r = 0.2.
    // The winner's gold then goes from 1.5015 to (1.5015 + 0.1) * 1.0002 = 1.6018, the loser's
    // from -0.4990 to -0.4990 / 1.0002 + 0.1 = -0.3989.
    const float expected = moverIsLoser ? LoserForm(tc.afterMove, r, s) : WinnerForm(tc.afterMove, r, s);
    EXPECT_NEAR(set->Value(tc.code, lv.a1, lv.a2, Point{0, 3}, k1), expected, 1e-5);
    // An empty square near the loser's king takes the winner's rule at R / (n * sqrt 5).
    EXPECT_NEAR(set->Value(0, nearLv.a1, nearLv.a2, near, k1), WinnerForm(nearBefore, 1.0f / std::sqrt(5.0f), s), 1e-5);
    // The loser's king square itself is not changed by the king pass.
    EXPECT_FLOAT_EQ(set->Value(loserKingCode, kingLv.a1, kingLv.a2, loserKing, k1), kingBefore);
  }
}

TEST(Learning, WinnerTwoIsTheSideOfTheLastMove) {
  // The gold belongs to the second player, so winner 2 must resolve to side 1 and give the same
  // table byte for byte.
  const OneMoveGame game(OV::kGold + OV::kSecond, 0, 4, 0, 5);
  auto byTwo = OV::EvaluationParam3::Create();
  auto byOne = OV::EvaluationParam3::Create();
  OVV::LearnFromGame(2, game.View(), byTwo.get(), nullptr, {});
  OVV::LearnFromGame(1, game.View(), byOne.get(), nullptr, {});
  EXPECT_EQ(std::memcmp(byTwo->Table(), byOne->Table(), sizeof byOne->positionWeights), 0);
}

TEST(Learning, EitherSlotIsLearned) {
  const OneMoveGame game(OV::kGold, 0, 4, 0, 3);
  auto untouched = OV::EvaluationParam3::Create();
  for (int side = 0; side < 2; ++side) {
    auto learned = OV::EvaluationParam3::Create();
    OVV::LearnFromGame(0, game.View(), side == 0 ? learned.get() : nullptr, side == 1 ? learned.get() : nullptr, {});
    EXPECT_NE(std::memcmp(learned->Table(), untouched->Table(), sizeof untouched->positionWeights), 0);
  }
}

TEST(Learning, AGameWithoutMovesOnlyRescales) {
  auto set = OV::EvaluationParam3::Create();
  auto expected = OV::EvaluationParam3::Create();
  OVV::NormalizeEvaluation(*expected);
  const OV::Position start(OV::kStartEven);
  // Winner 2 with no last move to read.
  OVV::LearnFromGame(2, OVV::LearningGame{&start, 1, nullptr, 0}, set.get(), set.get(), {});
  // The same set fills both slots, yet the result must equal a single rescale.
  EXPECT_EQ(std::memcmp(set->Table(), expected->Table(), sizeof set->positionWeights), 0);
}

float PawnMean(const OV::EvaluationParam3& set) {
  double sum = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) sum += set.Value(1, a, b, Point{x, y}, Point{4, 8});
  // 81 squares times 3 times 3 levels make 729 weights; level 3 is left out, as the rescale leaves
  // it out.
  return static_cast<float>(sum / 729);
}

TEST(Learning, RescalesThePawnMeanAndClamps) {
  // With all 729 weights at 0.25 the factor is 1 / 0.25 = 4. The three weights of code 7 show how
  // far it reaches and where it stops at 30.
  auto set = OV::EvaluationParam3::Create();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) set->Value(1, a, b, Point{x, y}, Point{4, 8}) = 0.25f;
  set->Value(7, 1, 1, Point{2, 2}, Point{4, 8}) = 10.0f;  // x4 = 40, clamped
  set->Value(7, 3, 3, Point{2, 2}, Point{4, 8}) = 10.0f;  // level 3: not rescaled
  set->Value(7, 1, 1, Point{2, 2}, Point{4, 7}) = 10.0f;  // other king square: not rescaled
  ASSERT_TRUE(OVV::NormalizeEvaluation(*set));
  EXPECT_NEAR(PawnMean(*set), 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(set->Value(7, 1, 1, Point{2, 2}, Point{4, 8}), 30.0f);
  EXPECT_FLOAT_EQ(set->Value(7, 3, 3, Point{2, 2}, Point{4, 8}), 10.0f);
  EXPECT_FLOAT_EQ(set->Value(7, 1, 1, Point{2, 2}, Point{4, 7}), 10.0f);

  // After learning a real game the mean is 1.0 again.
  const OneMoveGame game(OV::kPawn, 4, 6, 4, 5);
  OVV::LearnFromGame(0, game.View(), set.get(), nullptr, {});
  EXPECT_NEAR(PawnMean(*set), 1.0f, 1e-5);
}

TEST(Learning, NoFactorForAMeanOfZeroOrBelow) {
  // A mean of 0 has no reciprocal and a negative one would flip every sign, so the call reports
  // false and must leave the table as it was.
  for (float v : {0.0f, -0.5f}) {
    SCOPED_TRACE(v);
    auto set = OV::EvaluationParam3::Create();
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) set->Value(1, a, b, Point{x, y}, Point{4, 8}) = v;
    auto before = set->Clone();
    EXPECT_FALSE(OVV::NormalizeEvaluation(*set));
    EXPECT_EQ(std::memcmp(set->Table(), before->Table(), sizeof set->positionWeights), 0);
  }
}

TEST(Learning, AMultiplyValueThatWouldDivideByZeroChangesNothing) {
  const OneMoveGame game(OV::kGold, 0, 4, 0, 3);
  auto set = OV::EvaluationParam3::Create();
  set->Value(OV::kGold, 0, 0, Point{0, 3}, Point{3, 8}) = 1.0f;
  // With a multiply value of 0 and rate 1 the loser's divisor would be (0 - 1) * 1 + 1 = 0, and
  // infinities or NaNs could enter the table.
  OVV::LearnFromGame(0, game.View(), set.get(), nullptr, OVV::LearningValues{0.5f, 0.0f, 0.95f});
  for (std::size_t i = 0; i < OV::EvaluationParam3::kTableFloats; ++i) ASSERT_TRUE(std::isfinite(set->Table()[i])) << i;
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/OVE_Evaluate.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OVE;

namespace {

// A record image: 16-byte signature, then the hand and board floats.
struct Tables {
  std::vector<float> image = std::vector<float>(EvalTables::kBoardOffset / 4 + EvalTables::kBoardFloats, 0.0f);

  EvalTables View() const { return EvalTables::FromRecord(image.data()); }
  float& Hand(int kind, int cls) { return image[EvalTables::kHandOffset / 4 + kind * 4 + cls]; }
  float& Board(int king, int sq, int other, int own, int code) {
    return image[EvalTables::kBoardOffset / 4 + EvalTables::BoardIndex(king, sq, other, own, code)];
  }
  // Exact small values (multiples of 1/8) so that sums do not depend on order.
  void Randomise(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-800, 800);
    for (size_t i = 4; i < image.size(); ++i) image[i] = d(rng) / 8.0f;
  }
};

float Eval(const Tables& t, const Position& p, int s) {
  uint8_t counts[kAttackMapBytes];
  ComputeAttackMaps(p, counts);
  return Evaluate(t.View(), p, s, counts);
}

// The position turned half a turn with the owners swapped.
Position Flipped(const Position& p) {
  Position f = EmptyPosition();
  for (int q = 0; q < 81; ++q) f.board[80 - q] = static_cast<uint8_t>(SwapOwner(p.board[q]));
  std::memcpy(f.hand[0], p.hand[1], 4);
  std::memcpy(f.hand[1], p.hand[0], 4);
  for (int s = 0; s < 2; ++s) {
    f.king[1 - s][0] = static_cast<uint8_t>(8 - p.king[s][0]);
    f.king[1 - s][1] = static_cast<uint8_t>(8 - p.king[s][1]);
  }
  return f;
}

}  // namespace

TEST(Evaluate, ZeroTablesScoreZero) {
  static Tables t;
  Position p;
  enginetest::ParseSfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", p);
  EXPECT_EQ(Eval(t, p, 0), 0.0f);
  EXPECT_EQ(Eval(t, p, 1), 0.0f);
}

TEST(Evaluate, HandWeightsUseCountClasses) {
  static Tables t;
  t.Hand(kPawn, 1) = 1.0f;  // two pawns
  struct Case {
    const char* hands;
    float forFirst;
  };
  const Case cases[] = {{"2Pp", 1.0f}, {"P2p", -1.0f}, {"6P5p", 0.0f}, {"2P2p", 0.0f}, {"-", 0.0f}, {"2P", 1.0f}};
  for (const Case& c : cases) {
    Position p;
    enginetest::ParseSfen(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + c.hands + " 1", p);
    EXPECT_EQ(Eval(t, p, 0), c.forFirst) << c.hands;
    EXPECT_EQ(Eval(t, p, 1), -c.forFirst) << c.hands;
  }
}

TEST(Evaluate, BoardLookupByKingSquareAttackClassAndPiece) {
  static Tables t;
  Position p;
  // A first-player rook on 5e (index 40), with hand-made attack counts: the
  // lookup caps each count at 3.
  enginetest::ParseSfen("4k4/9/9/9/4R4/9/9/9/4K4 b - 1", p);
  uint8_t counts[kAttackMapBytes] = {};
  counts[40] = 5;                        // own attacks on 5e
  counts[kSecondAttackOffset + 40] = 1;  // opponent's attacks
  t.Board(76, 40, 1, 3, kRook) = 2.5f;
  t.Board(76, 41, 0, 0, 0) = 0.25f;  // an empty square adds its own weight
  EXPECT_EQ(Evaluate(t.View(), p, 0, counts), 2.75f);
  counts[40] = 3;
  EXPECT_EQ(Evaluate(t.View(), p, 0, counts), 2.75f);
  counts[40] = 2;
  EXPECT_EQ(Evaluate(t.View(), p, 0, counts), 0.25f);
  // The second player reads the same table turned round: its king on 5a is
  // 80 - 4 = 76, the rook on 5e (40) is an opponent's rook (23) on 80 - 40 = 40,
  // the counts swap roles, 5d (31) becomes index 49 and index 39 becomes 41.
  counts[40] = 5;
  t.Board(76, 40, 3, 1, kRook + 16) = -4.0f;
  t.Board(76, 49, 0, 0, 0) = 0.5f;
  EXPECT_EQ(Evaluate(t.View(), p, 1, counts), -4.0f + 0.5f + 0.25f);
}

TEST(Evaluate, BothSidesReadTheTableFromTheirOwnSide) {
  static Tables t;
  t.Randomise(7);
  Position start;
  SetStartPosition(start);
  EXPECT_EQ(Eval(t, start, 0), Eval(t, start, 1));
  const char* sfens[] = {
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "ln1g3nl/1r1sk1gb1/p1pppp1pp/6p2/1p7/2P2P3/PPSPP1PPP/1B3S1R1/LN1GKG1NL b Ps 1",
  };
  for (const char* s : sfens) {
    Position p;
    enginetest::ParseSfen(s, p);
    const Position f = Flipped(p);
    EXPECT_EQ(Eval(t, p, 1), Eval(t, f, 0)) << s;
    EXPECT_EQ(Eval(t, p, 0), Eval(t, f, 1)) << s;
    EXPECT_NE(Eval(t, p, 0), 0.0f);
  }
}

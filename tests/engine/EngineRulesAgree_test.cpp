// The engine's own board must agree with Pelmora's rules move for move:
// the same legal moves in the same order along many random games.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/OVE_SharedPosition.h"
#include "shogi/OV_Perft.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"

namespace {

// Builds the engine's board afresh from the shared one on each call, so a failure points at
// conversion or move generation in this very position, not at drift from earlier plies.
void ExpectSameMoves(const OV::Position& shared, int side, const char* where, int ply) {
  OV::MoveList expected;
  shared.GenerateLegalMoves(expected, side);
  OVE::MoveList got;
  OVE::GenerateLegalMoves(got, OVE::FromSharedPosition(shared), side, false);
  // The sizes must match before the loop, which indexes both lists with the same i.
  ASSERT_EQ(got.size(), expected.size()) << where << " ply " << ply;
  for (int i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].from, expected[i].bytes[0]) << where << " ply " << ply << " move " << i;
    ASSERT_EQ(got[i].to, expected[i].bytes[1]) << where << " ply " << ply << " move " << i;
    ASSERT_EQ(got[i].flags, expected[i].bytes[2]) << where << " ply " << ply << " move " << i;
  }
  // Also covers the side with no moves, where both lists are empty and the loop checks nothing.
  EXPECT_EQ(OVE::HasLegalMove(OVE::FromSharedPosition(shared), side), expected.size() > 0);
}

}  // namespace

TEST(EngineRulesAgree, RandomGamesGiveTheSameMoveLists) {
  const char* starts[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLP2rb3g3s3n3l17p 1",
      // Without a king on one side or both (mate problems, diagrams).
      "4k4/9/9/9/9/9/9/9/r8 b P 1",
      "7nl/6Gsk/9/7P1/9/9/9/9/9 b 2RBGSNL2P 1",
      "lnsg1gsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      "lnsg1gsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG1GSNL b - 1",
  };
  // A fixed seed replays the same games on each run. The generator is shared by all starts, so
  // adding or reordering one changes the games after it.
  std::mt19937 rng(12345);
  for (const char* sfen : starts) {
    for (int game = 0; game < 20; ++game) {
      OV::Position p;
      int side = 0;
      ASSERT_TRUE(OV::ParseSfen(sfen, p, side));
      for (int ply = 0; ply < 160; ++ply) {
        ExpectSameMoves(p, side, sfen, ply);
        // A failed ASSERT leaves only the helper, so without this check the game would play on
        // from a position already known to disagree.
        if (HasFatalFailure()) return;
        OV::MoveList list;
        // Ends the game when the side to move has no legal move, which also keeps the modulo below
        // from dividing by zero.
        if (p.GenerateLegalMoves(list, side) == 0) break;
        const OV::Move m = list[static_cast<int>(rng() % list.size())];
        ASSERT_TRUE(p.ApplyMove(m));
        side = 1 - side;
      }
    }
  }
}

TEST(EngineRulesAgree, PerftAgreesWithoutAKing) {
  // The first player has no king: its moves need not keep 5i safe.
  const char* sfens[] = {
      "4k4/9/9/9/9/9/9/9/r8 b P 1",
      "7nl/6Gsk/9/7P1/9/9/9/9/4r4 b RBSP 1",
      "lnsg1gsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
  };
  // In the third position it is the second player, to move, who lacks a king. Depth 2 adds the
  // replies of the side that has one.
  for (const char* sfen : sfens) {
    OV::Position p;
    int side = 0;
    ASSERT_TRUE(OV::ParseSfen(sfen, p, side));
    for (int depth = 1; depth <= 2; ++depth)
      EXPECT_EQ(OV::Perft(p, side, depth), OVE::Perft(OVE::FromSharedPosition(p), side, depth)) << sfen << " " << depth;
  }
  OV::Position p;
  int side = 0;
  ASSERT_TRUE(OV::ParseSfen(sfens[0], p, side));
  // Only pawn drops are possible: 81 squares less the king and rook leave 79, and the 8 empty ones
  // on the far rank are barred, giving 71. The drop on 5b counts, as the king can take that pawn.
  EXPECT_EQ(OV::Perft(p, side, 1), 71u);
}

TEST(EngineRulesAgree, AttackCountsMatch) {
  const char* sfens[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
  };
  for (const char* sfen : sfens) {
    OV::Position p;
    int side = 0;
    ASSERT_TRUE(OV::ParseSfen(sfen, p, side));
    OV::AttackMaps shared;
    p.ComputeAttackMaps(shared);
    uint8_t mine[OVE::kAttackMapBytes];
    OVE::ComputeAttackMaps(OVE::FromSharedPosition(p), mine);
    // The engine keeps both players' counts in one flat array, the second player's starting at
    // kSecondAttackOffset, while the shared board has a map for each side.
    for (int q = 0; q < 81; ++q) {
      EXPECT_EQ(mine[q], shared.Side(0)[q]) << sfen << " " << q;
      EXPECT_EQ(mine[OVE::kSecondAttackOffset + q], shared.Side(1)[q]) << sfen << " " << q;
    }
  }
}

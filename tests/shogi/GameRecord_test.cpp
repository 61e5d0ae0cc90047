// The game record: positions per ply, cutting back at an earlier index,
// refused moves and the replay index.

#include <gtest/gtest.h>

#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"

namespace {

// Squares are given counted from 1, as in the notation, and passed on counted from 0: M(7, 7, 7,
// 6, 0) hands Board 6, 6, 6, 5. Each move carries the same two evaluations, 0.5 and -0.5.
OV::RecordMove M(int file, int rank, int toFile, int toRank, int side) {
  return OV::RecordMove(OV::Move::Board(file - 1, rank - 1, toFile - 1, toRank - 1, side, false), 0.5f, -0.5f);
}

// 7六歩, 3四歩, 2六歩 from the even start.
OV::GameRecord ThreeMoves() {
  OV::GameRecord r;
  r.Start(OV::Position(0), 1);
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(r.AddMove(M(7, 7, 7, 6, 0)));
  EXPECT_TRUE(r.AddMove(M(3, 3, 3, 4, 1)));
  EXPECT_TRUE(r.AddMove(M(2, 7, 2, 6, 0)));
  return r;
}

TEST(GameRecord, FreshRecordHasTheStartOnly) {
  OV::GameRecord r;
  // Cleared first, so that the flag seen below can only come from Start.
  r.SetChanged(false);
  r.Start(OV::Position(3), 0);
  EXPECT_TRUE(r.IsChanged());
  EXPECT_EQ(r.Data().PositionCount(), 1u);
  EXPECT_EQ(r.Data().MoveCount(), 0u);
  EXPECT_EQ(r.CurrentIndex(), 0u);
  EXPECT_TRUE(r.CurrentPosition() == OV::Position(3));
  // Start(…, 0): the second player is to move, and the start entry says so.
  EXPECT_EQ(r.StartSide(), 1);
  EXPECT_EQ(r.CurrentMove().move.Side(), 1);
  EXPECT_EQ(r.CurrentMove().move.bytes[0], 0);
  EXPECT_EQ(r.CurrentMove().move.bytes[1], 0);
}

TEST(GameRecord, PositionsFollowTheMoves) {
  const OV::GameRecord r = ThreeMoves();
  ASSERT_EQ(r.Data().PositionCount(), 4u);
  OV::Position p(0);
  for (size_t i = 0; i < r.Data().MoveCount(); ++i) {
    // Position i is the one before move i, so it is compared before that move is applied to the
    // replayed copy.
    EXPECT_TRUE(r.Data().PositionAt(i) == p);
    ASSERT_TRUE(p.ApplyMove(r.Data().MoveAt(i).move));
  }
  EXPECT_TRUE(r.Data().LastPosition() == p);
  EXPECT_EQ(r.CurrentIndex(), 3u);
  EXPECT_EQ(r.CurrentMove().move, M(2, 7, 2, 6, 0).move);
  EXPECT_EQ(r.CurrentMove().eval[0], 0.5f);
}

TEST(GameRecord, AMoveAtAnEarlierIndexCutsTheRest) {
  OV::GameRecord r = ThreeMoves();
  // Index 1 is the position after 7六歩, with side 1 to move: the new move takes the place of 3四歩,
  // and 2六歩 goes with it.
  ASSERT_TRUE(r.SelectIndex(1));
  ASSERT_TRUE(r.AddMove(M(8, 3, 8, 4, 1)));
  ASSERT_EQ(r.Data().MoveCount(), 2u);
  EXPECT_EQ(r.Data().PositionCount(), 3u);
  EXPECT_EQ(r.Data().MoveAt(1).move, M(8, 3, 8, 4, 1).move);
  EXPECT_EQ(r.CurrentIndex(), 2u);
}

TEST(GameRecord, RefusedMoveKeepsTheCutAndTheIndex) {
  OV::GameRecord r = ThreeMoves();
  ASSERT_TRUE(r.SelectIndex(1));
  r.SetChanged(false);
  // Nothing stands on 5五: the move cannot be applied.
  EXPECT_FALSE(r.AddMove(M(5, 5, 5, 4, 1)));
  EXPECT_TRUE(r.IsChanged());
  // The cut comes before the move is tried, so a refusal still leaves one move of the three.
  EXPECT_EQ(r.Data().MoveCount(), 1u);
  EXPECT_EQ(r.Data().PositionCount(), 2u);
  EXPECT_EQ(r.CurrentIndex(), 1u);

  OV::RecordData d(OV::Position(0));
  EXPECT_FALSE(d.AddMove(M(5, 5, 5, 4, 0)));
  EXPECT_EQ(d.PositionCount(), 1u);
  // A default-made record has no start to add to.
  OV::RecordData none;
  EXPECT_FALSE(none.AddMove(M(7, 7, 7, 6, 0)));
}

TEST(GameRecord, SelectIndexStaysInsideThePositions) {
  OV::GameRecord r = ThreeMoves();
  // Three moves make four positions, so 3 is the last valid index.
  EXPECT_FALSE(r.SelectIndex(4));
  EXPECT_EQ(r.CurrentIndex(), 3u);
  EXPECT_TRUE(r.SelectIndex(3));
  EXPECT_TRUE(r.SelectIndex(0));
  // No move leads to index 0; the start entry stands in, with the side to move.
  EXPECT_EQ(r.CurrentMove().move.Side(), r.StartSide());
}

TEST(GameRecord, ShorterDataBringsTheIndexBack) {
  OV::GameRecord r = ThreeMoves();
  OV::RecordData shorter(OV::Position(0));
  ASSERT_TRUE(shorter.AddMove(M(5, 7, 5, 6, 0)));
  r.ReplaceData(std::move(shorter));
  // The index was 3, but the new data ends at 1.
  EXPECT_EQ(r.CurrentIndex(), 1u);
  EXPECT_EQ(r.CurrentMove().move, M(5, 7, 5, 6, 0).move);
  EXPECT_TRUE(r.CurrentPosition() == r.Data().LastPosition());
}

}  // namespace

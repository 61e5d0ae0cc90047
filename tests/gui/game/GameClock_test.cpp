/*
 * Drives a clock by hand with millisecond ticks and checks how main time gives way to byoyomi.
 * Limit and configured byoyomi are set first, and Reset then readies the clock for a game.
 */
#include "gui/game/OVV_GameClock.h"

#include <gtest/gtest.h>

namespace {

TEST(GameClock, NewClockAndReset) {
  OVV::GameClock c;
  EXPECT_EQ(c.GetLimit(), 1800000);
  EXPECT_EQ(c.GetByoyomi(), 30000);
  c.SetLimit(5000);
  // The ticks add up to 6000 against a limit of 5000, so the reset below starts from a clock
  // already in byoyomi.
  c.Tick(1000);
  c.Tick(5000);
  ASSERT_TRUE(c.IsInByoyomi());
  c.Reset();
  EXPECT_EQ(c.GetLimit(), 5000);
  EXPECT_EQ(c.GetMainTimeUsed(), 0);
  EXPECT_EQ(c.GetMoveTime(), 0);
  // Reset replaces the initial 30000 with the configured 10000.
  EXPECT_EQ(c.GetByoyomi(), 10000);
  EXPECT_FALSE(c.IsInByoyomi());
  EXPECT_EQ(c.RemainingMainTime(), 5000);
}

TEST(GameClock, TheConfiguredByoyomiIsWhatTheNextGameRunsWith) {
  OVV::GameClock c;
  EXPECT_EQ(c.GetConfiguredByoyomi(), 10000);
  c.SetConfiguredByoyomi(3000);
  EXPECT_EQ(c.GetByoyomi(), 30000) << "the running clock keeps its byoyomi until the reset";
  c.Reset();
  EXPECT_EQ(c.GetByoyomi(), 3000);
  c.SetLimit(0);
  c.Reset();
  // With no main time, this tick only enters byoyomi; the next 3000 use up the whole period.
  c.Tick(1000);
  c.Tick(3000);
  EXPECT_TRUE(c.IsTimeUp());
}

TEST(GameClock, MainTimeRunsIntoByoyomiAndTimesOut) {
  OVV::GameClock c;
  c.SetLimit(60000);
  c.Reset();
  for (int i = 0; i < 59; ++i) c.Tick(1000);
  EXPECT_FALSE(c.IsInByoyomi());
  EXPECT_EQ(c.RemainingMainTime(), 1000);
  c.Tick(1000);  // 60th
  EXPECT_TRUE(c.IsInByoyomi());
  EXPECT_EQ(c.RemainingMainTime(), 0);
  EXPECT_EQ(c.GetMoveTime(), 0);
  EXPECT_FALSE(c.IsTimeUp());
  // Ticks 61 to 69 bring the move time to 9000, one tick short of the 10000 byoyomi.
  for (int i = 61; i < 70; ++i) c.Tick(1000);
  EXPECT_FALSE(c.IsTimeUp());
  c.Tick(1000);  // 70th
  EXPECT_EQ(c.GetMoveTime(), 10000);
  EXPECT_TRUE(c.IsTimeUp());
}

TEST(GameClock, ZeroLimitAndMovesInByoyomi) {
  OVV::GameClock c;
  c.SetLimit(0);
  c.Reset();
  c.Tick(1000);
  EXPECT_TRUE(c.IsInByoyomi());
  // Each move in byoyomi gets the full byoyomi again.
  for (int move = 0; move < 3; ++move) {
    // Nine ticks stay below 10000 only because the tick that entered byoyomi was not charged to
    // the move.
    for (int i = 0; i < 9; ++i) c.Tick(1000);
    EXPECT_FALSE(c.IsTimeUp());
    c.ResetMoveTime();
  }
  for (int i = 0; i < 10; ++i) c.Tick(1000);
  EXPECT_TRUE(c.IsTimeUp());
}

TEST(GameClock, RemainingAfterThreeTicks) {
  OVV::GameClock c;
  c.Reset();
  for (int i = 0; i < 3; ++i) c.Tick(1000);
  EXPECT_EQ(c.RemainingMainTime(), 1797000);
  EXPECT_FALSE(c.IsTimeUp());
}

}  // namespace

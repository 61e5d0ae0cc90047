// The built tovik program under time control, through its pipes: every
// answer within the time the "go" line gives (remaining clock of the side to
// move plus byoyomi), at several thread counts, "stop" answered at once and
// only once, and a short game of two engines against each other.
//
// The engine keeps 1.5 s of that time for itself, so the bounds below hold
// on a loaded machine, while an engine that thinks up to its think time
// (10 s), reads the wrong clock or ignores the byoyomi misses them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/engine/EngineTestProcess.h"

using enginetest::TovikChild;
using Ms = std::chrono::milliseconds;

namespace {

constexpr const char* kMoves = "startpos moves 7g7f 3c3d 2g2f";  // the second player to move

int64_t MsBetween(TovikChild::Clock::time_point a, TovikChild::Clock::time_point b) {
  return std::chrono::duration_cast<Ms>(b - a).count();
}

// Sends "go ..." and reads until "bestmove"; the move text and the time from
// the "go" line to the answer, or "" when none came within a minute.
std::string Answer(TovikChild& tovik, const std::string& go, int64_t& ms) {
  std::string line;
  TovikChild::Clock::time_point at;
  const auto sent = tovik.Send(go);
  if (!tovik.ReadUntil("bestmove ", line, std::chrono::seconds(60), &at)) return "";
  ms = MsBetween(sent, at);
  return line.substr(9);
}

class TovikDeadline : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(TovikDeadline, AnswersWithinTheClockOfTheSideToMove) {
  ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
  const int threads = GetParam();
  TovikChild tovik;
  ASSERT_TRUE(tovik.Running());
  ASSERT_TRUE(tovik.Ready("setoption name ThreadNum value " + std::to_string(threads)));
  // Every search thread runs (none ended for want of its parameter file):
  // main, dialogue, reader, writer and AI threads besides them.
  EXPECT_GE(tovik.ThreadCount(), threads + 5);

  struct Case {
    const char* go;
    int64_t dueMs;  // the clock of the side to move plus the byoyomi
  } cases[] = {
      {"go btime 0 wtime 0 byoyomi 2000", 2000},        {"go byoyomi 2000", 2000},  // byoyomi alone
      {"go btime 600000 wtime 1800 byoyomi 0", 1800},                               // the second player's own clock
      {"go btime 600000 wtime 300 byoyomi 1500", 1800},                             // clock and byoyomi together
      {"go btime 0 wtime 0 byoyomi 0", 1500},                                       // nothing left: at once
  };
  for (const Case& c : cases) {
    tovik.Send(std::string("position ") + kMoves);
    int64_t ms = -1;
    const std::string move = Answer(tovik, c.go, ms);
    ASSERT_FALSE(move.empty()) << c.go << ": no answer";
    EXPECT_TRUE(enginetest::LegalAfter(kMoves, move)) << c.go << ": " << move;
    EXPECT_LE(ms, c.dueMs) << c.go << " at " << threads << " threads";
  }

  // "go infinite" waits for "stop", which is answered at once, and only
  // once: a second "stop" has nothing to answer.
  tovik.Send(std::string("position ") + kMoves);
  tovik.Send("go infinite");
  std::string line;
  EXPECT_FALSE(tovik.ReadUntil("bestmove", line, Ms(700))) << line;
  const auto stop = tovik.Send("stop");
  TovikChild::Clock::time_point at;
  ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, std::chrono::seconds(60), &at));
  EXPECT_LE(MsBetween(stop, at), 1500) << "stop at " << threads << " threads";
  EXPECT_TRUE(enginetest::LegalAfter(kMoves, line.substr(9))) << line;
  tovik.Send("stop");
  tovik.Send("isready");
  std::string between;
  ASSERT_TRUE(tovik.ReadUntil("readyok", line, std::chrono::seconds(60), nullptr, &between));
  EXPECT_EQ(between.find("bestmove"), std::string::npos) << between;

  EXPECT_EQ(tovik.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, TovikDeadline, ::testing::Values(1, 2, 8, 16));

TEST(TovikGame, TwoEnginesPlayWithByoyomiEveryMoveInTimeAndLegal) {
  ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
  constexpr int kPlies = 8;
  constexpr int64_t kByoyomiMs = 1800;
  TovikChild first, second;
  ASSERT_TRUE(first.Running());
  ASSERT_TRUE(second.Running());
  ASSERT_TRUE(first.Ready("setoption name ThreadNum value 2"));
  ASSERT_TRUE(second.Ready());
  TovikChild* players[2] = {&first, &second};
  for (TovikChild* p : players) p->Send("usinewgame");

  std::string position = "startpos";
  for (int ply = 0; ply < kPlies; ++ply) {
    TovikChild& mover = *players[ply % 2];
    mover.Send("position " + position);
    int64_t ms = -1;
    const std::string move = Answer(mover, "go btime 0 wtime 0 byoyomi " + std::to_string(kByoyomiMs), ms);
    ASSERT_FALSE(move.empty()) << "no answer at ply " << ply + 1;
    ASSERT_NE(move, "resign") << "at ply " << ply + 1;
    EXPECT_LE(ms, kByoyomiMs) << "ply " << ply + 1 << " " << move;
    ASSERT_TRUE(enginetest::LegalAfter(position, move)) << "ply " << ply + 1 << ": " << move << " after " << position;
    position = enginetest::WithMove(position, move);
  }
  for (TovikChild* p : players) {
    p->Send("gameover draw");
    EXPECT_EQ(p->Quit(), 0);
  }
}

// With no limit of evaluations in reach, a small node pool fills within a
// moment: a timed search answers then, not at its deadline a minute away,
// since nothing can change its answer any more. "go infinite" still waits
// for "stop".
TEST(TovikFullPool, ATimedSearchAnswersOnceThePoolIsFull) {
  ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
  enginetest::EngineSet set("fullpool");
  set.WriteAIOverDefaults(2000000000, 600000);
  for (const char* threads : {"1", "4"}) {
    TovikChild tovik(set.Folder());
    ASSERT_TRUE(tovik.Running());
    ASSERT_TRUE(tovik.Ready("setoption name AI_Name value " + set.Name() +
                            "\nsetoption name USI_Hash value 1\nsetoption name ThreadNum value " + threads));
    tovik.Send(std::string("position ") + kMoves);
    int64_t ms = -1;
    const std::string move = Answer(tovik, "go btime 0 wtime 0 byoyomi 60000", ms);
    ASSERT_FALSE(move.empty()) << threads << " threads: no answer";
    EXPECT_TRUE(enginetest::LegalAfter(kMoves, move)) << move;
    // The pool of 1 MB is full within a fraction of a second.
    EXPECT_LE(ms, 3000) << threads << " threads";

    tovik.Send(std::string("position ") + kMoves);
    tovik.Send("go infinite");
    std::string line;
    EXPECT_FALSE(tovik.ReadUntil("bestmove", line, Ms(3000))) << line;
    tovik.Send("stop");
    ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, std::chrono::seconds(30)));
    EXPECT_TRUE(enginetest::LegalAfter(kMoves, line.substr(9))) << line;
    EXPECT_EQ(tovik.Quit(), 0);
  }
}

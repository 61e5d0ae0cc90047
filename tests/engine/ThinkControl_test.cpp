#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/OVE_ThinkControl.h"
#include "engine/OV_USI_ClientText.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OVE;

namespace {

constexpr const char* kStart = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
constexpr const char* kMateInOne = "8k/9/8P/9/9/9/9/9/4K4 b G 1";
constexpr const char* kMated = "8k/8G/8P/9/9/9/9/9/4K4 w - 1";

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

class ThinkControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypePool::Instance().Clear();
    TypePool::Instance().SetCapacity(int64_t{64} << 20);
    if (!evaluation_) evaluation_ = OV::EvaluationParam3::Create();
  }
  void TearDown() override {
    ai_.reset();
    TypePool::Instance().Clear();
    TypePool::Instance().SetCapacity(INT64_MAX);
  }

  void MakeAI(std::vector<OV::SearchParamV2> searches, OV::AI_Param param = OV::AI_Param()) {
    ai_ = std::make_unique<WeakAI>(0, param, evaluation_, searches, [this](const std::string& s) { log_ += s; });
    ai_->SetHold(true);
    ai_->Start();
  }

  void SetPosition(const char* sfen, int moveCount = 0) {
    Position pos;
    const int side = enginetest::ParseSfen(sfen, pos);
    ai_->sideToMove = side;
    ai_->moveCount = static_cast<uint16_t>(moveCount);
    ai_->SetPosition(pos, Move{0, 0, static_cast<uint8_t>(side ^ 1)}, moveCount);
    position_ = pos;
    side_ = side;
  }

  // Ticks until a "bestmove" line is queued (or the limit passes).
  std::string TickUntilAnswer(int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      think_.Tick(ai_.get());
      if (!lines_.empty() && StartsWith(lines_.back(), "bestmove")) return lines_.back();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return "";
  }

  int CountAnswers() const {
    int n = 0;
    for (const auto& l : lines_) n += StartsWith(l, "bestmove") ? 1 : 0;
    return n;
  }

  bool IsLegalAnswer(const std::string& line) const {
    MoveList legal;
    GenerateLegalMoves(legal, position_, side_, false);
    for (const Move& m : legal)
      if (line == "bestmove " + OV::zzz_::MoveToUsiText(m)) return true;
    return false;
  }

  static std::shared_ptr<const OV::EvaluationParam3> evaluation_;
  std::unique_ptr<WeakAI> ai_;
  std::vector<std::string> lines_;
  std::string log_;
  ThinkControl think_{[this](const std::string& s) { lines_.push_back(s); }};
  Position position_{};
  int side_ = 0;
};

std::shared_ptr<const OV::EvaluationParam3> ThinkControlTest::evaluation_;

}  // namespace

TEST(ThinkTime, ClockOfTheSideToMoveByoyomiAndMargin) {
  OV::AI_Param p;  // think time 10,000 ms
  struct Case {
    int side, btime, wtime, byoyomi;
    int64_t ms;
  } cases[] = {
      {0, 60000, 1000, -1, 10000},         // the think time is shorter
      {0, 5000, 600000, -1, 3500},         // the first player's own clock
      {1, 600000, 5000, -1, 3500},         // the second player's own clock
      {1, 0, 2000, 1000, 1500},            // clock plus byoyomi minus the margin
      {0, 0, 0, 1000, -500},               // already due
      {0, 0, 0, -1, -1500},                // no time at all: answer at once
      {0, -1, -1, 3000, 1500},             // byoyomi alone thinks within it
      {1, -1, -1, 20000, 10000},           // ... and within the think time
      {0, -1, -1, -1, 86400000 - 1500},    // infinite
      {0, -1, 5000, -1, 86400000 - 1500},  // the side's clock is absent
      {0, -7, 0, 1000, -500},              // a negative clock counts as 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThinkControl::ThinkMs(p, c.side, c.btime, c.wtime, c.byoyomi), c.ms)
        << c.side << " " << c.btime << " " << c.wtime << " " << c.byoyomi;
  OV::AI_Param zero(0, 0, 0, 0, 0);
  EXPECT_EQ(ThinkControl::ThinkMs(zero, 0, 60000, 60000, 0), 0);
}

TEST_F(ThinkControlTest, BuildCountsThreadsAndLogsIt) {
  MakeAI({OV::SearchParamV2(0), OV::SearchParamV2(1)});
  EXPECT_EQ(ai_->ThreadMax(), 2);
  EXPECT_EQ(log_, "AI Build (game_count:0, thread_max:2)\n");
  EXPECT_TRUE(ai_->IsHeld());
}

TEST_F(ThinkControlTest, CandidatesFollowMarginCountAndFinishedLines) {
  MakeAI({OV::SearchParamV2(0)});
  SetPosition(kStart);
  std::vector<SearchNode*> kids;
  for (SearchNode* c = ai_->Root()->FirstChild(); c; c = c->Next()) kids.push_back(c);
  ASSERT_EQ(kids.size(), 30u);
  auto setScores = [&](std::vector<float> s, std::vector<int> plies = {}) {
    for (size_t i = 0; i < kids.size(); ++i) {
      kids[i]->score.store(i < s.size() ? s[i] : -50.0f);
      kids[i]->ply.store(static_cast<int16_t>(i < plies.size() ? plies[i] : 1));
    }
  };
  WeakAI::CandidateList list;
  setScores({1.8f, 3.0f, 0.5f, 2.5f, 1.9f, 2.2f});
  ai_->CollectCandidates(list);
  ASSERT_EQ(list.count, 3);  // 3.0 - 1.9 = 1.1 >= margin 1.0
  EXPECT_EQ(list.nodes[0], kids[1]);
  EXPECT_EQ(list.nodes[1], kids[3]);
  EXPECT_EQ(list.nodes[2], kids[5]);

  ai_->Param().selectMaxCount = 2;
  ai_->CollectCandidates(list);
  EXPECT_EQ(list.count, 2);
  for (float margin : {0.0f, -3.0f}) {
    ai_->Param().selectMargin = margin;
    ai_->CollectCandidates(list);
    EXPECT_EQ(list.count, 1);
  }
  // Finished lines: the one that ends soonest first.
  setScores({145.0f, 140.0f, 139.0f, 3.0f}, {-9, -7, -5, 3});
  ai_->CollectCandidates(list);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.nodes[0], kids[2]);
  EXPECT_EQ(list.nodes[1], kids[1]);
  EXPECT_EQ(list.nodes[2], kids[0]);
}

TEST_F(ThinkControlTest, RootListFollowsChecksToAMate) {
  MakeAI({OV::SearchParamV2(0)});
  SetPosition(kMateInOne, 10);
  SearchNode* mate = nullptr;
  for (SearchNode* c = ai_->Root()->FirstChild(); c; c = c->Next())
    if (c->Score() == 145.0f) mate = c;
  ASSERT_NE(mate, nullptr);
  EXPECT_LT(mate->Ply(), 0);
  EXPECT_EQ(OV::zzz_::MoveToUsiText(mate->move), "G*1b");
}

TEST_F(ThinkControlTest, AnswerIsAlwaysLegalOverManyDraws) {
  OV::AI_Param p;
  p.selectMargin = 100.0f;  // every root move is a candidate
  p.selectMaxCount = 593;
  p.selectWeight = 1.0f;  // drawn uniformly
  MakeAI({OV::SearchParamV2(0)}, p);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    SetPosition(i % 2 ? kStart : "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", i % 2 ? 0 : 1);
    lines_.clear();
    think_.Go(*ai_, 0, 0, 0);  // due at once
    const std::string answer = TickUntilAnswer();
    ASSERT_TRUE(IsLegalAnswer(answer)) << answer;
    ASSERT_EQ(CountAnswers(), 1);
    ASSERT_TRUE(StartsWith(lines_[lines_.size() - 2], "info string num:30range:10000/"));
    seen.insert(answer);
    EXPECT_EQ(TypePool::Instance().InUse(), 0);  // the answer frees the tree
  }
  EXPECT_GT(seen.size(), 20u);  // the draw spreads over the candidates

  // When no candidate is legal where the answer is checked (here the side
  // to move is changed under the built tree), neither is the greatest-score
  // fallback taken unchecked: the answer is still a legal move.
  SetPosition(kStart);
  side_ = ai_->sideToMove = 1;
  lines_.clear();
  think_.Go(*ai_, 0, 0, 0);
  const std::string answer = TickUntilAnswer();
  EXPECT_TRUE(IsLegalAnswer(answer)) << answer;
}

TEST_F(ThinkControlTest, MateFoundByTheSearchIsAnsweredAtTheNextCheck) {
  MakeAI({OV::SearchParamV2(0), OV::SearchParamV2(1)});
  SetPosition(kMateInOne, 10);
  think_.Go(*ai_, 600000, 600000, 0);
  EXPECT_EQ(ai_->deadline - ai_->startTime, int64_t{10000} * 1000000);
  const std::string answer = TickUntilAnswer();
  ASSERT_TRUE(StartsWith(answer, "bestmove"));
  const std::string& cands = lines_[lines_.size() - 2];
  EXPECT_NE(cands.find("/G*1b(14500)"), std::string::npos) << cands;
  EXPECT_NE(cands.find(answer.substr(9) + "(14500)"), std::string::npos) << cands;
  EXPECT_EQ(CountAnswers(), 1);
  EXPECT_TRUE(ai_->IsHeld());
}

TEST_F(ThinkControlTest, NoLegalMoveResigns) {
  MakeAI({OV::SearchParamV2(0)});
  SetPosition(kMated, 11);
  EXPECT_EQ(ai_->RootState(), 0);
  think_.Go(*ai_, 600000, 600000, 0);
  EXPECT_EQ(TickUntilAnswer(), "bestmove resign");
  ASSERT_EQ(lines_.size(), 1u);
}

TEST_F(ThinkControlTest, InfiniteAndPonderAnswerOnlyAfterStop) {
  OV::AI_Param p;
  p.maxSimulations = 10;  // reached at the first count
  MakeAI({OV::SearchParamV2(1), OV::SearchParamV2(0), OV::SearchParamV2(1), OV::SearchParamV2(0)}, p);
  for (int ponder = 0; ponder < 2; ++ponder) {
    SetPosition(kMateInOne, 10);
    lines_.clear();
    if (ponder)
      think_.GoPonder(*ai_);
    else
      think_.Go(*ai_, -1, -1, -1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
    while (std::chrono::steady_clock::now() < end) {
      think_.Tick(ai_.get());
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(CountAnswers(), 0);
    EXPECT_GT(ai_->NodeTotal(), 10);
    bool info = false, nps = false;
    for (const auto& l : lines_) {
      info = info || StartsWith(l, "info time ");
      nps = nps || StartsWith(l, "info nps ");
    }
    EXPECT_TRUE(info);
    EXPECT_TRUE(nps);
    think_.Stop(*ai_);
    ASSERT_EQ(CountAnswers(), 1);
    // Every candidate is a forced win; the quickest one is listed.
    const std::string& cands = lines_[lines_.size() - 2];
    EXPECT_NE(cands.find("/G*1b(14500)"), std::string::npos) << cands;
    EXPECT_NE(cands.find(lines_.back().substr(9) + "(14500)"), std::string::npos) << cands;
    // A second "stop" has no search to answer.
    think_.Stop(*ai_);
    think_.Tick(ai_.get());
    EXPECT_EQ(CountAnswers(), 1);
    EXPECT_EQ(TypePool::Instance().InUse(), 0);
  }
}

TEST_F(ThinkControlTest, StopDuringASearchAnswersAtOnceAndTheTreeIsFreed) {
  MakeAI({OV::SearchParamV2(0), OV::SearchParamV2(0), OV::SearchParamV2(1), OV::SearchParamV2(1)});
  SetPosition(kStart);
  think_.Go(*ai_, 600000, 600000, 10000);
  while (TypePool::Instance().InUse() < 5000) think_.Tick(ai_.get());
  think_.Stop(*ai_);
  ASSERT_EQ(CountAnswers(), 1);
  EXPECT_TRUE(IsLegalAnswer(lines_.back())) << lines_.back();
  EXPECT_EQ(TypePool::Instance().InUse(), 0);
  for (auto& t : ai_->Threads()) EXPECT_EQ(t->busy.load(), 0);
  // "go" without a new position searches nothing and answers resign.
  lines_.clear();
  think_.Go(*ai_, 0, 0, 0);
  EXPECT_EQ(TickUntilAnswer(), "bestmove resign");
}

TEST_F(ThinkControlTest, NpsIsPerSecondOfElapsedTime) {
  MakeAI({OV::SearchParamV2(1)});
  SetPosition(kStart);
  think_.Go(*ai_, -1, -1, -1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2300);
  while (std::chrono::steady_clock::now() < end) {
    think_.Tick(ai_.get());
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  std::vector<long long> nps;
  for (const auto& l : lines_)
    if (StartsWith(l, "info nps ")) nps.push_back(std::stoll(l.substr(9)));
  ASSERT_GE(nps.size(), 2u);
  for (long long v : nps) EXPECT_GE(v, 0);
  const int64_t total = ai_->NodeTotal();
  think_.Stop(*ai_);
  // Rates, not totals: over two seconds the rate stays below the total.
  EXPECT_LT(nps.back(), total);
}

TEST_F(ThinkControlTest, ReportsCountTheNodesOfTheRunningSearch) {
  MakeAI({OV::SearchParamV2(0)});
  SearchThread& thread = *ai_->Threads()[0];
  auto waitForNodes = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (thread.NodeCount() == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_GT(thread.NodeCount(), 0);
  };
  auto nodesOf = [](const std::string& info) {
    const size_t at = info.find(" nodes ");
    return at == std::string::npos ? -1LL : std::stoll(info.substr(at + 7));
  };

  // An answer well before the half-second gathering still counts them.
  SetPosition(kStart);
  think_.Go(*ai_, -1, -1, -1);
  waitForNodes();
  think_.Stop(*ai_);
  ASSERT_EQ(CountAnswers(), 1);
  ASSERT_GE(lines_.size(), 3u);
  EXPECT_GT(nodesOf(lines_[lines_.size() - 3]), 0) << lines_[lines_.size() - 3];

  // A later search, after a pause longer than the report periods: its
  // lines come on its own schedule and count its own nodes.
  SetPosition(kStart, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  lines_.clear();
  think_.Go(*ai_, -1, -1, -1);
  waitForNodes();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
  while (std::chrono::steady_clock::now() < end) {
    think_.Tick(ai_.get());
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  think_.Stop(*ai_);
  int infos = 0, rates = 0;
  for (const auto& l : lines_) {
    if (StartsWith(l, "info time ")) {
      ++infos;
      EXPECT_GT(nodesOf(l), 0) << l;
    } else if (StartsWith(l, "info nps ")) {
      ++rates;
      EXPECT_GT(std::stoll(l.substr(9)), 0) << l;
    }
  }
  EXPECT_GE(infos, 2);  // the half-second line and the answer's
  EXPECT_GE(rates, 1);
}

// A pool too small for the search fills within a moment; a timed search
// whose deadline and evaluation limit lie far away answers as soon as the
// threads have gone idle on it, while "go infinite" still waits for "stop".
TEST_F(ThinkControlTest, AFullPoolAnswersATimedSearchAtOnce) {
  TypePool::Instance().SetCapacity(int64_t{2} << 20);
  OV::AI_Param p;
  p.maxSimulations = INT_MAX;
  p.maxThinkMs = 600000;
  MakeAI({OV::SearchParamV2(0), OV::SearchParamV2(1), OV::SearchParamV2(1)}, p);
  using Clock = std::chrono::steady_clock;
  for (bool infinite : {false, true}) {
    SetPosition(kStart);
    lines_.clear();
    if (infinite)
      think_.Go(*ai_, -1, -1, -1);
    else
      think_.Go(*ai_, 0, 0, 60000);
    const auto start = Clock::now();
    Clock::time_point full{}, answered{};
    while (Clock::now() - start < std::chrono::seconds(30) && answered == Clock::time_point{}) {
      // Seen before the tick: an answer clears the pool.
      const auto now = Clock::now();
      if (full == Clock::time_point{} && TypePool::Instance().IsFull()) full = now;
      think_.Tick(ai_.get());
      if (CountAnswers() > 0) {
        answered = Clock::now();
        // Nothing else can end it this early: it filled during this tick.
        if (full == Clock::time_point{}) full = now;
      }
      // Once full, the infinite search is watched for a while longer.
      if (infinite && full != Clock::time_point{} && Clock::now() - full > std::chrono::milliseconds(1500)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_NE(full, Clock::time_point{}) << "the pool never filled";
    if (infinite) {
      EXPECT_EQ(CountAnswers(), 0);
      EXPECT_TRUE(ThinkControl::SearchSettled(*ai_));
      think_.Stop(*ai_);
      ASSERT_EQ(CountAnswers(), 1);
    } else {
      ASSERT_NE(answered, Clock::time_point{}) << "no answer within 30 s";
      // The deadline is 58.5 s away, the evaluation limit out of reach.
      EXPECT_LT(answered - start, std::chrono::seconds(10));
      EXPECT_LT(answered - full, std::chrono::seconds(1));
    }
    EXPECT_TRUE(IsLegalAnswer(lines_.back())) << lines_.back();
  }
}

TEST(CentiPawns, ScoresOfAnySizePrintInTheIntRange) {
  struct Case {
    float score;
    int cp;
  } cases[] = {
      {1.5f, 150},
      {-145.0f, -14500},
      {3e7f, INT_MAX},
      {-3e7f, -INT_MAX},
      {std::numeric_limits<float>::infinity(), INT_MAX},
      {-std::numeric_limits<float>::infinity(), -INT_MAX},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e38f, INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(OVE::CentiPawns(c.score), c.cp) << c.score;
}

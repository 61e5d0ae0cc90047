#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/OVE_SearchThread.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OVE;

namespace {

// A first player's mate in one: G*1b (guarded by the pawn on 1c).
constexpr const char* kMateInOne = "8k/9/8P/9/9/9/9/9/4K4 b G 1";

// A root and its evaluated children, with the context the threads take.
class SearchThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypePool::Instance().Clear();
    TypePool::Instance().SetCapacity(INT64_MAX);
    evaluation_ = OV::EvaluationParam3::Create();
  }
  void TearDown() override {
    threads_.clear();
    TypePool::Instance().Clear();
  }

  void SetRoot(const char* sfen, int rootPly = 0) {
    Position pos;
    const int side = enginetest::ParseSfen(sfen, pos);
    SearchNode* root = TypePool::Instance().Allocate();
    root->Init();
    root->move.flags = static_cast<uint8_t>(side ^ 1);
    root->ply.store(static_cast<int16_t>(rootPly));
    root->SetEvaluation(0.0f);
    SearchNode::Expand(root, pos);
    const EvalTables tables = EvalTables::FromRecord(evaluation_.get());
    auto set = std::make_shared<SimulationSet>();
    for (SearchNode* c = root->FirstChild(); c; c = c->Next()) {
      Position q = pos;
      ApplyMove(q, c->move);
      uint8_t counts[kAttackMapBytes];
      ComputeAttackMaps(q, counts);
      c->SetEvaluation(Evaluate(tables, q, side, counts));
      set->infos.push_back(NodeSimInfo{c, 0, 1.0});
      set->weights.push_back(1.0);
    }
    context_ = SearchContext{evaluation_, set, root, pos, rootPly};
  }

  // The first root move, expanded, and the position after it; null when it
  // has fewer than two children.
  SearchNode* ExpandFirstRootMove(Position& after) {
    SearchNode* n = context_.root->FirstChild();
    after = context_.rootPosition;
    ApplyMove(after, n->move);
    return SearchNode::Expand(n, after) > 1 ? n : nullptr;
  }

  SearchThread& AddThread(const OV::SearchParamV2& p) {
    threads_.push_back(std::make_unique<SearchThread>(p));
    threads_.back()->SetContext(context_);
    return *threads_.back();
  }

  void Release() {
    for (auto& t : threads_) {
      t->SetHold(false);
      t->RequestRun();
    }
  }

  // Clears the run requests and waits until no thread is inside a pass.
  void WaitIdle() {
    for (auto& t : threads_) t->runRequest.store(0);
    for (auto& t : threads_)
      while (t->busy.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  // The root child after which the side to move has no legal move.
  SearchNode* MatingRootChild() const {
    for (SearchNode* c = context_.root->FirstChild(); c; c = c->Next()) {
      Position q = context_.rootPosition;
      ApplyMove(q, c->move);
      if (!HasLegalMove(q, c->move.Side() ^ 1)) return c;
    }
    return nullptr;
  }

  // Leaves the root that one child, in the tree and in the simulation set
  // (before the threads take the context).
  void KeepOnlyRootChild(SearchNode* keep) {
    std::vector<SearchNode*> others;
    for (SearchNode* c = context_.root->FirstChild(); c; c = c->Next())
      if (c != keep) others.push_back(c);
    for (SearchNode* c : others) TypePool::Instance().Release(c);
    SimulationSet& set = *context_.simulation;
    std::erase_if(set.infos, [keep](const NodeSimInfo& info) { return info.node != keep; });
    set.weights.assign(set.infos.size(), 1.0);
  }

  SearchNode* BestRootChild() const {
    SearchNode* best = context_.root->FirstChild();
    for (SearchNode* c = best; c; c = c->Next())
      if (c->Score() > best->Score()) best = c;
    return best;
  }

  bool WaitFor(bool (*done)(const SearchThreadTest&), int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done(*this)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::shared_ptr<const OV::EvaluationParam3> evaluation_;
  SearchContext context_;
  std::vector<std::unique_ptr<SearchThread>> threads_;
};

}  // namespace

namespace {
class MateSearch : public SearchThreadTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
 public:
  SearchNode* Best() const { return BestRootChild(); }
};
bool MateFound(const SearchThreadTest& t) {
  return static_cast<const MateSearch&>(t).Best()->Score() == SearchNode::kNoLegalMove;
}
}  // namespace

TEST_P(MateSearch, FindsTheMateInOne) {
  const auto [threads, mode] = GetParam();
  SetRoot(kMateInOne, 10);
  OV::SearchParamV2 p(mode);
  for (int i = 0; i < threads; ++i) AddThread(p);
  Release();
  ASSERT_TRUE(WaitFor(MateFound));
  WaitIdle();
  SearchNode* best = BestRootChild();
  EXPECT_LT(best->Ply(), 0);
  Position q = context_.rootPosition;
  ASSERT_EQ(ApplyMove(q, best->move), 1);
  EXPECT_FALSE(HasLegalMove(q, 1)) << int(best->move.to);
  int64_t nodes = 0;
  for (auto& t : threads_) nodes += t->TakeNodeCount();
  EXPECT_GT(nodes, 0);
  for (auto& t : threads_) EXPECT_EQ(t->NodeCount(), 0);
}

// What a busy machine does: the thread that runs first finds the mate while
// the others have not run, and the search stops before anything else is
// evaluated. With the mating move the root's only one, a pass evaluates
// nothing else, and the other threads stay held until the mate is found:
// the mated position is the one position visited, and it counts.
TEST_P(MateSearch, AMateFoundBeforeTheOtherThreadsRunIsCounted) {
  const auto [threads, mode] = GetParam();
  SetRoot(kMateInOne, 10);
  SearchNode* mate = MatingRootChild();
  ASSERT_NE(mate, nullptr);
  KeepOnlyRootChild(mate);
  OV::SearchParamV2 p(mode);
  for (int i = 0; i < threads; ++i) AddThread(p);
  SearchThread& first = *threads_[0];
  first.SetHold(false);
  first.RequestRun();
  ASSERT_TRUE(WaitFor(MateFound));
  WaitIdle();
  EXPECT_LT(mate->Ply(), 0);
  EXPECT_EQ(mate->FirstChild(), nullptr);
  EXPECT_GT(first.TakeNodeCount(), 0);
  for (auto& t : threads_) EXPECT_EQ(t->NodeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndModes, MateSearch,
                         ::testing::Combine(::testing::Values(1, 4), ::testing::Values(0, 1)));

TEST_F(SearchThreadTest, FullPassesDeepenByTheirStep) {
  SetRoot("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 6);
  OV::SearchParamV2 p(0, 2.0f, 0.75f, 1, 2, 1);  // shallow so that passes are quick
  SearchThread& t = AddThread(p);
  EXPECT_EQ(t.DepthLimit(), 7);
  // Held with a run request: the thread itself starts no pass, ours runs.
  t.RequestRun();
  EXPECT_EQ(t.FullPass(), 0);
  EXPECT_EQ(t.DepthLimit(), 8);
  EXPECT_GT(t.NodeCount(), 0);
  EXPECT_EQ(t.FullPass(), 0);
  EXPECT_EQ(t.DepthLimit(), 9);
  // Every root child has a searched score now.
  for (SearchNode* c = context_.root->FirstChild(); c; c = c->Next()) EXPECT_NE(c->Score(), SearchNode::kUnevaluated);
  // A cleared run request abandons the pass and keeps the depth.
  t.runRequest.store(0);
  EXPECT_EQ(t.FullPass(), -1);
  EXPECT_EQ(t.DepthLimit(), 9);
  t.SetContext(context_);
  EXPECT_EQ(t.DepthLimit(), 7);
}

TEST_F(SearchThreadTest, SimulationsDecayTheWeightOfTheMovesTheyVisit) {
  SetRoot("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  OV::SearchParamV2 p(1);
  SearchThread& t = AddThread(p);
  t.RequestRun();
  for (int i = 0; i < 200; ++i) ASSERT_GE(t.Simulate(), 0);
  const WeightTable table(150.0f, 2.0);
  int total = 0;
  for (size_t i = 0; i < context_.simulation->infos.size(); ++i) {
    const NodeSimInfo& info = context_.simulation->infos[i];
    total += info.count;
    EXPECT_DOUBLE_EQ(info.weight, std::pow(0.75, info.count));
    if (info.count > 0) {
      EXPECT_DOUBLE_EQ(context_.simulation->weights[i], info.weight * table.Weight(info.node->Score()));
    }
  }
  EXPECT_EQ(total, 200);
}

TEST_F(SearchThreadTest, ARootWithoutChildrenEndsPassesAtOnce) {
  SetRoot("8k/8G/8P/9/9/9/9/9/4K4 w - 1");
  ASSERT_EQ(context_.root->FirstChild(), nullptr);
  SearchThread& full = AddThread(OV::SearchParamV2(0));
  SearchThread& sim = AddThread(OV::SearchParamV2(1));
  full.RequestRun();
  sim.RequestRun();
  EXPECT_EQ(sim.Simulate(), 0);
  EXPECT_EQ(full.FullPass(), 0);
  EXPECT_EQ(full.DepthLimit(), 4);
}

TEST_F(SearchThreadTest, ClearingTheRunRequestEndsAPassPromptlyAndFreesTheTree) {
  SetRoot("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  OV::SearchParamV2 p(0, 2.0f, 0.75f, 9, 5, 1);  // far deeper than the test lets it go
  for (int i = 0; i < 4; ++i) AddThread(p);
  Release();
  while (TypePool::Instance().InUse() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  WaitIdle();
  // No thread touches the tree any more: it can go.
  const int64_t before = TypePool::Instance().InUse();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TypePool::Instance().InUse(), before);
  TypePool::Instance().Clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TypePool::Instance().InUse(), 0);
}

TEST_F(SearchThreadTest, AFullPoolHoldsTheThreadsBack) {
  // The capacity comes first, as "isready" sets it before any position.
  const int64_t cap = 5000;
  TypePool::Instance().SetCapacity(cap * TypePool::kSlotBytes);
  SetRoot("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  for (int i = 0; i < 2; ++i) AddThread(OV::SearchParamV2(i));
  Release();
  // Slots taken from the store: in the tree or in a thread's batch.
  TypePool& pool = TypePool::Instance();
  auto taken = [&pool] { return pool.InUse() + pool.InThreadBatches(); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Near the capacity the threads' next requests are refused and the pool
  // reports full; a slow machine may take a while to get there.
  while ((taken() + 600 < cap || !pool.IsFull()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  WaitIdle();
  EXPECT_LE(taken(), cap);
  EXPECT_LE(pool.StoreSize(), cap);
  EXPECT_GT(taken(), cap - 600);
  EXPECT_TRUE(pool.IsFull());
}

// A thread idling on a full pool sleeps without polling, and goes on as soon
// as the pool has room again (here: a larger capacity, nothing else).
TEST_F(SearchThreadTest, ThreadsIdlingOnAFullPoolGoOnWhenItHasRoom) {
  TypePool& pool = TypePool::Instance();
  const int64_t cap = 5000;
  pool.SetCapacity(cap * TypePool::kSlotBytes);
  SetRoot("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  for (int i = 0; i < 2; ++i) AddThread(OV::SearchParamV2(i));
  Release();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pool.IsFull() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(pool.IsFull());
  for (auto& t : threads_)
    while (t->busy.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t idle = pool.InUse();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(pool.InUse(), idle);  // asleep: nothing more is searched
  pool.SetCapacity(INT64_MAX);
  while (pool.InUse() <= cap && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(pool.InUse(), cap);
  WaitIdle();
}

TEST(SearchThreadFile, AnUnreadableParameterFileEndsTheThread) {
  SearchThread t(L"/nonexistent/", "none");
  EXPECT_FALSE(t.ParamsLoaded());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (t.IsRunning() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.busy.load(), 0);
}

namespace {

// Every node's score, static evaluation, ply and move below n, in tree order.
uint64_t TreeDigest(const SearchNode* n, uint64_t h = 1469598103934665603ull) {
  for (const SearchNode* c = n->FirstChild(); c; c = c->Next()) {
    const uint32_t words[] = {std::bit_cast<uint32_t>(c->Score()), std::bit_cast<uint32_t>(c->StaticEval()),
                              static_cast<uint32_t>(c->Ply()),
                              static_cast<uint32_t>(c->move.from | c->move.to << 8 | c->move.flags << 16)};
    for (uint32_t w : words) h = (h ^ w) * 1099511628211ull;
    h = TreeDigest(c, h);
  }
  return h;
}

constexpr const char* kOpening = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Runs t's negamax of n on a thread of its own (the search thread itself
// stays held), so that the test can play the other thread meanwhile.
class NegamaxOnTheSide {
 public:
  NegamaxOnTheSide(SearchThread& t, SearchNode* n, const Position& pos, int ply, int limit)
      : worker_([&t, n, pos, ply, limit, this] {
          result_.store(t.Negamax(n, pos, ply, limit, limit, SearchNode::kWidest, -1));
          done_.store(true);
        }) {}
  ~NegamaxOnTheSide() { worker_.join(); }
  bool Done() const { return done_.load(); }
  int Result() const { return result_.load(); }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> result_{-9};
  std::thread worker_;
};

bool Until(const std::function<bool()>& done, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Evaluated(const SearchNode* n) { return !n->IsUnevaluated() && !n->IsBeingEvaluated(); }

}  // namespace

// A thread alone meets nobody else's work: its passes are the same every
// time (the order of the children decides the cut-offs).
TEST_F(SearchThreadTest, FullPassesOfAThreadAloneAreRepeatable) {
  uint64_t digests[2];
  int64_t nodes[2];
  for (int run = 0; run < 2; ++run) {
    threads_.clear();
    TypePool::Instance().Clear();
    SetRoot(kOpening);
    SearchThread& t = AddThread(OV::SearchParamV2(0, 2.0f, 0.75f, 2, 3, 1));
    t.RequestRun();
    ASSERT_EQ(t.FullPass(), 0);
    ASSERT_EQ(t.FullPass(), 0);
    digests[run] = TreeDigest(context_.root);
    nodes[run] = t.NodeCount();
  }
  EXPECT_EQ(digests[0], digests[1]);
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_GT(nodes[0], 1000);
}

// A child whose evaluation another thread has claimed is not waited for
// while its siblings still need evaluating.
TEST_F(SearchThreadTest, AChildAnotherThreadEvaluatesIsLeftForLast) {
  SetRoot(kOpening);
  SearchThread& t = AddThread(OV::SearchParamV2(0));
  t.RequestRun();
  Position q;
  SearchNode* n = ExpandFirstRootMove(q);
  ASSERT_NE(n, nullptr);
  SearchNode* taken = n->FirstChild();
  ASSERT_TRUE(taken->ClaimEvaluation());  // "another thread" evaluates it
  {
    NegamaxOnTheSide side(t, n, q, 2, 2);  // evaluates the children, no deeper
    auto othersDone = [n, taken] {
      for (SearchNode* c = n->FirstChild(); c; c = c->Next())
        if (c != taken && !Evaluated(c)) return false;
      return true;
    };
    EXPECT_TRUE(Until(othersDone));
    EXPECT_TRUE(taken->IsBeingEvaluated());
    EXPECT_FALSE(side.Done());  // it waits for the last one
    taken->FinishEvaluation(5.0f);
    ASSERT_TRUE(Until([&side] { return side.Done(); }));
    EXPECT_EQ(side.Result(), 1);
  }
  EXPECT_EQ(n->Score(), -5.0f);  // the taken child is the best one
  EXPECT_EQ(n->bestChild.load(), taken);
}

// A child another thread searches below is left until the siblings after it
// have been searched: here that thread holds the evaluations of all its
// children, and a search that went into it first would wait there.
TEST_F(SearchThreadTest, AChildAnotherThreadSearchesBelowIsLeftForLast) {
  SetRoot(kOpening);
  SearchThread& t = AddThread(OV::SearchParamV2(0));
  t.RequestRun();
  Position q;
  SearchNode* n = ExpandFirstRootMove(q);
  ASSERT_NE(n, nullptr);
  SearchNode* busy = n->FirstChild();
  ASSERT_TRUE(busy->ClaimEvaluation());
  busy->FinishEvaluation(0.0f);
  Position q2 = q;
  ApplyMove(q2, busy->move);
  ASSERT_GT(SearchNode::Expand(busy, q2), 0);
  for (SearchNode* g = busy->FirstChild(); g; g = g->Next()) ASSERT_TRUE(g->ClaimEvaluation());
  busy->searchers.store(1);
  {
    NegamaxOnTheSide side(t, n, q, 2, 3);  // the children and theirs
    auto othersSearched = [n, busy] {
      for (SearchNode* c = n->FirstChild(); c; c = c->Next())
        if (c != busy && (!Evaluated(c) || !c->FirstChild() || !Evaluated(c->FirstChild()))) return false;
      return true;
    };
    EXPECT_TRUE(Until(othersSearched));
    EXPECT_FALSE(side.Done());
    for (SearchNode* g = busy->FirstChild(); g; g = g->Next()) g->FinishEvaluation(0.0f);
    busy->searchers.fetch_sub(1);
    ASSERT_TRUE(Until([&side] { return side.Done(); }));
    EXPECT_EQ(side.Result(), 1);
  }
  for (SearchNode* c = n->FirstChild(); c; c = c->Next()) EXPECT_EQ(c->searchers.load(), 0);
}

// Simulations under way count as made when another thread draws: a move
// that many threads are simulating right now is hardly drawn again.
TEST_F(SearchThreadTest, SimulationsUnderWayMakeTheirMoveUnlikely) {
  SetRoot(kOpening);
  SearchThread& t = AddThread(OV::SearchParamV2(1));
  t.RequestRun();
  std::vector<NodeSimInfo>& infos = context_.simulation->infos;
  infos[0].running = 60;  // 0.75^60: about 3e-8 of its weight
  for (int i = 0; i < 20; ++i) ASSERT_GE(t.Simulate(), 0);
  EXPECT_EQ(infos[0].count, 0);
  EXPECT_EQ(infos[0].running, 60);
  int total = 0;
  for (size_t i = 1; i < infos.size(); ++i) {
    EXPECT_EQ(infos[i].running, 0);
    total += infos[i].count;
  }
  EXPECT_EQ(total, 20);
  infos[0].running = 0;
}

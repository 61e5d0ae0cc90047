#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "engine/OVE_NodePool.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OVE;

namespace {

// Every test starts from an empty pool without a capacity limit.
class NodePool : public ::testing::Test {
 protected:
  void SetUp() override {
    pool().Clear();
    pool().SetCapacity(INT64_MAX);
  }
  void TearDown() override {
    pool().Clear();
    pool().SetCapacity(INT64_MAX);
  }
  static TypePool& pool() { return TypePool::Instance(); }

  static SearchNode* NewNode() {
    SearchNode* n = pool().Allocate();
    n->Init();
    return n;
  }

  // A root with `fanout` children per node, `levels` deep.
  static SearchNode* Tree(int fanout, int levels, int& count) {
    SearchNode* n = NewNode();
    ++count;
    if (levels > 0)
      for (int i = 0; i < fanout; ++i) SearchNode::AttachChild(n, Tree(fanout, levels - 1, count));
    return n;
  }

  static std::vector<SearchNode*> Children(const SearchNode* n) {
    std::vector<SearchNode*> v;
    for (SearchNode* c = n->FirstChild(); c; c = c->Next()) v.push_back(c);
    return v;
  }
};

}  // namespace

TEST_F(NodePool, CapacityArithmetic) {
  // 256 MiB: 3,728,270 slots of 72 bytes fit (268,435,440 bytes); one
  // more would take 268,435,512 bytes, past the capacity.
  EXPECT_EQ(TypePool::NodesFor(int64_t{256} << 20), 3728270);
  EXPECT_EQ(TypePool::NodesFor(719), 9);
  EXPECT_EQ(TypePool::NodesFor(720), 10);
  EXPECT_EQ(TypePool::NodesFor(-5), 0);
  EXPECT_EQ(pool().Capacity(), INT64_MAX);
  EXPECT_FALSE(pool().IsFull());
}

TEST_F(NodePool, NeverGrowsPastItsCapacity) {
  pool().SetCapacity(720);  // ten slots
  std::vector<SearchNode*> got;
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(pool().IsFull());
    got.push_back(pool().Allocate());
    ASSERT_NE(got.back(), nullptr);
  }
  EXPECT_TRUE(pool().IsFull());
  EXPECT_EQ(pool().Allocate(), nullptr);
  EXPECT_EQ(pool().InUse(), 10);
  SearchNode* many[4];
  pool().Free(got[0]);
  pool().Free(got[1]);
  EXPECT_FALSE(pool().AllocateMany(many, 3));  // all or none
  EXPECT_EQ(pool().InUse(), 8);
  EXPECT_TRUE(pool().AllocateMany(many, 2));
  EXPECT_EQ(pool().InUse(), 10);
  EXPECT_EQ(pool().StoreSize(), 10);
}

TEST_F(NodePool, ReleaseReturnsTheSubtreeAndReuseIsLastFreedFirst) {
  int count = 0;
  SearchNode* root = Tree(9, 3, count);  // 1 + 9 + 81 + 729 = 820
  std::vector<SearchNode*> extra;
  while (count < 1000) {
    SearchNode::AttachChild(root->FirstChild(), NewNode());
    ++count;
  }
  ASSERT_EQ(pool().InUse(), 1000);
  pool().Release(root);
  EXPECT_EQ(pool().InUse(), 0);
  EXPECT_EQ(pool().FreeCount(), 1000);
  EXPECT_EQ(pool().StoreSize(), 1000);
  // The last slot freed is the root's own; it comes back first.
  SearchNode* again = pool().Allocate();
  EXPECT_EQ(again, root);
  for (int i = 1; i < 1000; ++i) ASSERT_NE(pool().Allocate(), nullptr);
  EXPECT_EQ(pool().StoreSize(), 1000);  // no new slot while freed ones remain
  EXPECT_EQ(pool().FreeCount(), 0);
}

TEST_F(NodePool, FreeingTwiceChangesNothing) {
  SearchNode* a = NewNode();
  pool().Free(a);
  pool().Free(a);
  EXPECT_EQ(pool().InUse(), 0);
  EXPECT_EQ(pool().FreeCount(), 1);
}

TEST_F(NodePool, AttachPutsChildrenInFrontAndUnlinkMends) {
  SearchNode* p = NewNode();
  SearchNode* c[3] = {NewNode(), NewNode(), NewNode()};
  for (SearchNode* x : c) SearchNode::AttachChild(p, x);
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[2], c[1], c[0]}));
  SearchNode::AttachChild(p, c[2]);  // already first: unchanged
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[2], c[1], c[0]}));
  SearchNode::AttachChild(p, c[0]);  // moves to the front
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[0], c[2], c[1]}));
  SearchNode::Unlink(c[2]);  // middle
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[0], c[1]}));
  EXPECT_EQ(c[1]->prevSibling.load(), c[0]);
  SearchNode::Unlink(c[0]);  // first
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[1]}));
  EXPECT_EQ(c[1]->prevSibling.load(), nullptr);
  EXPECT_EQ(c[0]->Parent(), nullptr);
  SearchNode::AttachChild(p, p);  // a node is never its own child
  EXPECT_EQ(Children(p), (std::vector<SearchNode*>{c[1]}));
}

TEST_F(NodePool, ExpandMakesOneChildPerLegalMove) {
  Position pos;
  enginetest::ParseSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", pos);
  SearchNode* root = NewNode();
  root->move.flags = 1;  // the first player is to move
  root->ply.store(4);
  EXPECT_EQ(SearchNode::Expand(root, pos), 30);
  EXPECT_EQ(SearchNode::Expand(root, pos), -1);
  const auto kids = Children(root);
  ASSERT_EQ(kids.size(), 30u);
  MoveList list;
  GenerateLegalMoves(list, pos, 0, true);
  for (int i = 0; i < 30; ++i) {
    SearchNode* c = kids[29 - i];  // reverse of generation order
    EXPECT_EQ(c->move, list[i]);
    EXPECT_EQ(c->Ply(), 5);
    EXPECT_TRUE(c->IsUnevaluated());
    EXPECT_EQ(c->Parent(), root);
    EXPECT_EQ(c->piece, pos.board[SquareY(list[i].from) * 9 + SquareX(list[i].from)]);
  }
  EXPECT_EQ(pool().InUse(), 31);
}

TEST_F(NodePool, ExpandMarksAPositionWithoutLegalMoves) {
  // The second player's king on 1a is mated by a gold on 1b guarded by a pawn.
  Position pos;
  enginetest::ParseSfen("8k/8G/8P/9/9/9/9/9/4K4 w - 1", pos);
  for (int ply : {7, -7}) {
    SearchNode* n = NewNode();
    n->move.flags = 0;  // the second player is to move
    n->ply.store(static_cast<int16_t>(ply));
    EXPECT_EQ(SearchNode::Expand(n, pos), 0);
    EXPECT_EQ(n->Score(), 145.0f);
    EXPECT_EQ(n->StaticEval(), 145.0f);
    EXPECT_EQ(n->Ply(), -7);
    EXPECT_EQ(n->FirstChild(), nullptr);
  }
}

// A descent can reach a leaf whose evaluation another thread has claimed
// and find it has no legal move: whichever ends first, the mark stands, and
// those waiting for the evaluation have it at once.
TEST_F(NodePool, AMarkWithoutLegalMovesOutlastsAClaimOnTheEvaluation) {
  Position pos;
  enginetest::ParseSfen("8k/8G/8P/9/9/9/9/9/4K4 w - 1", pos);
  for (bool answeredFirst : {false, true}) {
    SearchNode* n = NewNode();
    n->move.flags = 0;  // the second player is to move
    n->ply.store(7);
    ASSERT_TRUE(n->ClaimEvaluation());
    if (answeredFirst) n->FinishEvaluation(0.5f);
    EXPECT_EQ(SearchNode::Expand(n, pos), 0);
    EXPECT_EQ(n->WaitEvaluated(), 145.0f);
    if (!answeredFirst) n->FinishEvaluation(0.5f);
    EXPECT_EQ(n->Score(), 145.0f) << answeredFirst;
    EXPECT_EQ(n->StaticEval(), 145.0f) << answeredFirst;
    EXPECT_EQ(n->Ply(), -7);
    EXPECT_FALSE(n->ClaimEvaluation());
  }
}

TEST_F(NodePool, ExpandRefusesWhenTheChildrenDoNotFit) {
  Position pos;
  enginetest::ParseSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", pos);
  pool().SetCapacity(72 * 30);  // the root and 29 more
  SearchNode* root = NewNode();
  root->move.flags = 1;
  EXPECT_EQ(SearchNode::Expand(root, pos), -2);
  EXPECT_EQ(root->FirstChild(), nullptr);
  EXPECT_EQ(pool().InUse(), 1);
}

TEST_F(NodePool, OneOfManyThreadsExpandsALeaf) {
  Position pos;
  enginetest::ParseSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", pos);
  for (int round = 0; round < 20; ++round) {
    SearchNode* n = NewNode();
    n->move.flags = 1;
    std::atomic<int> made{0}, already{0}, seen{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
      ts.emplace_back([&] {
        const int r = SearchNode::Expand(n, pos);
        (r == 30 ? made : already) += 1;
        int k = 0;
        for (SearchNode* c = n->FirstChild(); c; c = c->Next()) ++k;
        seen += k;  // a list is only ever seen whole
      });
    for (auto& t : ts) t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(already.load(), 3);
    EXPECT_EQ(seen.load(), 120);
    pool().Release(n);
    EXPECT_EQ(pool().InUse(), 0);
  }
}

TEST_F(NodePool, EvaluationClaimIsTakenOnce) {
  SearchNode* n = NewNode();
  EXPECT_TRUE(n->IsUnevaluated());
  EXPECT_TRUE(n->ClaimEvaluation());
  EXPECT_FALSE(n->ClaimEvaluation());
  EXPECT_FALSE(n->IsUnevaluated());  // being evaluated, not finished
  std::thread owner([n] { n->FinishEvaluation(2.5f); });
  EXPECT_EQ(n->WaitEvaluated(), 2.5f);  // never the claim mark
  owner.join();
  EXPECT_EQ(n->Score(), 2.5f);
}

TEST_F(NodePool, ThreadBatchesKeepTheCapacityExactAndReuseFreedSlots) {
  constexpr int64_t kSlots = 2000;
  pool().SetCapacity(kSlots * TypePool::kSlotBytes);
  std::atomic<int64_t> handed{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      SearchNode* got[30];
      while (pool().AllocateFromThreadBatch(got, 30)) {
        for (SearchNode* n : got) n->Init();
        handed += 30;
        EXPECT_LE(pool().InUse() + pool().InThreadBatches(), kSlots);
      }
    });
  for (auto& t : ts) t.join();
  // Every slot handed out is in use; the store never passed the capacity;
  // what the ended threads still held went back to the free list.
  EXPECT_EQ(pool().InUse(), handed.load());
  EXPECT_GT(handed.load(), kSlots - 4 * 30);
  EXPECT_LE(pool().StoreSize(), kSlots);
  EXPECT_EQ(pool().InThreadBatches(), 0);
  EXPECT_EQ(pool().FreeCount(), pool().StoreSize() - pool().InUse());
  EXPECT_FALSE(pool().IsFull());  // the slots given back make room again

  // Slots given back are taken again before the store grows.
  pool().Clear();
  pool().SetCapacity(INT64_MAX);
  SearchNode* first[10];
  ASSERT_TRUE(pool().AllocateFromThreadBatch(first, 10));
  const int64_t store = pool().StoreSize();
  for (SearchNode* n : first) {
    n->Init();
    pool().Free(n);
  }
  EXPECT_EQ(pool().InUse(), 0);
  std::thread([&] {
    SearchNode* again[10];
    ASSERT_TRUE(pool().AllocateFromThreadBatch(again, 10));
    EXPECT_EQ(pool().StoreSize(), store);  // the freed ten, last freed first
    for (int i = 0; i < 10; ++i) EXPECT_EQ(again[i], first[9 - i]);
    EXPECT_EQ(pool().InUse(), 10);
  }).join();

  // A batch held across a Clear is gone with the store: nothing of it is
  // handed out again, and the counts start from the new store.
  pool().Clear();
  SearchNode* after[5];
  ASSERT_TRUE(pool().AllocateFromThreadBatch(after, 5));
  EXPECT_EQ(pool().InUse(), 5);
  EXPECT_EQ(pool().StoreSize(), 5 + pool().InThreadBatches());
}

// The next search takes the memory the last one left (already resident), and
// the store never keeps more than the capacity across a Clear.
TEST_F(NodePool, ClearKeepsTheStoreWithinTheCapacity) {
  constexpr int64_t kChunk = TypePool::kChunkBytes;
  pool().SetCapacity(3 * kChunk + 1000);  // three whole chunks and a few slots
  const int64_t slots = TypePool::NodesFor(pool().Capacity());
  ASSERT_GT(slots, 3 * TypePool::kChunkSlots);
  SearchNode* first = pool().Allocate();
  for (int64_t i = 1; i < slots; ++i) ASSERT_NE(pool().Allocate(), nullptr);
  EXPECT_EQ(pool().Allocate(), nullptr);
  EXPECT_EQ(pool().StoreBytes(), 4 * kChunk);  // the last chunk only partly within

  pool().Clear();
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);
  EXPECT_EQ(pool().StoreSize(), 0);
  EXPECT_EQ(pool().Allocate(), first);  // the same memory again
  SearchNode* batch[40];
  std::thread([&] { ASSERT_TRUE(pool().AllocateFromThreadBatch(batch, 40)); }).join();
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);  // no new chunk while the kept ones have room

  // A lower capacity gives back what lies past it.
  for (const auto& [capacity, kept] :
       {std::pair{kChunk, kChunk}, {kChunk - 1, int64_t{0}}, {int64_t{720}, int64_t{0}}}) {
    pool().SetCapacity(capacity);
    pool().Clear();
    EXPECT_EQ(pool().StoreBytes(), kept) << capacity;
    EXPECT_LE(pool().StoreBytes(), pool().Capacity());
  }
}

// A capacity lowered and raised again: the store gives back what lies past
// the low one, then grows back over the same addresses.
TEST_F(NodePool, AStoreCutBackGrowsAgainOverTheSameMemory) {
  constexpr int64_t kChunk = TypePool::kChunkBytes;
  pool().Clear();
  pool().SetCapacity(3 * kChunk);
  const int64_t slots = TypePool::NodesFor(3 * kChunk);
  std::vector<SearchNode*> first;
  for (int64_t i = 0; i < slots; ++i) {
    first.push_back(NewNode());
    ASSERT_NE(first.back(), nullptr);
  }
  pool().SetCapacity(kChunk);
  pool().Clear();
  EXPECT_EQ(pool().StoreBytes(), kChunk);
  pool().SetCapacity(3 * kChunk);
  pool().Clear();
  for (int64_t i = 0; i < slots; ++i) {
    SearchNode* n = NewNode();
    ASSERT_EQ(n, first[static_cast<size_t>(i)]) << i;
    n->visits.store(static_cast<int32_t>(i));  // writable
  }
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);
}

// Before a search, the store's memory is made resident in whole chunks, up
// to the bytes asked and the capacity; nodes in use keep their values, and
// the search then takes its nodes from that memory without a new chunk.
TEST_F(NodePool, WarmUpReadiesWholeChunksWithinTheCapacity) {
  constexpr int64_t kChunk = TypePool::kChunkBytes;
  pool().SetCapacity(3 * kChunk + 1000);
  // Enough nodes that some lie across a page boundary, where a page is
  // touched.
  std::vector<SearchNode*> live;
  for (int i = 0; i < 200; ++i) {
    live.push_back(NewNode());
    live.back()->score.store(12.5f);
    live.back()->firstChild.store(live.front());
  }
  struct Case {
    int64_t bytes;
    int threads;
    int64_t warmed;
  };
  const Case cases[] = {
      {10 * kChunk, 4, 3 * kChunk},  // at most the capacity's whole chunks
      {kChunk + 5, 1, kChunk},       // whole chunks of the bytes asked
      {kChunk - 1, 8, 0},
      {-5, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pool().WarmUp(c.bytes, c.threads), c.warmed) << c.bytes;
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);
  for (SearchNode* n : live) {
    EXPECT_EQ(n->Score(), 12.5f);
    EXPECT_EQ(n->FirstChild(), live.front());
  }

  pool().Clear();
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);
  for (int64_t i = 0; i < 3 * TypePool::kChunkSlots; ++i) ASSERT_NE(pool().Allocate(), nullptr);
  EXPECT_EQ(pool().StoreBytes(), 3 * kChunk);
}

// Freeing a slot of a full pool, a Clear and a larger capacity each tell the
// listeners once the pool has room; nothing is told while it stays full.
TEST_F(NodePool, RoomListenersHearWhenAFullPoolHasRoom) {
  int told = 0;
  const int id = pool().AddRoomListener([&told] { ++told; });
  pool().SetCapacity(3 * TypePool::kSlotBytes);
  SearchNode* n[3];
  ASSERT_TRUE(pool().AllocateMany(n, 3));
  EXPECT_EQ(pool().Allocate(), nullptr);
  ASSERT_TRUE(pool().IsFull());
  EXPECT_EQ(told, 0);
  pool().Free(n[0]);
  EXPECT_EQ(told, 1);
  pool().Free(n[1]);  // it had room already
  EXPECT_EQ(told, 1);
  ASSERT_NE(pool().Allocate(), nullptr);
  ASSERT_NE(pool().Allocate(), nullptr);
  ASSERT_TRUE(pool().IsFull());
  pool().SetCapacity(4 * TypePool::kSlotBytes);
  EXPECT_EQ(told, 2);
  ASSERT_NE(pool().Allocate(), nullptr);
  ASSERT_TRUE(pool().IsFull());
  pool().Clear();
  EXPECT_EQ(told, 3);
  pool().RemoveRoomListener(id);
  SearchNode* m[4];
  ASSERT_TRUE(pool().AllocateMany(m, 4));
  ASSERT_TRUE(pool().IsFull());
  pool().Clear();
  EXPECT_EQ(told, 3);
}

// No evaluation can leave a node looking "being evaluated": a NaN result
// is stored as 0, and a waiter always gets a value.
TEST_F(NodePool, AnEvaluationNeverLooksPending) {
  const float results[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.25f};
  for (float r : results) {
    SearchNode* n = NewNode();
    ASSERT_TRUE(n->ClaimEvaluation());
    EXPECT_FALSE(n->ClaimEvaluation());
    n->FinishEvaluation(r);
    const float v = n->WaitEvaluated();  // returns at once
    if (std::isnan(r))
      EXPECT_EQ(v, 0.0f);
    else
      EXPECT_EQ(v, r);
    EXPECT_FALSE(std::isnan(n->Score()));
  }
}

// Component ids, the id pool and the component table.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

namespace {

// The lowest ids no live component holds (the table may hold survivors of
// other tests when the whole program runs in one process).
std::vector<std::uint32_t> LowestFreeIds(int n) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 0; static_cast<int>(ids.size()) < n; ++id)
    if (FindComponentById(id) == nullptr) ids.push_back(id);
  return ids;
}

}  // namespace

TEST(ComponentIds, LowestFreeIdFirstAndReusedAfterDestruction) {
  auto root = MakeRoot();
  const std::vector<std::uint32_t> expected = LowestFreeIds(2);
  auto a = Make<Container>(root, PointF(0, 0), PointF(10, 10));
  auto b = Make<Container>(root, PointF(0, 0), PointF(10, 10));
  const std::uint32_t aId = a->GetId();
  const std::uint32_t bId = b->GetId();
  EXPECT_EQ(FindComponentById(aId), a.get());
  EXPECT_EQ(FindComponentById(bId), b.get());
  a->Detach(true);
  a.reset();
  EXPECT_EQ(FindComponentById(aId), nullptr);
  auto c = Make<Container>(root, PointF(0, 0), PointF(10, 10));
  EXPECT_EQ(c->GetId(), aId);
  // In a process of its own the root took 0, so the two components got 1
  // and 2; in any process they got the two lowest free ids after the root.
  EXPECT_EQ(aId, expected[0]);
  EXPECT_EQ(bId, expected[1]);
  EXPECT_EQ(FindComponentById(-1), nullptr);
  EXPECT_EQ(FindComponentById(static_cast<std::int64_t>(GetComponentTable().size())), nullptr);
}

TEST(ComponentIds, TableGrowsToIdTimesOnePointTwoPlusEight) {
  struct Case {
    std::uint32_t id;
    std::size_t size;
  };
  for (const Case& c : {Case{0, 8}, Case{8, 17}, Case{17, 28}, Case{100, 128}}) {
    EXPECT_EQ(GrownTableSize(c.id), c.size) << c.id;
  }
  auto root = MakeRoot();
  EXPECT_GE(GetComponentTable().size(), 8u);
  EXPECT_GT(GetComponentTable().size(), root->GetId());
}

TEST(ComponentIds, PoolCountersRangeAndExhaustion) {
  IdPool pool(0, 1000000, 32768);
  EXPECT_EQ(pool.GetCounterCount(), 0u);
  EXPECT_EQ(pool.Acquire(), 0);
  EXPECT_EQ(pool.GetCounterCount(), 256u);
  EXPECT_FALSE(pool.EnsureCapacity(1000001, true));
  EXPECT_TRUE(pool.EnsureCapacity(1000000, true));
  EXPECT_EQ(pool.GetCounterCount(), 1000001u);
  EXPECT_EQ(pool.Acquire(), 1);
  pool.Release(0);
  EXPECT_EQ(pool.Acquire(), 0);

  IdPool small(0, 3, 16);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(small.Acquire(), i);
  EXPECT_EQ(small.Acquire(), -1);
  small.Release(2);
  EXPECT_EQ(small.Acquire(), 2);
  // Counters grow by 256 past the end, never past the range.
  IdPool wide(10, 5000, 0);
  EXPECT_FALSE(wide.EnsureCapacity(9, true));
  EXPECT_TRUE(wide.Take(10));
  EXPECT_EQ(wide.GetCounterCount(), 256u);
  for (int i = 0; i < 255; ++i) wide.Acquire();
  EXPECT_EQ(wide.Acquire(), 10 + 256);
  EXPECT_EQ(wide.GetCounterCount(), 512u);
}

TEST(ComponentIds, ExhaustedGucPoolRefusesConstructionWithoutGrowingTheTable) {
  auto root = MakeRoot();
  IdPool& pool = GetIdPool();
  std::vector<std::uint32_t> taken;
  ASSERT_TRUE(pool.EnsureCapacity(IdPool::kGucHigh, true));
  for (std::uint32_t id = 0; id <= IdPool::kGucHigh; ++id) {
    if (pool.GetUseCount(id) == 0) {
      ASSERT_TRUE(pool.Take(id));
      taken.push_back(id);
    }
  }
  ASSERT_EQ(pool.Acquire(), -1);
  const std::size_t tableSize = GetComponentTable().size();
  const std::uint64_t children = root->GetChildCount();
  try {
    Make<Container>(root, PointF(0, 0), PointF(5, 5));
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "コンポーネントIDが枯渇しました。");
  }
  EXPECT_EQ(GetComponentTable().size(), tableSize);
  EXPECT_EQ(root->GetChildCount(), children);
  for (std::uint32_t id : taken) pool.Release(id);
  auto c = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  EXPECT_EQ(c->GetId(), taken.front());
}

TEST(ComponentIds, TimerIdsCarryTheComponentAndTheIndex) {
  auto root = MakeRoot();
  auto c = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  const UINT_PTR id = c->MakeTimerId(36884);
  EXPECT_EQ(id, ((static_cast<UINT_PTR>(c->GetId()) + 1) << 16) + 36884);
  EXPECT_EQ(TimerIndexOf(id), 36884);
  EXPECT_EQ(TimerComponentOf(id), c->GetId());
  EXPECT_EQ(TimerComponentOf(36889), -1);
  // Ids beyond 16 bits keep every bit (a 64-bit timer id).
  EXPECT_EQ(TimerComponentOf((static_cast<UINT_PTR>(70000) + 1) << 16), 70000);
  // No frame window: nothing started, nothing to stop.
  EXPECT_EQ(c->StartTimer(36884, 500), 0u);
  EXPECT_FALSE(c->StopTimer(36884));
}

TEST(ComponentIds, StateConstants) {
  EXPECT_EQ(GetUnitHeight(), 20.0f);
  EXPECT_EQ(GetCaptionHeight(), 20.0f);
  EXPECT_EQ(GetPadding(), 2.0f);
  EXPECT_EQ(SelectorListHeightLimit(), 404.0f);
  EXPECT_EQ(*GetDragAlpha(), 1.0f);
  EXPECT_EQ(HoverState::Get().delay.count(), 500);
}

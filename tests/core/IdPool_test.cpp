/*
 * Pins down which ids the pool hands out and which bits the set reports, using public calls alone.
 * The pool tests mix Acquire, Use and Release, then read the cursor and the counters to see how
 * far each has moved. The bit set tests change single bits or fill the set, and finish with a long
 * random run against a plain vector<bool>. Each test builds its own objects, but inside a test the
 * order of calls matters, since every expectation depends on the state left by the calls before
 * it.
 */
#include "core/VTR_Core_BitSet.h"
#include "core/VTR_Core_IdPool.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using VTR::Core::BasicIdPool;
using VTR::Core::BitSet;
using VTR::Core::IdPool;

namespace {

TEST(IdPool, HandsOutTheLowestFreeId) {
  IdPool pool(1, 8, 8);
  EXPECT_EQ(pool.CounterCapacity(), 16u);  // the minimum first block
  EXPECT_EQ(pool.Acquire(), 1u);
  EXPECT_EQ(pool.Acquire(), 2u);
  EXPECT_EQ(pool.Acquire(), 3u);
  pool.Release(2);
  EXPECT_EQ(pool.Acquire(), 2u);
  EXPECT_EQ(pool.Acquire(), 4u);
}

// Both bounds belong to the range, so 1 to 8 yields eight ids. Running out is reported by a value
// with all bits set, and a single release is enough to make the pool usable again.
TEST(IdPool, ExhaustedRangeGivesNone) {
  IdPool pool(1, 8, 8);
  for (std::uint64_t want = 1; want <= 8; ++want) EXPECT_EQ(pool.Acquire(), want);
  EXPECT_EQ(pool.CounterCount(), 8u);  // never past the range
  EXPECT_EQ(pool.Acquire(), IdPool::kNone);
  EXPECT_EQ(pool.Acquire(), ~std::uint64_t{0});
  EXPECT_EQ(pool.Cursor(), 8u);
  pool.Release(5);
  EXPECT_EQ(pool.Acquire(), 5u);
}

// Ids from the first up to the cursor are in use. Use(6) leaves it at 3 because 4 is still free,
// while Release(2) puts it at 1, one below the freed id, so that the next search meets 2 first.
TEST(IdPool, ReleaseMovesTheCursorOnlyDownwards) {
  IdPool pool(1, 8, 8);
  for (int i = 0; i < 3; ++i) pool.Acquire();  // 1, 2, 3
  EXPECT_TRUE(pool.Use(6));
  EXPECT_EQ(pool.Cursor(), 3u);
  pool.Release(6);  // above the cursor
  EXPECT_EQ(pool.Cursor(), 3u);
  pool.Release(2);  // below it
  EXPECT_EQ(pool.Cursor(), 1u);
  pool.Release(2);   // already free: ignored
  pool.Release(99);  // outside the range: ignored
  pool.Release(8);   // free: ignored
  EXPECT_EQ(pool.Cursor(), 1u);
  EXPECT_EQ(pool.Acquire(), 2u);
  EXPECT_EQ(pool.Acquire(), 4u);
}

TEST(IdPool, CountersGrowIn256IdSteps) {
  IdPool pool(0, 1000000, 32768);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> growth;  // (id, counters after it)
  std::uint64_t seen = 0;
  for (std::uint64_t i = 0; i < 600; ++i) {
    ASSERT_EQ(pool.Acquire(), i);
    if (pool.CounterCount() != seen) {
      seen = pool.CounterCount();
      growth.emplace_back(i, seen);
    }
  }
  EXPECT_EQ(growth, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 256}, {256, 512}, {512, 768}}));
  EXPECT_FALSE(pool.Covers(768, false));
  EXPECT_TRUE(pool.Covers(767, false));
  // Passing true lets Covers grow the counters to reach the id; false only asks. Steps of 256
  // would give 1000192 counters here, more than the 1000001 ids from 0 to 1000000.
  EXPECT_TRUE(pool.Covers(999990, true));
  EXPECT_EQ(pool.CounterCount(), 1000001u);  // cut at the end of the range
  EXPECT_FALSE(pool.Covers(1000001, true));
}

// An id is free only when its count is back at zero. One of the two uses of 12 survives the first
// release, so Acquire passes from 11 to 13, and 12 comes back after the second.
TEST(IdPool, UsesAreCounted) {
  IdPool pool(10, 20, 4);
  EXPECT_TRUE(pool.Use(12));
  EXPECT_TRUE(pool.Use(12));
  EXPECT_EQ(pool.UseCount(12), 2u);
  pool.Release(12);
  EXPECT_EQ(pool.UseCount(12), 1u);
  EXPECT_EQ(pool.Acquire(), 10u);
  EXPECT_EQ(pool.Acquire(), 11u);
  EXPECT_EQ(pool.Acquire(), 13u);
  pool.Release(12);
  EXPECT_EQ(pool.Acquire(), 12u);

  EXPECT_FALSE(pool.Use(9));
  EXPECT_FALSE(pool.Use(21));
  // An 8-bit counter holds 255 uses; one more is refused rather than wrapping to free.
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(pool.Use(15));
  EXPECT_EQ(pool.UseCount(15), 255u);
  EXPECT_FALSE(pool.Use(15));
  EXPECT_EQ(pool.UseCount(15), 255u);
}

TEST(IdPool, ThirtyTwoBitIds) {
  BasicIdPool<std::uint32_t> pool(0, 1000000, 32768);
  EXPECT_EQ(pool.Acquire(), 0u);
  EXPECT_EQ(pool.Acquire(), 1u);
  pool.Release(0);
  EXPECT_EQ(pool.Acquire(), 0u);
  // A range whose bounds are equal holds one id, and the value for "none" takes the width of the
  // id type.
  BasicIdPool<std::uint32_t> tiny(7, 7, 0);
  EXPECT_EQ(tiny.Acquire(), 7u);
  EXPECT_EQ(tiny.Acquire(), 0xFFFFFFFFu);
}

TEST(BitSet, TracksLowestClearLowestSetAndCount) {
  BitSet bits(196607);
  EXPECT_EQ(bits.FirstClear(), 0);
  EXPECT_EQ(bits.FirstSet(), -1);
  EXPECT_EQ(bits.CountSet(), 0);
  bits.Set(0, true);
  bits.Set(1, true);
  EXPECT_EQ(bits.FirstClear(), 2);
  EXPECT_EQ(bits.FirstSet(), 0);
  EXPECT_EQ(bits.CountSet(), 2);
  bits.Set(0, false);
  EXPECT_EQ(bits.FirstClear(), 0);
  EXPECT_EQ(bits.FirstSet(), 1);
  bits.Set(1, true);  // already set: nothing changes
  EXPECT_EQ(bits.CountSet(), 1);
  EXPECT_TRUE(bits.Test(1));
  EXPECT_FALSE(bits.Test(196606));
  bits.Set(196606, true);
  EXPECT_EQ(bits.FirstSet(), 1);
  bits.Set(1, false);
  EXPECT_EQ(bits.FirstSet(), 196606);  // found across many empty words
}

TEST(BitSet, FullAndEmpty) {
  BitSet bits(40);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(bits.TakeFirstClear(), i);
  EXPECT_EQ(bits.FirstClear(), -1);
  EXPECT_EQ(bits.TakeFirstClear(), -1);
  EXPECT_EQ(bits.CountSet(), 40);
  bits.Set(33, false);
  EXPECT_EQ(bits.FirstClear(), 33);
  bits.Set(35, false);
  // Clearing 35 must not hide the lower 33; setting 33 again then has to search forward to 35.
  EXPECT_EQ(bits.FirstClear(), 33);
  bits.Set(33, true);
  EXPECT_EQ(bits.FirstClear(), 35);

  bits.Fill(false);
  EXPECT_EQ(bits.FirstClear(), 0);
  EXPECT_EQ(bits.FirstSet(), -1);
  EXPECT_EQ(bits.CountSet(), 0);
  bits.Fill(true);
  EXPECT_EQ(bits.FirstClear(), -1);
  EXPECT_EQ(bits.FirstSet(), 0);
  EXPECT_EQ(bits.CountSet(), 40);
  bits.Set(39, false);
  EXPECT_EQ(bits.FirstClear(), 39);

  // Indices outside the set are neither read nor written.
  bits.Set(40, false);
  bits.Set(-1, false);
  EXPECT_FALSE(bits.Test(40));
  EXPECT_EQ(bits.CountSet(), 39);
}

TEST(BitSet, AgreesWithAPlainModel) {
  const int n = 300;
  BitSet bits(n);
  std::vector<bool> model(n);
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    int i = static_cast<int>(rng() % n);
    bool v = (rng() % 3) != 0;
    bits.Set(i, v);
    model[i] = v;
    std::int64_t clear = -1, set = -1, count = 0;
    // Going downwards, the last assignment wins, so clear and set end on their lowest index, or
    // stay -1 if no bit qualifies.
    for (int k = n - 1; k >= 0; --k) {
      if (model[k])
        set = k, ++count;
      else
        clear = k;
    }
    ASSERT_EQ(bits.FirstClear(), clear) << step;
    ASSERT_EQ(bits.FirstSet(), set) << step;
    ASSERT_EQ(bits.CountSet(), count) << step;
  }
}

}  // namespace

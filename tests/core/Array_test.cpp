/*
 * Checks the growing array, the fixed-capacity array and the stack of the core library with
 * GoogleTest. The cases pin down exact capacities, returned pointers and the order in which
 * elements are destroyed, so a new growth policy fails here even when the contents stay right. One
 * element type logs assignments and destructions and can throw when copied; its switches are
 * static, so a test that sets them must reset them before it ends.
 */
#include "core/VTR_Core_Array.h"

#include "core/VTR_Core_String.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using VTR::Core::KeyPair;
using VTR::Core::Stack;
using VTR::Core::Array::Dynamic;
using VTR::Core::Array::Static;

namespace {

// An element that records what happens to it.
struct Tracked {
  // While this is null nothing is recorded. Constructions are not logged in either case.
  static std::vector<std::string>* log;
  static bool throw_on_copy;
  int v = -1;

  Tracked() = default;
  explicit Tracked(int x) : v(x) {}
  // Declaring this suppresses the implicit move constructor, so moving a Tracked copies it and can
  // throw as well.
  Tracked(const Tracked& o) : v(o.v) {
    if (throw_on_copy) throw std::runtime_error("copy");
  }
  Tracked& operator=(const Tracked& o) {
    if (log) log->push_back("assign " + std::to_string(o.v) + " over " + std::to_string(v));
    v = o.v;
    return *this;
  }
  ~Tracked() {
    if (log) log->push_back("destroy " + std::to_string(v));
  }
};
std::vector<std::string>* Tracked::log = nullptr;
bool Tracked::throw_on_copy = false;

// Use one at a time, since the end of any Recording clears the shared pointer. The destructor body
// runs before events is destroyed, so the log never points at a dead vector.
class Recording {
 public:
  Recording() { Tracked::log = &events; }
  ~Recording() { Tracked::log = nullptr; }
  std::vector<std::string> events;
};

template <class A>
std::string Letters(const A& a) {
  std::string s;
  for (const auto& c : a) s += c;
  return s;
}

Dynamic<char> Chars(const std::string& s) {
  Dynamic<char> a;
  a.Append(s.data(), s.size());
  return a;
}

struct Bytes20 {
  char b[20];
};
struct Bytes16 {
  char b[16];
};

// 17 bytes no longer fit in 16, so the capacity doubles to 32. Going down to 5 keeps that block,
// but going to 0 frees it and leaves First and Last null.
TEST(ArrayGrowth, ByteArrayFigures) {
  Dynamic<unsigned char> a;
  EXPECT_EQ(a.Capacity(), 0u);
  a.Resize(1);
  EXPECT_EQ(a.Capacity(), 16u);
  a.Resize(16);
  EXPECT_EQ(a.Capacity(), 16u);
  a.Resize(17);
  EXPECT_EQ(a.Capacity(), 32u);
  EXPECT_EQ(a.Count(), 17u);
  a.Resize(5);
  EXPECT_EQ(a.Capacity(), 32u);  // shrinking keeps the block
  a.Resize(0);
  EXPECT_EQ(a.Capacity(), 0u);
  EXPECT_EQ(a.First(), nullptr);
  EXPECT_EQ(a.Last(), nullptr);
}

// 16 bytes are 4 ints, 2 pointers of 8 bytes or 1 Bytes16. Three ints need just 12 bytes, so the
// constructor's reservation is raised to 4 too, with no element made.
TEST(ArrayGrowth, FirstBlockHoldsAtLeastSixteenBytes) {
  Dynamic<int> ints;
  ints.Resize(1);
  EXPECT_EQ(ints.Capacity(), 4u);
  Dynamic<void*> ptrs;
  ptrs.Resize(1);
  EXPECT_EQ(ptrs.Capacity(), 2u);
  Dynamic<Bytes16> big;
  big.Resize(1);
  EXPECT_EQ(big.Capacity(), 1u);
  Dynamic<int> reserved(3);
  EXPECT_EQ(reserved.Count(), 0u);
  EXPECT_EQ(reserved.Capacity(), 4u);
}

// A 20-byte element is past the 16-byte minimum, so the first block holds just one. Only changes
// of capacity are noted, and the sixteenth Add fills the block of 16 exactly, so 32 is not
// reached.
TEST(ArrayGrowth, AddDoublesFromOneForLargeElements) {
  Dynamic<Bytes20> a;
  std::vector<std::uint64_t> caps;
  for (int i = 0; i < 16; ++i) {
    a.Add(Bytes20{});
    if (caps.empty() || caps.back() != a.Capacity()) caps.push_back(a.Capacity());
  }
  EXPECT_EQ(caps, (std::vector<std::uint64_t>{1, 2, 4, 8, 16}));
}

// The third argument of Resize is the growth step: 4 elements take the capacity from 0 to 10, and
// 11 take it to 20. With step 0, Reserve goes to exactly 100, where doubling from 20 would end at
// 160, and a smaller request changes nothing.
TEST(ArrayGrowth, StepAddsToTheCapacity) {
  Dynamic<int> a;
  a.Resize(4, 7, 10);
  EXPECT_EQ(a.Capacity(), 10u);
  a.Resize(11, 7, 10);
  EXPECT_EQ(a.Capacity(), 20u);
  a.Reserve(100, 0);
  EXPECT_EQ(a.Capacity(), 100u);
  a.Reserve(50, 0);
  EXPECT_EQ(a.Capacity(), 100u);
  for (const int& x : a) EXPECT_EQ(x, 7);
}

TEST(ArrayResize, ShrinkingDestroysTheTailInOrderAndKeepsTheBlock) {
  Dynamic<Tracked> a;
  for (int i = 0; i < 10; ++i) a.Add(Tracked(i));
  std::uint64_t cap = a.Capacity();
  // Made after the Adds, whose temporaries would log their own destruction.
  Recording rec;
  a.Resize(3);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"destroy 3", "destroy 4", "destroy 5", "destroy 6", "destroy 7",
                                                  "destroy 8", "destroy 9"}));
  EXPECT_EQ(a.Capacity(), cap);
  EXPECT_EQ(a.Count(), 3u);
}

TEST(ArrayResize, FillConstructsNewSlots) {
  Dynamic<std::string> a;
  a.Resize(3, std::string("x"));
  a.Resize(5, *a.At(0));  // the fill is one of our own elements, and the block grows
  ASSERT_EQ(a.Count(), 5u);
  for (const auto& s : a) EXPECT_EQ(s, "x");
  Static<int> s(4);
  s.Resize(2, 9);
  EXPECT_EQ(*s.At(1), 9);
  s.Resize(5, 1);  // above the capacity: refused
  EXPECT_EQ(s.Count(), 2u);
  // Unlike Dynamic, a fixed array keeps its capacity when it is resized to nothing.
  s.Resize(0);
  EXPECT_EQ(s.Count(), 0u);
  EXPECT_EQ(s.Capacity(), 4u);
}

// An index past the end appends, so 9 in "abc" gives "abcx". Inserting nothing still returns a
// pointer that is not null, though there is no inserted element to compare.
TEST(ArrayInsert, InsertsAndAppends) {
  struct Case {
    std::string start;
    std::uint64_t index;
    std::string insert;
    std::string expect;
  } cases[] = {
      {"abc", 1, "x", "axbc"},   {"abc", 9, "x", "abcx"}, {"abc", 0, "xy", "xyabc"},
      {"abc", 3, "xy", "abcxy"}, {"", 5, "x", "x"},       {"abc", 2, "", "abc"},
  };
  for (const auto& c : cases) {
    Dynamic<char> a = Chars(c.start);
    char* p = a.InsertRange(c.index, c.insert.data(), c.insert.size());
    EXPECT_EQ(Letters(a), c.expect);
    ASSERT_NE(p, nullptr);
    if (!c.insert.empty()) {
      EXPECT_EQ(*p, c.insert[0]);
    }
  }
  Dynamic<char> a = Chars("abc");
  EXPECT_EQ(*a.Insert(1, 'x'), 'x');
  EXPECT_EQ(Letters(a), "axbc");
  char* z = a.Add('z');
  EXPECT_EQ(z, a.Last());
}

TEST(ArrayInsert, SourceInsideTheArraySurvivesGrowth) {
  Dynamic<std::string> a;
  a.Add("first");
  a.Add("second");
  // Only a full block makes the next Add reallocate while its argument still refers to the old
  // block.
  ASSERT_EQ(a.Count(), a.Capacity());
  a.Add(*a.At(0));
  EXPECT_EQ(*a.Last(), "first");
  // The source covers all three elements and so spans the insertion point at 1. Shifting the tail
  // without allowing for that would copy the wrong strings.
  a.InsertRange(1, a.At(0), 3);
  std::vector<std::string> got(a.begin(), a.end());
  EXPECT_EQ(got, (std::vector<std::string>{"first", "first", "second", "first", "second", "first"}));
}

TEST(ArrayInsert, FullFixedBlockRefusesWithoutWritingPastIt) {
  Static<int> s(3);
  int v[] = {1, 2, 3};
  EXPECT_NE(s.Append(v, 2), nullptr);
  // A range that does not fit is refused whole: one slot is free, yet not even the first value is
  // taken.
  EXPECT_EQ(s.Append(v, 2), nullptr);  // 4 > 3
  EXPECT_EQ(s.Count(), 2u);
  EXPECT_NE(s.Add(3), nullptr);
  EXPECT_EQ(s.Insert(0, 9), nullptr);
  EXPECT_EQ(s.Add(9), nullptr);
  EXPECT_EQ(s.Count(), 3u);
  EXPECT_EQ(*s.At(0), 1);
  EXPECT_EQ(*s.At(1), 2);
  EXPECT_EQ(*s.At(2), 3);
  // With no capacity given there is no room at all, so the very first Add is refused.
  Static<int> none;
  EXPECT_EQ(none.Add(1), nullptr);
  EXPECT_EQ(none.Count(), 0u);
}

TEST(ArrayInsert, SendBufferPattern) {
  Static<unsigned char> buf(5760);
  EXPECT_EQ(buf.Count(), 0u);
  EXPECT_EQ(buf.Capacity(), 5760u);
  unsigned char two[] = {1, 2};
  buf.Append(two, 2);
  EXPECT_EQ(buf.Count(), 2u);
  buf.RemoveAll();
  EXPECT_EQ(buf.Count(), 0u);
  EXPECT_EQ(buf.Capacity(), 5760u);
  // One element past the capacity is refused and the count stays 0, while exactly 5760 still fit
  // below.
  buf.Resize(5761);
  EXPECT_EQ(buf.Count(), 0u);
  std::vector<unsigned char> full(5760, 7);
  EXPECT_NE(buf.Append(full.data(), full.size()), nullptr);
  EXPECT_EQ(buf.Append(two, 1), nullptr);
}

// Index 9 in "abcd" removes nothing yet returns true; of these cases only the empty array gives
// false. UINT64_MAX as an index acts as position 0, so "abc" becomes "bc". As a count it has to be
// clipped without a plain sum, because 2 + UINT64_MAX wraps to 1.
TEST(ArrayRemove, Ranges) {
  struct Case {
    std::string start;
    std::uint64_t index, n;
    bool result;
    std::string expect;
  } cases[] = {
      {"abcd", 1, 5, true, "a"},    {"abc", UINT64_MAX, 1, true, "bc"},
      {"", 0, 1, false, ""},        {"abcd", 1, 1, true, "acd"},
      {"abcd", 0, 4, true, ""},     {"abcd", 3, 1, true, "abc"},
      {"abcd", 1, 0, true, "abcd"}, {"abcd", 2, UINT64_MAX, true, "ab"},
      {"abcd", 9, 1, true, "abcd"},
  };
  for (const auto& c : cases) {
    Dynamic<char> a = Chars(c.start);
    std::uint64_t cap = a.Capacity();
    EXPECT_EQ(a.RemoveRange(c.index, c.n), c.result) << c.start << " " << c.index;
    EXPECT_EQ(Letters(a), c.expect) << c.start << " " << c.index;
    // Holds even when all four letters go: unlike Resize(0), RemoveRange keeps the block.
    EXPECT_EQ(a.Capacity(), cap);
  }
}

TEST(ArrayRemove, LastElementMovesNothing) {
  Dynamic<Tracked> a;
  for (int i = 0; i < 3; ++i) a.Add(Tracked(i));
  Recording rec;
  EXPECT_TRUE(a.RemoveAt(2));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"destroy 2"}));
  rec.events.clear();
  // Later elements move down by assignment and then the vacated last slot is destroyed, hence
  // "destroy 1" and not "destroy 0".
  EXPECT_TRUE(a.RemoveAt(0));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"assign 1 over 0", "destroy 1"}));
  EXPECT_EQ(a.At(0)->v, 1);
}

TEST(ArrayKeys, SearchAndUniqueAdd) {
  Dynamic<KeyPair<int, std::string>> a;
  EXPECT_EQ(a.IndexOfKey(5), -1);  // never had a block
  EXPECT_EQ(a.Find(5), nullptr);
  a.Add({5, "a"});
  a.Add({7, "b"});
  // Add does not look for duplicates, so key 5 now stands at 0 and 2, and a search by key returns
  // the first.
  a.Add({5, "c"});
  EXPECT_EQ(a.IndexOfKey(5), 0);
  EXPECT_EQ(a.IndexOfKey(7), 1);
  EXPECT_EQ(a.IndexOfKey(9), -1);
  EXPECT_EQ(*a.Find(5), "a");
  // ValueAt takes a position, not a key: there is no key 2 here.
  EXPECT_EQ(*a.ValueAt(2), "c");
  EXPECT_EQ(*a.ValueAt(std::uint64_t{1}), "b");

  EXPECT_EQ(a.AddUnique(7, std::string("z")), nullptr);
  EXPECT_EQ(a.Count(), 3u);
  auto* added = a.AddUnique(8, std::string("d"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added, a.Last());
  EXPECT_EQ(added->key, 8);
  EXPECT_EQ(added->value, "d");

  a.RemoveAll();
  EXPECT_EQ(a.IndexOfKey(5), -1);
  const auto& ca = a;
  EXPECT_EQ(ca.Find(8), nullptr);
}

TEST(ArrayAssign, CopiesReleasesAndIgnoresItself) {
  Dynamic<std::string> a;
  a.Add("x");
  a.Add("y");
  Dynamic<std::string> b(a);
  EXPECT_EQ(b.Count(), 2u);
  EXPECT_EQ(*b.At(1), "y");
  // Source and target are the same array, so releasing the old elements before copying would lose
  // them.
  b.Assign(b);
  EXPECT_EQ(b.Count(), 2u);
  Dynamic<std::string> c;
  c.Add("old");
  c.Add("older");
  c.Add("oldest");
  c = a;
  EXPECT_EQ(c.Count(), 2u);
  EXPECT_EQ(*c.At(0), "x");
  Dynamic<std::string> empty;
  // Assigning an empty array also frees the block, as Resize(0) does.
  c.Assign(empty);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.Capacity(), 0u);
}

TEST(ArrayFailure, FailedGrowthLeavesTheArrayEmpty) {
  Dynamic<Tracked> a;
  while (a.Count() == 0 || a.Count() < a.Capacity()) a.Add(Tracked(1));
  // The block is full here, so the next Add has to grow, and a copy made on the way throws. The
  // old elements are lost with it: the array ends up empty, not as it was.
  Tracked::throw_on_copy = true;
  EXPECT_THROW(a.Add(Tracked(3)), std::runtime_error);
  Tracked::throw_on_copy = false;
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Capacity(), 0u);
  EXPECT_EQ(a.First(), nullptr);
  a.Add(Tracked(4));  // usable again
  EXPECT_EQ(a.At(0)->v, 4);

  struct Huge {
    char b[1 << 20];
  };
  Dynamic<Huge> h;
  // About 1.8e16 elements of 2^20 bytes overflow a 64-bit byte count. The request must fail, as a
  // wrapped product could yield a far smaller block than asked for.
  EXPECT_THROW(h.Reserve(UINT64_MAX / 1000, 0), std::bad_alloc);
  EXPECT_EQ(h.Capacity(), 0u);
}

// Pop on an empty stack returns false and Top returns null, both before the first Push and after
// the last Pop.
TEST(ArrayStack, PushAndPop) {
  Stack<int> s;
  EXPECT_FALSE(s.Pop());
  EXPECT_TRUE(s.Push(1));
  EXPECT_TRUE(s.Push(2));
  EXPECT_EQ(*s.Top(), 2);
  EXPECT_TRUE(s.Pop());
  EXPECT_EQ(*s.Top(), 1);
  EXPECT_TRUE(s.Pop());
  EXPECT_EQ(s.Count(), 0u);
  EXPECT_EQ(s.Top(), nullptr);
  EXPECT_GT(s.Items().Capacity(), 0u);  // the block stays
  EXPECT_FALSE(s.Pop());
}

TEST(ArrayElements, LibraryTypesAsElements) {
  // The dropped-file list: wide strings.
  Dynamic<VTR::Core::String> files;
  files.Add(VTR::Core::String(L"a.ovr"));
  files.Add(VTR::Core::String(L"\x5c06.ki2"));
  files.Insert(0, VTR::Core::String(L"first"));
  EXPECT_EQ(files.At(0)->Str(), L"first");
  EXPECT_EQ(files.At(2)->Str(), L"\x5c06.ki2");
  Dynamic<VTR::Core::String> copy(files);
  // Removing from the original must not reach the copy, which still holds three strings.
  files.RemoveAt(0);
  EXPECT_EQ(copy.Count(), 3u);
  EXPECT_EQ(files.At(0)->Str(), L"a.ovr");

  // Keyed lists of owning pointers release what they hold.
  auto shared = std::make_shared<int>(5);
  {
    Dynamic<KeyPair<int, std::shared_ptr<int>>> byId;
    EXPECT_NE(byId.AddUnique(3, shared), nullptr);
    EXPECT_EQ(byId.AddUnique(3, shared), nullptr);
    EXPECT_EQ(**byId.Find(3), 5);
    // One count is the local pointer and the other the list's; the refused AddUnique keeps none.
    // The list gives its own up at the end of the block.
    EXPECT_EQ(shared.use_count(), 2);
  }
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace

/*
 * Follows the reference count of a small counted object while a smart pointer is assigned, copied,
 * moved, reset, filled through its address and detached. In the first test the counts start at
 * one, held by the test itself, so two means that one smart pointer holds the object.
 */
#include "core/VTR_Core_ComPtr.h"

#include <gtest/gtest.h>

namespace {

// Release counts down but frees nothing, so objects may live on the stack and be inspected at
// zero.
struct Counted {
  int refs = 1;
  int* released;
  explicit Counted(int* r) : released(r) {}
  unsigned long AddRef() { return static_cast<unsigned long>(++refs); }
  unsigned long Release() {
    if (--refs == 0) ++*released;
    return static_cast<unsigned long>(refs);
  }
};

using VTR::Core::ComPtr;

TEST(ComPtrTest, EachHolderOwnsOneReference) {
  int released = 0;
  Counted a(&released), b(&released);
  {
    ComPtr<Counted> p;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_FALSE(p);
    p = &a;
    EXPECT_EQ(2, a.refs);
    ComPtr<Counted> copy = p;
    EXPECT_EQ(3, a.refs);
    copy = &b;  // the previous pointer is released
    EXPECT_EQ(2, a.refs);
    EXPECT_EQ(2, b.refs);
    p = p.Get();  // self-assignment keeps it alive
    EXPECT_EQ(2, a.refs);
    ComPtr<Counted> moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(2, b.refs);
    p.Reset();
    EXPECT_EQ(1, a.refs);
    EXPECT_EQ(nullptr, p.Get());
  }
  EXPECT_EQ(1, b.refs);
  EXPECT_EQ(0, released);
}

TEST(ComPtrTest, OutParametersAndOwnershipTransfer) {
  int released = 0;
  Counted* made = new Counted(&released);  // one reference, owned by the caller
  ComPtr<Counted> p;
  *p.ReleaseAndGetAddressOf() = made;  // as a creation function fills it in
  // Filling and attaching take over the reference without adding one.
  EXPECT_EQ(1, made->refs);
  Counted* raw = p.Detach();
  EXPECT_TRUE(p.IsEmpty());
  p.Attach(raw);
  EXPECT_EQ(1, made->refs);
  p.Reset();
  EXPECT_EQ(1, released);
  delete made;
}

}  // namespace

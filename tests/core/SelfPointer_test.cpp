#include "core/VTR_Core_SelfPointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using VTR::Core::IncludeSmartLink;

namespace {

struct Shape : IncludeSmartLink<Shape> {
  virtual ~Shape() {
    // The self link has expired by the time a destructor runs.
    if (selfInDestructor) *selfInDestructor = GetThis() != nullptr;
  }
  VTR_DECLARE_GET_SELF(Shape)
  bool* selfInDestructor = nullptr;
};

struct Circle : Shape, VTR::UseFactorySelfPointer {
  VTR_DECLARE_GET_SELF(Circle)
};

struct Square : Shape {};

template <class T>
std::shared_ptr<T> MakeLinked() {
  auto p = std::make_shared<T>();
  p->SetThis(p);
  return p;
}

}  // namespace

TEST(SelfPointerTest, UnsetLinkGivesEmpty) {
  std::unique_ptr<Circle> plain(new Circle);
  EXPECT_EQ(plain->GetSelf(), nullptr);
  EXPECT_EQ(plain->GetThis(), nullptr);
  EXPECT_EQ(plain->GetThis<Circle>(), nullptr);

  // Shared but never linked.
  auto shared = std::make_shared<Circle>();
  EXPECT_EQ(shared->GetSelf(), nullptr);
}

TEST(SelfPointerTest, TypedAccessSharesTheOwner) {
  std::shared_ptr<Circle> c = MakeLinked<Circle>();
  EXPECT_EQ(c.use_count(), 1);  // the link itself owns nothing
  std::shared_ptr<Circle> self = c->GetSelf();
  EXPECT_EQ(self, c);
  EXPECT_EQ(c.use_count(), 2);
  EXPECT_EQ(c->GetThis<Square>(), nullptr);  // not a Square
  std::shared_ptr<Shape> asShape = c->GetThis();
  EXPECT_EQ(asShape.get(), static_cast<Shape*>(c.get()));

  // GetSelf is not virtual: the static type decides the result type.
  const Shape& ref = *c;
  std::shared_ptr<Shape> viaBase = ref.GetSelf();
  EXPECT_EQ(viaBase.get(), static_cast<Shape*>(c.get()));
}

TEST(SelfPointerTest, SetThisKeepsOwnerCountAndExpires) {
  bool selfSeen = true;
  auto p = std::make_shared<Square>();
  p->selfInDestructor = &selfSeen;
  std::weak_ptr<Square> watch = p;
  p->SetThis(p);
  EXPECT_EQ(p.use_count(), 1);
  p->SetThis(p);  // setting again replaces the link
  EXPECT_EQ(p.use_count(), 1);
  p.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(selfSeen);
}

TEST(SelfPointerTest, CopiesAndMovesStartUnlinked) {
  std::shared_ptr<Circle> c = MakeLinked<Circle>();
  Circle copy(*c);
  EXPECT_EQ(copy.GetSelf(), nullptr);
  Circle moved(std::move(copy));
  EXPECT_EQ(moved.GetSelf(), nullptr);
  // Assigning another node's contents keeps the target's own link.
  auto other = MakeLinked<Circle>();
  *other = *c;
  EXPECT_EQ(other->GetSelf(), other);
  EXPECT_EQ(c->GetSelf(), c);
}

TEST(SelfPointerTest, FactoryBridgeSharesOrWraps) {
  namespace zzz = VTR::Core::zzz;
  static_assert(zzz::SelfPointerTag<Circle>::value);
  static_assert(!zzz::SelfPointerTag<Square>::value);

  std::shared_ptr<Circle> c = MakeLinked<Circle>();
  std::shared_ptr<Circle> bridged = zzz::GetSelfPointer(c.get(), zzz::SelfPointerTag<Circle>{});
  EXPECT_EQ(bridged, c);
  EXPECT_EQ(c.use_count(), 2);

  std::shared_ptr<Square> wrapped = zzz::GetSelfPointer(new Square, zzz::SelfPointerTag<Square>{});
  EXPECT_EQ(wrapped.use_count(), 1);
  EXPECT_EQ(wrapped->GetThis(), nullptr);  // an unmarked object gets no self link

  std::unique_ptr<Circle> unset(new Circle);
  EXPECT_EQ(zzz::GetSelfPointer(unset.get(), zzz::SelfPointerTag<Circle>{}), nullptr);
}

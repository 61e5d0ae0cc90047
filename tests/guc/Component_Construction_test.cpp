// Construction: the factory check, the root and copy forms, and a derived
// constructor that throws after its component part attached itself.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

namespace {

// Builds its component part (and a child of its own), then fails.
class Refusing : public Container {
 public:
  // The component part is complete before this body runs, so the object already hangs in the
  // parent when the throw comes. GetSelf has to work here too, since it serves as the parent of
  // the child built below.
  explicit Refusing(const ComponentPtr& parent) : Container(parent, PointF(0, 0), PointF(4, 4)) {
    ++built;
    VTR::Core::Factory<Container>::Create(GetSelf(), PointF(1, 1), PointF(1, 1));
    // Saved before the throw, because afterwards no object is left to ask. The test uses it to
    // look the id up in the component table.
    lastId = GetId();
    throw std::runtime_error("refused");
  }
  // Static, so it outlives the failed objects and keeps counting from one loop pass to the next.
  // The test therefore compares it with a value read just before the attempt.
  static inline int built = 0;
  static inline std::uint32_t lastId = 0;
};

}  // namespace

TEST(ComponentConstruction, OutsideTheFactoryThrowsTheFactoryText) {
  auto root = MakeRoot();
  try {
    // A plain local variable bypasses the factory. The exception has to come before the component
    // is linked into the root, which the child count after the try block confirms.
    Container c(root, PointF(0, 0), PointF(1, 1));
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(
        e.what(),
        "ファクトリ以外からコンストラクタが呼ばれました。GUCコンポーネントは、ファクトリで生成する必要があります"
        "。");
  }
  EXPECT_EQ(root->GetChildCount(), 0u);
}

// The first child takes the parent's child link, a later one a sibling's
// next link: both must be left as they were and the storage freed once.
TEST(ComponentConstruction, ThrowingConstructorLeavesTheParentUnchanged) {
  // With 0 siblings the failed child would have been the parent's first child; with 2 it would
  // have hung on the second sibling's next link. Each pass builds its own root.
  for (int siblingsBefore : {0, 2}) {
    auto root = MakeRoot();
    for (int i = 0; i < siblingsBefore; ++i) Make<Container>(root, PointF(0, 0), PointF(1, 1));
    auto after = root->GetChildCount();
    const int builtBefore = Refusing::built;
    EXPECT_THROW(Make<Refusing>(root), std::runtime_error);
    // Shows that the constructor body really ran, so the exception is the one thrown after
    // attaching and not an earlier failure in the component part.
    EXPECT_EQ(Refusing::built, builtBefore + 1);
    EXPECT_EQ(root->GetChildCount(), after) << siblingsBefore;
    EXPECT_EQ(FindComponentById(Refusing::lastId), nullptr);
    // The tree still works: a new child lands at the end.
    auto next = Make<Container>(root, PointF(0, 0), PointF(1, 1));
    EXPECT_EQ(root->GetFirstChild()->GetLast(), next);
    EXPECT_EQ(root->GetChildCount(), after + 1);
  }
}

TEST(ComponentConstruction, SizesAndFlags) {
  auto root = MakeRoot();
  EXPECT_EQ(root->GetSize(), PointF(1, 1));  // a Layer asks for (1, 1)
  // Allocates directly with the factory's allocator, using the form that takes a frame instead of
  // a parent. The requested size of (0, 0) becomes 20 by 20 here, hence (3,4)-(23,24).
  auto bare = std::allocate_shared<Component>(VTR::Core::zzz_::alloc_ex<Component, VTR::Core::Factory<Component>>(),
                                              static_cast<FrameEvent*>(nullptr), PointF(3, 4), PointF(0, 0));
  EXPECT_EQ(bare->GetRect(), RectF(3, 4, 23, 24));

  // With a parent, a width of 0 and a height of -5 both become 1, so the rect is (2,3)-(3,4).
  auto c = Make<Component>(root, PointF(2, 3), PointF(0, -5));
  EXPECT_EQ(c->GetRect(), RectF(2, 3, 3, 4));
  EXPECT_EQ(c->GetFrameWidth(), 1.0f);
  EXPECT_EQ(c->GetClassLevel(), 1);
  EXPECT_TRUE(c->IsVisible() && c->IsEnabled() && c->IsDirty());
  EXPECT_TRUE(c->IsDrawBackground() && c->IsDrawFrame() && c->IsDrawContent());
  EXPECT_FALSE(c->IsContained() || c->IsRenderBox() || c->IsHitTransparent() || c->IsExcludedFromExtent());
  EXPECT_EQ(c->GetParent(), root);
  EXPECT_EQ(c->GetRelative(2), root);

  auto k = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  EXPECT_EQ(k->GetFrameWidth(), 2.0f);
  EXPECT_EQ(k->GetClassLevel(), 2);
  EXPECT_FALSE(k->IsDrawBackground() || k->IsDrawFrame() || k->IsDrawContent());
}

TEST(ComponentConstruction, DefaultUserIdIsIdThenAddress) {
  auto root = MakeRoot();
  auto c = Make<Container>(root, PointF(0, 0), PointF(1, 1));
  // The two decimal numbers are joined without a separator: id 3 at address 4096 would give
  // "34096". The cast matters because the text uses the address of the Component part, which need
  // not equal that of the derived object.
  const std::string expected =
      std::to_string(c->GetId()) + std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<Component*>(c.get())));
  EXPECT_EQ(c->GetUserID(), expected);
  c->SetUserID("named");
  EXPECT_EQ(c->GetUserID(), "named");
}

TEST(ComponentConstruction, FactoryInstallsTheClassDefaultColourSets) {
  auto root = MakeRoot();
  auto a = Make<Component>(root, PointF(0, 0), PointF(1, 1));
  auto b = Make<Component>(root, PointF(0, 0), PointF(1, 1));
  ASSERT_TRUE(a->GetColorBGRef() && a->GetColorFrameRef() && a->GetColorTextRef());
  EXPECT_EQ(a->GetColorBGRef(), b->GetColorBGRef());       // one shared default
  EXPECT_NE(a->GetColorFrameRef(), a->GetColorTextRef());  // two objects
  // Compares the contents through the pointers, whereas the lines above compare the pointers
  // themselves to tell shared sets from separate ones.
  EXPECT_TRUE(*a->GetColorBGRef() == DrawColorSet::MakeButtonStyle(1.0f));
  EXPECT_TRUE(*a->GetColorFrameRef() == DrawColorSet::MakeFlat(1.0f));
  EXPECT_TRUE(*a->GetColorTextRef() == DrawColorSet::MakeFlat(1.0f));
}

TEST(ComponentConstruction, DestructionDropsCaptureAndFocus) {
  auto root = MakeRoot();
  auto c = Make<Container>(root, PointF(0, 0), PointF(1, 1));
  SetCapture(c);
  EXPECT_EQ(GetHoveredComponent(), c);  // capture also hovers
  Component::SetFocus(c);
  EXPECT_EQ(Component::GetCapture(), c);
  EXPECT_EQ(Component::GetFocus(), c);
  // Detach gives up the tree's hold on the component and the reset below gives up the test's own.
  // Both are needed before the destructor runs, and only then can capture and focus be seen to
  // fall back to null.
  c->Detach(true);
  c.reset();
  EXPECT_EQ(Component::GetCapture(), nullptr);
  EXPECT_EQ(Component::GetFocus(), nullptr);
}

TEST(ComponentConstruction, WithoutAParentTheFactoryResultOwnsTheComponent) {
  // Declared outside the block so they can report, once the strong pointers are gone, whether
  // anything still keeps the components alive.
  std::weak_ptr<Container> weak, weakCopy;
  {
    auto loose = Make<Container>(ComponentPtr(), PointF(0, 0), PointF(5, 5));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose.use_count(), 1);
    // With a child present, a strong pointer from child to parent would form a cycle and keep the
    // parent alive past the block. The expired checks at the end rule that out.
    Make<Container>(loose, PointF(0, 0), PointF(1, 1));
    auto copy = VTR::Core::Factory<Container>::CreateCopy(*loose);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetChildCount(), 1u);
    weak = loose;
    weakCopy = copy;
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(weakCopy.expired());
}

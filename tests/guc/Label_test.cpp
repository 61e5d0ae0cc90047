// Label and Group without a device: sizes, redraw rules and copies.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_Label.h"

using namespace VTR::GUC;
using namespace guc_test;

TEST(Label, SizeFitsTheTextUnlessGiven) {
  auto root = MakeRoot();
  // No font without a device: the text measures (0, 0), so a fitted label is
  // (2, 1) + the frame width 2 + the margin (2, 2).
  for (PointF size : {PointF(0, 20), PointF(-1, -1), PointF(30, 0)}) {
    // Each of these sizes has a coordinate that is zero or negative, and that is enough to refit
    // both: (30, 0) gives 2 + 2 + 2 = 6 by 1 + 2 + 2 = 5, and the width of 30 is not kept.
    auto l = Make<Label>(root, PointF(0, 0), size, L"text");
    EXPECT_EQ(l->GetSize(), PointF(6, 5)) << size.x << "," << size.y;
  }
  auto fixed = Make<Label>(root, PointF(0, 0), PointF(30, 12), L"a much longer text than fits");
  EXPECT_EQ(fixed->GetSize(), PointF(30, 12));
  EXPECT_EQ(fixed->GetClassLevel(), 3);
  EXPECT_EQ(fixed->GetFrameWidth(), 2.0f);
  EXPECT_FALSE(fixed->IsDrawBackground() || fixed->IsDrawFrame());
  EXPECT_TRUE(fixed->IsDrawContent());
  EXPECT_EQ(fixed->GetAlign(), 49);
}

TEST(Label, SetTextRedrawsOnlyOnAChange) {
  auto root = MakeRoot();
  auto l = Make<Label>(root, PointF(0, 0), PointF(30, 12), L"same");
  // Both flags are cleared so that what is read below comes from SetText alone. The root is
  // included because a changed label must also mark its parent.
  l->ClearDirty();
  root->ClearDirty();
  l->SetText(L"same");
  EXPECT_FALSE(l->IsDirty());
  l->SetText(L"other");
  EXPECT_TRUE(l->IsDirty());
  EXPECT_TRUE(root->IsDirty());
  EXPECT_EQ(l->GetText().Str(), L"other");
  l->ClearDirty();
  l->SetText(VTR::Core::String());
  EXPECT_TRUE(l->IsDirty());
  l->ClearDirty();
  l->SetText(VTR::Core::String(static_cast<const wchar_t*>(nullptr)));  // empty either way
  EXPECT_FALSE(l->IsDirty());
  // This writes straight into the stored string, so SetText and its comparison with the old text
  // are not involved.
  l->GetTextRef() = L"direct";
  EXPECT_EQ(l->GetText().Str(), L"direct");
}

TEST(Label, CopiesKeepTextAlignmentAndFont) {
  auto root = MakeRoot();
  auto l = Make<Label>(root, PointF(1, 2), PointF(30, 12), L"copy me", 0x33, L"a hint");
  ComponentPtr c = l->Clone(nullptr, PointF(1, 1));
  auto copy = std::dynamic_pointer_cast<Label>(c);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetText().Str(), L"copy me");
  EXPECT_EQ(copy->GetAlign(), 0x33);
  EXPECT_EQ(copy->GetFont(), l->GetFont());
  EXPECT_EQ(copy->GetHintText().Str(), L"a hint");
  // The second argument of Clone is an offset: (1, 2) + (1, 1) is the corner (2, 3), and the size
  // 30 x 12 puts the far corner at (32, 15).
  EXPECT_EQ(copy->GetRect(), RectF(2, 3, 32, 15));
}

TEST(Group, TitleWithoutRedrawAndCopies) {
  auto root = MakeRoot();
  auto g = Make<Group>(root, PointF(0, 0), PointF(100, 50), L"title");
  EXPECT_EQ(g->GetClassLevel(), 3);
  EXPECT_TRUE(g->IsDrawFrame());
  EXPECT_FALSE(g->IsDrawBackground() || g->IsDrawContent());
  g->ClearDirty();
  g->SetTitle(L"new");
  // Unlike Label::SetText, SetTitle leaves the group clean even when the title differs.
  EXPECT_FALSE(g->IsDirty());
  EXPECT_EQ(g->GetTitle().Str(), L"new");
  auto copy = std::dynamic_pointer_cast<Group>(g->Clone(nullptr, PointF(0, 0)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetTitle().Str(), L"new");
}

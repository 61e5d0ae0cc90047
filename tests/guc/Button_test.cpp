// Buttons without a frame window: construction and fitting, the state word,
// the clicks of every kind, the keyed arrays of the image button.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

TEST(Button, ConstructionSetsKindFlagsAndLevel) {
  auto root = MakeRoot();
  auto push = Make<Button>(root, PointF(0, 0), PointF(60, 20), VTR::Core::String(L"OK"));
  EXPECT_EQ(push->GetKind(), ButtonKind::Push);
  EXPECT_EQ(push->GetState().word, 0x200u);
  EXPECT_EQ(push->GetFrameWidth(), 1.0f);
  EXPECT_EQ(push->GetClassLevel(), 4);
  EXPECT_TRUE(push->IsDrawBackground());
  EXPECT_TRUE(push->IsDrawFrame());
  EXPECT_TRUE(push->IsDrawContent());

  auto check = Make<Button>(root, PointF(0, 0), PointF(60, 20), VTR::Core::String(L"x"), ButtonKind::AutoCheck);
  EXPECT_FALSE(check->IsDrawBackground());
  EXPECT_FALSE(check->IsDrawFrame());
  EXPECT_TRUE(check->IsDrawContent());

  auto close = Make<CloseButton>(root, PointF(5, 5));
  EXPECT_EQ(close->GetRect(), RectF(5, 5, 21, 21));
  EXPECT_TRUE(close->IsExcludedFromExtent());

  auto arrow = Make<UpDownButton>(root, ArrowDirection::Down);
  EXPECT_EQ(arrow->GetDirection(), ArrowDirection::Down);

  auto image = Make<ButtonImage>(root, PointF(0, 0), PointF(32, 32), ButtonImage::TextureView());
  EXPECT_EQ(image->GetClassLevel(), 5);
  EXPECT_EQ(image->GetShownShapeKey(), -1);
}

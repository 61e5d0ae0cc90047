// The scroll button without a frame window: construction, the stored
// setters and the style flag of the argument-list constructor.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

TEST(ScrollButton, ConstructionClampsTheValueAndSizesTheHalves) {
  auto root = MakeRoot();
  auto stacked = Make<ScrollButton>(root, PointF(0, 0), -1.0, 1.0, 5.0, 0.1, 0, PointF(16, 10));
  EXPECT_EQ(stacked->GetValue(), 1.0);
  EXPECT_EQ(stacked->GetSize(), PointF(16, 20));
  EXPECT_FALSE(stacked->IsDragging() == false);  // (0, 0) before the first press counts as a drag

  auto side = Make<ScrollButton>(root, PointF(0, 0), -1.0, 1.0, 0.0, 0.1, 5, PointF(16, 10));
  EXPECT_EQ(side->GetStyle(), 1);
  EXPECT_EQ(side->GetSize(), PointF(32, 10));

  side->SetValue(5000);
  EXPECT_EQ(side->GetValue(), 5000.0);
}

#include <gtest/gtest.h>

#include "PaintTestTarget.h"
#include "core/VTR_Core_Palette.h"

namespace {

using guctest::PaintTest;
using VTR::DX::ColorType;
using VTR::GUC::ColorVertex;
using VTR::GUC::PaintResources;
using VTR::GUC::RectF;
namespace Paint = VTR::GUC::Paint;

TEST(PaintNoDevice, NothingDrawsAndTheBuildWaitsForADevice) {
  PaintResources res;
  const ColorVertex v[3] = {{0, 0, 0, ColorType(1.0f)}, {1, 0, 0, ColorType(1.0f)}, {0, 1, 0, ColorType(1.0f)}};
  const std::uint32_t idx[3] = {0, 1, 2};
  EXPECT_EQ(0u, Paint::DrawPrimitives(res, v, 3, idx, 3, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST));
  EXPECT_FALSE(VTR::GUC::BuildRenderResources(res));
  EXPECT_FALSE(VTR::GUC::EnsureRenderResources(res));
  EXPECT_FALSE(res.built);
  EXPECT_FALSE(res.renderCollection);
  Paint::FillRect(res, RectF(0, 0, 9, 9), VTR::Core::kColorWhite);  // no crash, nothing to draw on
}

TEST_F(PaintTest, FillRectCoversItsInclusiveRectExactly) {
  Paint::FillRect(*res_, RectF(0, 0, 9, 9), VTR::Core::kColorWhite);
  const auto px = Pixels();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(x <= 9 && y <= 9 ? 0xFFFFFFFFu : 0xFF000000u, At(px, x, y)) << x << "," << y;
}

}  // namespace

// Pixel tests of the drawing primitives against the one reference: pixel
// (i, j) is the square [i, i + 1) x [j, j + 1) and coordinates carry no
// offset, so axis-aligned integer edges cover whole pixels exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PaintTestTarget.h"
#include "core/VTR_Core_Palette.h"
#include "platform/testing.h"

namespace {

using guctest::Near;
using guctest::Packed;
using guctest::PaintTest;
using VTR::DX::ColorType;
using VTR::GUC::ColorRow;
using VTR::GUC::ColorVertex;
using VTR::GUC::PaintResources;
using VTR::GUC::PolylinePoint;
using VTR::GUC::RectF;
namespace Paint = VTR::GUC::Paint;

// Packed colours with alpha 255, so an exact compare with either one checks alpha as well as the
// three colour channels.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The resources are default-constructed and given no device. A draw then reports 0 indices drawn,
// and both ways to build fail and leave built false with no half-made members.
TEST(PaintNoDevice, NothingDrawsAndTheBuildWaitsForADevice) {
  PaintResources res;
  const ColorVertex v[3] = {{0, 0, 0, ColorType(1.0f)}, {1, 0, 0, ColorType(1.0f)}, {0, 1, 0, ColorType(1.0f)}};
  const std::uint32_t idx[3] = {0, 1, 2};
  EXPECT_EQ(0u, Paint::DrawPrimitives(res, v, 3, idx, 3, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST));
  EXPECT_FALSE(VTR::GUC::BuildRenderResources(res));
  EXPECT_FALSE(VTR::GUC::EnsureRenderResources(res));
  EXPECT_FALSE(res.built);
  EXPECT_FALSE(res.renderCollection);
  EXPECT_FALSE(res.imageStrip);
  // Nothing to draw on: every primitive returns quietly.
  Paint::FillRect(res, RectF(0, 0, 9, 9), VTR::Core::kColorWhite);
  Paint::DrawCircle(res, {5, 5}, 3, VTR::Core::kColorWhite, true);
  const PolylinePoint line[2] = {{0, 0, 0, 2, ColorType(1.0f)}, {9, 9, 0, 2, ColorType(1.0f)}};
  Paint::DrawPolyline(res, line, 2, false);
  Paint::DrawText(res, RectF(0, 0, 9, 9), L"x", VTR::GUC::ColorRow(VTR::Core::kColorWhite), 0, {}, 0x11);
  Paint::DrawIcon(res, {0, 0}, 4, VTR::GUC::ColorRow(VTR::Core::kColorWhite), {1, 1}, 0);
}

// The expected values have six decimals because the float compare allows only 4 units in the last
// place: an unrounded cosine of 30 (0.8660254) would miss 0.866025, and the float cosine of 90 is
// not exactly 0. 450 and -90 check angles outside one turn.
TEST(PaintDegrees, WholeDegreesRoundedToSixDecimals) {
  struct Case {
    int degrees;
    float sine, cosine;
  } cases[] = {{0, 0, 1},    {30, 0.5f, 0.866025f},        {90, 1, 0},  {180, 0, -1},
               {270, -1, 0}, {337, -0.390731f, 0.920505f}, {360, 0, 1}, {450, 1, 0},
               {-90, -1, 0}, {22, 0.374607f, 0.927184f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.sine, VTR::GUC::SinDeg(c.degrees)) << c.degrees;
    EXPECT_FLOAT_EQ(c.cosine, VTR::GUC::CosDeg(c.degrees)) << c.degrees;
  }
}

TEST_F(PaintTest, TheResourcesAreBuiltOnceAndKeepThePipeline) {
  EXPECT_TRUE(res_->built);
  ASSERT_TRUE(res_->renderCollection);
  EXPECT_EQ(9u, res_->renderCollection->GetCount());  // layout, 2 buffers, 4 states, 2 shaders
  const auto* first = res_->renderCollection.get();
  // A second build on built resources succeeds and keeps the same collection, so pointers taken
  // from it stay good.
  EXPECT_TRUE(VTR::GUC::BuildRenderResources(*res_));
  EXPECT_EQ(first, res_->renderCollection.get());
  ASSERT_TRUE(res_->vertexLayout);
  EXPECT_EQ(32, res_->vertexLayout->GetStride(0));
}

TEST_F(PaintTest, FillRectCoversItsInclusiveRectExactly) {
  // Right and bottom belong to the rect: (5, 7, 14, 9) is 10 by 3 pixels and (3, 30, 3, 30) is a
  // single one. The last case lies on the target's bottom row, where a fill shifted down would be
  // lost.
  const RectF cases[] = {RectF(0, 0, 9, 9), RectF(5, 7, 14, 9), RectF(3, 30, 3, 30), RectF(62, 63, 62, 63)};
  for (const RectF& r : cases) {
    Clear();
    Paint::FillRect(*res_, r, VTR::Core::kColorWhite);
    const auto px = Pixels();
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= r.x && x <= r.z && y >= r.y && y <= r.w;
        if (At(px, x, y) != (inside ? kWhite : kBlack)) ++wrong;
      }
    EXPECT_EQ(0, wrong) << r.x << "," << r.y << "," << r.z << "," << r.w;
  }
}

TEST_F(PaintTest, FillsBlendWithSourceAlpha) {
  // Despite its name this is a coloured background: each channel is non-zero, so the destination's
  // share shows in the result.
  const float black[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  context_->ClearRenderTargetView(rtv_.Get(), black);
  Paint::FillRect(*res_, RectF(0, 0, 9, 9), ColorType(1.0f, 0.0f, 0.0f, 0.5f));
  const auto px = Pixels();
  // colour: src × a + dst × (1 - a); alpha: a × a + dst alpha.
  const std::uint32_t expected = Packed(ColorType(0.6f, 0.2f, 0.3f, 1.0f));
  EXPECT_TRUE(Near(expected, At(px, 4, 4), 1)) << std::hex << At(px, 4, 4);
  EXPECT_TRUE(Near(Packed(ColorType(0.2f, 0.4f, 0.6f, 1.0f)), At(px, 10, 10), 1));
}

TEST_F(PaintTest, GradientFillMeetsAtTheMeanInTheCentre) {
  // (0, 0)-(21, 21): the centre vertex (10.5, 10.5) is pixel (10, 10)'s centre.
  const ColorRow row(VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite);
  // Of the four corner colours two have red, two green and two blue, so the mean is 0.5 in each
  // channel.
  Paint::FillRectGradient(*res_, RectF(0, 0, 21, 21), row);
  const auto px = Pixels();
  EXPECT_TRUE(Near(Packed(ColorType(0.5f, 0.5f, 0.5f, 1.0f)), At(px, 10, 10), 2)) << std::hex << At(px, 10, 10);
  // The corners lean to their own colours; the rect's edge is exact.
  EXPECT_GT(dxtest::Channel(At(px, 0, 0), 0), 220);
  EXPECT_GT(dxtest::Channel(At(px, 21, 0), 1), 220);
  EXPECT_GT(dxtest::Channel(At(px, 0, 21), 2), 220);
  EXPECT_EQ(kBlack, At(px, 22, 10));
  EXPECT_EQ(kBlack, At(px, 10, 22));
}

// The frame band of width fw inside (l, t, r, b): from l + 1, t + 1 to r, b;
// bottom corners cut. Checked away from the diagonal corner joins.
void ExpectFrameBand(const std::vector<std::uint32_t>& px, int width, const RectF& rect, int fw) {
  // Left and top move in by one while right and bottom stay inclusive: (10, 20, 29, 39) gives
  // columns 11 to 29 and rows 21 to 39.
  const int l = static_cast<int>(rect.x) + 1, t = static_cast<int>(rect.y) + 1;
  const int r = static_cast<int>(rect.z), b = static_cast<int>(rect.w);
  auto at = [&](int x, int y) { return px[y * width + x]; };
  for (int x = l + fw; x <= r - fw; ++x) {
    for (int k = 0; k < fw; ++k) {
      EXPECT_NE(kBlack, at(x, t + k)) << "top " << x;
      // The cut corners slant into the bottom band, so its check starts and ends one pixel further
      // in than the top's.
      if (x >= l + fw + 1 && x <= r - fw - 1) EXPECT_NE(kBlack, at(x, b - k)) << "bottom " << x;
    }
    EXPECT_EQ(kBlack, at(x, t - 1));
    EXPECT_EQ(kBlack, at(x, b + 1));
  }
  // These rows keep clear of the top and bottom bands and their joins, so everything between the
  // two side bands must be background.
  for (int y = t + fw + 1; y <= b - fw - 2; ++y) {
    for (int k = 0; k < fw; ++k) {
      EXPECT_NE(kBlack, at(l + k, y)) << "left " << y;
      EXPECT_NE(kBlack, at(r - k, y)) << "right " << y;
    }
    EXPECT_EQ(kBlack, at(l - 1, y));
    EXPECT_EQ(kBlack, at(r + 1, y));
    for (int x = l + fw; x <= r - fw; ++x) EXPECT_EQ(kBlack, at(x, y)) << "inside " << x << "," << y;
  }
  EXPECT_NE(kBlack, at(l, t));  // the top corners are whole
  EXPECT_NE(kBlack, at(r, t));
  EXPECT_EQ(kBlack, at(l, b));  // the bottom ones cut
  EXPECT_EQ(kBlack, at(r, b));
}

TEST_F(PaintTest, FrameBandsStartInsideTheRectAndCutTheBottomCorners) {
  for (int fw : {1, 2, 3}) {
    Clear();
    const RectF rect(10, 20, 29, 39);
    Paint::DrawFrameRect(*res_, rect, VTR::Core::kColorWhite, static_cast<float>(fw));
    ExpectFrameBand(Pixels(), 64, rect, fw);
  }
}

TEST_F(PaintTest, GradientFrameColoursEachSideAndMeetsInTheCorners) {
  const ColorRow row(VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite);
  const RectF rect(10, 10, 41, 41);
  Paint::DrawFrameRectGradient(*res_, rect, row, 3);
  const auto px = Pixels();
  ExpectFrameBand(px, 64, rect, 3);
  // With width 3 the bands cover 11 to 13 and 39 to 41, so 12 and 40 are their middle lines. The
  // row's colours go to top, right, bottom and left in that order.
  EXPECT_TRUE(Near(Packed(VTR::Core::kColorRed), At(px, 26, 12), 1)) << std::hex << At(px, 26, 12);
  EXPECT_TRUE(Near(Packed(VTR::Core::kColorLime), At(px, 40, 26), 1)) << std::hex << At(px, 40, 26);
  EXPECT_TRUE(Near(Packed(VTR::Core::kColorBlue), At(px, 26, 40), 1)) << std::hex << At(px, 26, 40);
  EXPECT_TRUE(Near(Packed(VTR::Core::kColorWhite), At(px, 12, 26), 1)) << std::hex << At(px, 12, 26);
  // The top-left corner mixes the left and top sides.
  const std::uint32_t corner = At(px, 11, 11);
  // White and red both have full red, so only green tells the mix: 0 would be the top's colour
  // alone, 255 the left's.
  EXPECT_GT(dxtest::Channel(corner, 0), 200);
  EXPECT_GT(dxtest::Channel(corner, 1), 30);
  EXPECT_LT(dxtest::Channel(corner, 1), 230);
}

TEST_F(PaintTest, CirclesStayWithinTheirBand) {
  const float r = 12;
  const struct {
    float cx, cy;
    bool filled;
  } cases[] = {{20.5f, 20.5f, false}, {43.5f, 40.5f, true}};
  for (const auto& c : cases) {
    Clear();
    Paint::DrawCircle(*res_, {c.cx, c.cy}, r, VTR::Core::kColorWhite, c.filled);
    const auto px = Pixels();
    int lit = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Distance is taken from the pixel's centre, hence the half added to each coordinate.
        const float d = std::hypot(x + 0.5f - c.cx, y + 0.5f - c.cy);
        const bool on = At(px, x, y) != kBlack;
        lit += on;
        if (d > r + 1.5f) EXPECT_FALSE(on) << x << "," << y;
        // The circle is a 16-sided polygon whose edges come as near as r × cos(11.25°), about 0.98
        // r, to the centre. For r = 12 pixels nearer than 10.26 must be filled.
        if (c.filled && d < r * 0.98f - 1.5f) EXPECT_EQ(kWhite, At(px, x, y)) << x << "," << y;
        if (!c.filled && d < r - 1.5f) EXPECT_FALSE(on) << "the outline reaches inside at " << x << "," << y;
      }
    // The polygon's area is about 441 pixels and its perimeter about 75, so both limits leave some
    // room for rasterisation.
    EXPECT_GT(lit, c.filled ? 400 : 60);
    // Each of the 16 vertices has something lit next to it.
    for (int i = 0; i < 16; ++i) {
      // Integer division drops the half degrees: vertex 1 is at 22 and vertex 15 at 337.
      const int a = i * 360 / 16;
      const int vx = static_cast<int>(std::floor(c.cx + VTR::GUC::CosDeg(a) * r));
      const int vy = static_cast<int>(std::floor(c.cy + VTR::GUC::SinDeg(a) * r));
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near |= At(px, vx + dx, vy + dy) != kBlack;
      EXPECT_TRUE(near) << "vertex " << i;
    }
  }
}

TEST_F(PaintTest, OutlineCircleNeverUsesTheCentreVertex) {
  pel::D3DRecordDraws(true);
  Paint::DrawCircle(*res_, {32, 32}, 10, VTR::Core::kColorWhite, false);
  Paint::DrawCircle(*res_, {32, 32}, 10, VTR::Core::kColorWhite, true);
  const auto draws = pel::D3DRecordedDraws();
  pel::D3DRecordDraws(false);
  ASSERT_EQ(2u, draws.size());
  EXPECT_EQ(17u, draws[0].count);  // 0..15 and back to 0
  // Sixteen triangles of three indices, fanned around the centre.
  EXPECT_EQ(48u, draws[1].count);
  std::shared_ptr<VTR::DX::Buffer::DynamicEX> vb;
  VTR::DX::RenderCollection::FindVertexBuffer(*res_->renderCollection, vb, 0);
  ASSERT_TRUE(vb);
  // Sixteen rim vertices and the centre. The buffer is read after both draws, so this is the size
  // the filled circle needs.
  EXPECT_EQ(17u, vb->GetCount());  // grown for the fan's centre only
}

TEST_F(PaintTest, PolylinesOffsetAQuarterOfTheirWidthToEachSide) {
  // A horizontal line of width 8 is the band y ± 2, and its ends are exact.
  const PolylinePoint line[3] = {
      {10, 20, 0, 8, ColorType(1.0f)}, {30, 20, 0, 8, ColorType(1.0f)}, {50, 20, 0, 8, ColorType(1.0f)}};
  Paint::DrawPolyline(*res_, line, 3, false);
  const auto px = Pixels();
  // The right end is exclusive here, unlike FillRect's: columns 10 to 49 and rows 18 to 21. The
  // middle point lies on the line and must leave no seam.
  for (int y = 14; y < 26; ++y)
    for (int x = 5; x < 56; ++x)
      EXPECT_EQ(x >= 10 && x < 50 && y >= 18 && y < 22 ? kWhite : kBlack, At(px, x, y)) << x << "," << y;
}

TEST_F(PaintTest, PolylineCountsOpenClosedAndTooShort) {
  pel::D3DRecordDraws(true);
  const PolylinePoint one[1] = {{10, 10, 0, 4, ColorType(1.0f)}};
  Paint::DrawPolyline(*res_, one, 1, false);
  EXPECT_TRUE(pel::D3DRecordedDraws().empty());
  const PolylinePoint square[4] = {{10, 10, 0, 4, ColorType(1.0f)},
                                   {40, 10, 0, 4, ColorType(1.0f)},
                                   {40, 40, 0, 4, ColorType(1.0f)},
                                   {10, 40, 0, 4, ColorType(1.0f)}};
  Paint::DrawPolyline(*res_, square, 4, true);
  Paint::DrawPolyline(*res_, square, 4, false);
  const auto draws = pel::D3DRecordedDraws();
  pel::D3DRecordDraws(false);
  ASSERT_EQ(2u, draws.size());
  // Closing repeats the first point's pair of vertices, so five pairs make four quads of 6
  // indices; the open line has four pairs and three quads.
  EXPECT_EQ(24u, draws[0].count);  // 10 vertices: 3 × 10 - 6
  EXPECT_EQ(18u, draws[1].count);  // 8 vertices
  std::shared_ptr<VTR::DX::Buffer::DynamicEX> vb;
  VTR::DX::RenderCollection::FindVertexBuffer(*res_->renderCollection, vb, 0);
  // The open line drawn last needs only 8 vertices, so a count of 10 shows that the buffer keeps
  // its larger size.
  EXPECT_EQ(10u, vb->GetCount());
  // The closed square's mitred corners: the band is 2 either side of each edge.
  const auto px = Pixels();
  // The top edge at y = 10 covers rows 8 to 11 and the bottom edge at y = 40 rows 38 to 41, so row
  // 13 is already inside the square.
  EXPECT_EQ(kWhite, At(px, 25, 9));
  EXPECT_EQ(kWhite, At(px, 25, 40));
  EXPECT_EQ(kBlack, At(px, 25, 25));
  EXPECT_EQ(kBlack, At(px, 25, 13));
}

TEST_F(PaintTest, LineStripsOnPixelCentresLightTheirRow) {
  // The one-pixel lines of a group frame: at .5 they sit on pixel centres.
  const ColorVertex v[2] = {{4.5f, 10.5f, 0, VTR::Core::kColorWhite}, {40.5f, 10.5f, 0, VTR::Core::kColorWhite}};
  const std::uint32_t idx[2] = {0, 1};
  EXPECT_EQ(2u, Paint::DrawPrimitives(*res_, v, 2, idx, 2, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP));
  const auto px = Pixels();
  // The columns next to the line's ends and the rows directly beside it, 9 and 11, are left
  // unchecked; only rows two away must be black.
  for (int x = 6; x < 39; ++x) {
    EXPECT_GT(dxtest::Channel(At(px, x, 10), 0), 200) << x;
    EXPECT_EQ(kBlack, At(px, x, 8)) << x;
    EXPECT_EQ(kBlack, At(px, x, 12)) << x;
  }
}

// The matrix works in pixel units: the 4 by 4 quad moves to columns 20 to 23 and rows 30 to 33.
// Applied after the mapping to clip space, a shift of 20 would throw it off the target.
TEST_F(PaintTest, PrimitivesTransformBeforeMapping) {
  VTR::Core::Matrix3 m;
  m.Translate(20, 30);
  const ColorVertex v[4] = {{0, 0, 0, VTR::Core::kColorWhite},
                            {4, 0, 0, VTR::Core::kColorWhite},
                            {0, 4, 0, VTR::Core::kColorWhite},
                            {4, 4, 0, VTR::Core::kColorWhite}};
  // Two triangles share the diagonal from vertex 1 to vertex 2 and wind the same way.
  const std::uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
  EXPECT_EQ(6u, Paint::DrawPrimitives(*res_, v, 4, idx, 6, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, m));
  const auto px = Pixels();
  EXPECT_EQ(kWhite, At(px, 20, 30));
  EXPECT_EQ(kWhite, At(px, 23, 33));
  EXPECT_EQ(kBlack, At(px, 24, 33));
  EXPECT_EQ(kBlack, At(px, 19, 30));
}

}  // namespace

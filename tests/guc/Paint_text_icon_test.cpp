// Text and icons through the paint layer: the text's one-pixel shadow and
// the image strip's cells, turned and faded. Text is compared by structure
// (where the lit and the shadow pixels lie), never byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PaintTestTarget.h"
#include "core/VTR_Core_Palette.h"
#include "platform/testing.h"

namespace {

using dxtest::Channel;
using guctest::PaintTest;
using VTR::DX::ColorType;
using VTR::GUC::ColorRow;
using VTR::GUC::RectF;
namespace Paint = VTR::GUC::Paint;

class PaintTextTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    font_ = std::make_unique<VTR::DX::FontDrawManager>(context_, L"ＭＳ ゴシック", 12);
  }
  void TearDown() override {
    font_.reset();
    PaintTest::TearDown();
  }
  void ClearGrey() {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    context_->ClearRenderTargetView(rtv_.Get(), grey);
  }
  std::unique_ptr<VTR::DX::FontDrawManager> font_;
};

// Pixels lighter or darker than the grey background.
struct Classes {
  std::vector<bool> light, dark;
};
Classes Classify(const std::vector<std::uint32_t>& px) {
  Classes c{std::vector<bool>(px.size()), std::vector<bool>(px.size())};
  for (std::size_t i = 0; i < px.size(); ++i) {
    const int v = Channel(px[i], 1);
    c.light[i] = v > 128 + 12;
    c.dark[i] = v < 128 - 12;
  }
  return c;
}

// Every pixel of shadow lies one pixel right and below a pixel of text
// (within the one-pixel band), and there is a real shadow.
void ExpectShadowOf(const std::vector<bool>& text, const std::vector<bool>& shadow, int w, int h) {
  int textCount = 0, shadowCount = 0, stray = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      textCount += text[y * w + x];
      if (!shadow[y * w + x]) continue;
      ++shadowCount;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int sx = x - 1 + dx, sy = y - 1 + dy;
          found = sx >= 0 && sy >= 0 && sx < w && sy < h && text[sy * w + sx];
        }
      stray += !found;
    }
  EXPECT_GT(textCount, 20);
  EXPECT_GT(shadowCount, textCount / 5);
  EXPECT_EQ(0, stray);
}

TEST_F(PaintTextTest, WhiteTextGetsABlackShadowAndBlackTextAWhiteOne) {
  for (const ColorType& colour : {VTR::Core::kColorWhite, VTR::Core::kColorBlack}) {
    ClearGrey();
    Paint::DrawText(*res_, RectF(4, 4, 60, 40), L"田川", ColorRow(colour), 0, {}, 0x11, font_.get());
    const auto px = Pixels();
    const Classes c = Classify(px);
    const bool whiteText = colour.x > 0.5f;
    ExpectShadowOf(whiteText ? c.light : c.dark, whiteText ? c.dark : c.light, 64, 64);
    // Nothing above or left of the rect: the shadow goes right and down only.
    for (int i = 0; i < 64; ++i) {
      EXPECT_FALSE(c.light[3 * 64 + i] || c.dark[3 * 64 + i]);
      EXPECT_FALSE(c.light[i * 64 + 3] || c.dark[i * 64 + 3]);
    }
  }
}

TEST_F(PaintTextTest, TheSharedFontServesWhenNoneIsGiven) {
  ClearGrey();
  Paint::DrawText(*res_, RectF(4, 4, 60, 40), L"田", ColorRow(VTR::Core::kColorWhite), 0, {}, 0x11);
  const Classes none = Classify(Pixels());
  int lit = 0;
  for (bool b : none.light) lit += b;
  EXPECT_EQ(0, lit);  // no font anywhere: nothing
  res_->fontManager = std::shared_ptr<VTR::DX::FontDrawManager>(font_.get(), [](VTR::DX::FontDrawManager*) {});
  Paint::DrawText(*res_, RectF(4, 4, 60, 40), L"田", ColorRow(VTR::Core::kColorWhite), 0, {}, 0x11);
  const Classes shared = Classify(Pixels());
  for (bool b : shared.light) lit += b;
  EXPECT_GT(lit, 20);
  res_->fontManager.reset();
}

class PaintIconTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    ASSERT_TRUE(VTR::GUC::LoadImageStrip(*res_));
  }
  // The centroid of the lit pixels of a 64 × 64 area, relative to its centre.
  static VTR::Core::Point2<float> Centroid(const std::vector<std::uint32_t>& px, int ox, int oy) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double a = Channel(px[(oy + y) * 128 + ox + x], 0) / 255.0;
        sx += a * (x + 0.5);
        sy += a * (y + 0.5);
        n += a;
      }
    return {static_cast<float>(sx / n - 32), static_cast<float>(sy / n - 32)};
  }
};

TEST_F(PaintIconTest, QuarterTurnsPointTheTriangleUpRightDownLeft) {
  MakeTarget(128, 128);
  const VTR::Core::Point2<float> at[4] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
  for (int q = 0; q < 4; ++q) Paint::DrawIcon(*res_, at[q], 4, ColorRow(VTR::Core::kColorWhite), {1, 1}, q);
  const auto px = Pixels();
  // The triangle's area lies towards its base: the apex points away from it.
  const float d = 7.0f;
  const struct { float x, y; } expected[4] = {{0, d}, {-d, 0}, {0, -d}, {d, 0}};
  for (int q = 0; q < 4; ++q) {
    const auto c = Centroid(px, static_cast<int>(at[q].x), static_cast<int>(at[q].y));
    EXPECT_NEAR(expected[q].x, c.x, 1.5f) << "turn " << q;
    EXPECT_NEAR(expected[q].y, c.y, 1.5f) << "turn " << q;
  }
}

TEST_F(PaintIconTest, DragAlphaScalesTheIconsAlpha) {
  MakeTarget(128, 128);
  Paint::DrawIcon(*res_, {0, 0}, 8, ColorRow(VTR::Core::kColorWhite), {1, 1}, 0);
  res_->dragAlpha = 0.6f;
  Paint::DrawIcon(*res_, {64, 0}, 8, ColorRow(VTR::Core::kColorWhite), {1, 1}, 0);
  const auto px = Pixels();
  // The minus sign's solid middle: opaque, then 0.6 over black.
  EXPECT_EQ(255, Channel(px[32 * 128 + 32], 0));
  EXPECT_NEAR(153, Channel(px[32 * 128 + 64 + 32], 0), 1);
  // The cell's clear margin stays clear.
  EXPECT_EQ(0, Channel(px[1 * 128 + 1], 0));
}

TEST_F(PaintIconTest, ScaledIconsCoverTheScaledCell) {
  MakeTarget(128, 128);
  // Cell 5 (the arch) reaches the cell's left, right and bottom edges.
  Paint::DrawIcon(*res_, {0, 0}, 5, ColorRow(VTR::Core::kColorWhite), {0.5f, 0.5f}, 0);
  const auto px = Pixels();
  EXPECT_GT(Channel(px[31 * 128 + 0], 0), 200);
  EXPECT_GT(Channel(px[31 * 128 + 31], 0), 200);
  EXPECT_EQ(0, Channel(px[33 * 128 + 16], 0));
  EXPECT_EQ(0, Channel(px[16 * 128 + 33], 0));
}

TEST_F(PaintIconTest, CellsOutsideTheStripDrawNothing) {
  pel::D3DRecordDraws(true);
  Paint::DrawIcon(*res_, {0, 0}, 16, ColorRow(VTR::Core::kColorWhite), {1, 1}, 0);
  Paint::DrawIcon(*res_, {0, 0}, -1, ColorRow(VTR::Core::kColorWhite), {1, 1}, 0);
  EXPECT_TRUE(pel::D3DRecordedDraws().empty());
  pel::D3DRecordDraws(false);
}

}  // namespace

// Pixel tests of components drawn through the shared state: the rects that
// Draw gives to background, frame and content, the colour row a component's
// state picks, and what Label and Group draw.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../dx/SpriteTestTarget.h"
#include "ComponentTestTree.h"
#include "PaintTestTarget.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace {

using dxtest::Channel;
using guc_test::Make;
using guctest::Near;
using guctest::Packed;
using VTR::DX::ColorType;
using namespace VTR::GUC;

constexpr std::uint32_t kBlack = 0xFF000000u;

// Every character the tests draw, rasterised before the live count starts.
const wchar_t kGlyphs[] = L"田川題AgMW";

class ComponentPaintTest : public dxtest::TargetTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dxtest::MakeDevice());
    VTR::DX::SpriteDrawManager().Flush(false);
    previousFont_ = GetSharedFontDrawManagerCopy();
    SetDevice(VTR::DX::GetDevice().Get());
    static const std::shared_ptr<VTR::DX::FontDrawManager> font = [] {
      auto f = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
      f->EnsureGlyphs(kGlyphs);
      return f;
    }();
    SetFontManager(font);
    ASSERT_TRUE(EnsureRenderResources(GetPaintResources()));
    TargetTest::SetUp();
    const long beforeTarget = pel::D3DLiveObjects();
    MakeTarget(64, 64);
    const long targetObjects = pel::D3DLiveObjects() - beforeTarget;
    root_ = guc_test::MakeRoot();
    // The shared buffers and the font's sprite buffers are made by their
    // first draw and kept: draw once before the live count.
    static bool warm = false;
    if (!warm) {
      Paint::FillRect(GetPaintResources(), RectF(0, 0, 1, 1), VTR::Core::kColorWhite);
      Paint::DrawText(GetPaintResources(), RectF(0, 0, 30, 30), kGlyphs, ColorRow(VTR::Core::kColorWhite), 0, {},
                      kAlignLeftTop);
      Clear();
      liveAtStart_ = pel::D3DLiveObjects() - targetObjects;
      warm = true;
    }
  }
  void TearDown() override {
    root_.reset();
    SetHoveredComponent(nullptr);
    VTR::WIN::Input::zzz_::RecordButtonUp(0);
    SetFontManager(previousFont_);
    SetDevice(nullptr);  // the tree's own tests run without a device
    TargetTest::TearDown();
  }
  void ClearGrey() {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    context_->ClearRenderTargetView(rtv_.Get(), grey);
  }
  static std::shared_ptr<DrawColorSet> Rows(const ColorType& d, const ColorType& h, const ColorType& a,
                                            const ColorType& i) {
    return std::make_shared<DrawColorSet>(d, h, a, i);
  }

  std::shared_ptr<VTR::DX::FontDrawManager> previousFont_;
  std::shared_ptr<Layer> root_;
};

// A component that fills its content rect and remembers it.
class ContentProbe : public Component {
 public:
  using Component::Component;
  void DrawContent(const RectF& rect) override {
    content = rect;
    FillRect(rect, VTR::Core::kColorLime);
  }
  RectF content{-1, -1, -1, -1};
};

// The pixels of the given colour, as a rect (left, top, right, bottom)
// when they form one, else (-1, -1, -1, -1).
RectF SolidRect(const std::vector<std::uint32_t>& px, int w, std::uint32_t colour) {
  int l = w, t = w, r = -1, b = -1, n = 0;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x)
      if (px[y * w + x] == colour) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        ++n;
      }
  if (n == 0 || n != (r - l + 1) * (b - t + 1)) return RectF(-1, -1, -1, -1);
  return RectF(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b));
}

TEST_F(ComponentPaintTest, DrawGivesBackgroundFrameAndContentTheirRects) {
  const struct {
    float fw;
    RectF background, content;
  } cases[] = {{1, RectF(1, 1, 9, 9), RectF(1, 1, 8, 8)}, {2, RectF(2, 2, 8, 8), RectF(2, 2, 7, 7)}};
  for (const auto& c : cases) {
    auto probe = Make<ContentProbe>(root_, PointF(0, 0), PointF(9, 9));
    ASSERT_TRUE(probe);
    ASSERT_EQ(RectF(0, 0, 9, 9), probe->GetRect());
    probe->SetFrameWidth(c.fw);
    probe->SetColorBG(std::make_shared<DrawColorSet>(DrawColorSet::FromColor(VTR::Core::kColorRed)));
    probe->SetColorFrame(std::make_shared<DrawColorSet>(DrawColorSet::FromColor(VTR::Core::kColorBlue)));

    // Each part alone, then the three in order over each other.
    Clear();
    probe->SetDrawFlags(true, false, false);
    probe->Draw(root_, PointF(0, 0));
    EXPECT_EQ(c.background, SolidRect(Pixels(), 64, Packed(VTR::Core::kColorRed))) << "fw " << c.fw;

    Clear();
    probe->SetDrawFlags(false, false, true);
    probe->Draw(root_, PointF(0, 0));
    EXPECT_EQ(c.content, probe->content);
    EXPECT_EQ(c.content, SolidRect(Pixels(), 64, Packed(VTR::Core::kColorLime))) << "fw " << c.fw;

    Clear();
    probe->SetDrawFlags(false, true, false);
    const PointF origin = probe->Draw(root_, PointF(20, 30));  // moved by the offset
    EXPECT_EQ(PointF(20, 30), origin);
    const auto px = Pixels();
    const int fw = static_cast<int>(c.fw);
    for (int k = 0; k < fw; ++k) {
      EXPECT_EQ(Packed(VTR::Core::kColorBlue), At(px, 25, 31 + k)) << "top band, fw " << c.fw;
      EXPECT_EQ(Packed(VTR::Core::kColorBlue), At(px, 21 + k, 35)) << "left band, fw " << c.fw;
      EXPECT_EQ(Packed(VTR::Core::kColorBlue), At(px, 29 - k, 35)) << "right band, fw " << c.fw;
    }
    EXPECT_EQ(kBlack, At(px, 25, 30));
    EXPECT_EQ(kBlack, At(px, 25, 31 + fw));
    EXPECT_EQ(kBlack, At(px, 21, 39));  // the bottom corners are cut
    EXPECT_EQ(kBlack, At(px, 29, 39));
    probe.reset();
  }
}

TEST_F(ComponentPaintTest, TheStatePicksTheColourRow) {
  auto c = Make<Component>(root_, PointF(0, 0), PointF(9, 9));
  ASSERT_TRUE(c);
  c->SetDrawFlags(true, false, false);
  c->SetColorBG(Rows(VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite));
  const struct {
    bool enabled, hovered, pressed;
    ColorType expected;
  } cases[] = {
      {true, false, false, VTR::Core::kColorRed},    {true, true, false, VTR::Core::kColorLime},
      {true, true, true, VTR::Core::kColorBlue},     {false, true, true, VTR::Core::kColorWhite},
      {false, false, false, VTR::Core::kColorWhite}, {true, false, true, VTR::Core::kColorRed},
  };
  for (const auto& k : cases) {
    c->SetEnable(k.enabled);
    SetHoveredComponent(k.hovered ? ComponentPtr(c) : nullptr);
    if (k.pressed)
      VTR::WIN::Input::zzz_::RecordButtonDown(0);
    else
      VTR::WIN::Input::zzz_::RecordButtonUp(0);
    Clear();
    c->Draw(root_, PointF(0, 0));
    EXPECT_EQ(Packed(k.expected), At(Pixels(), 5, 5))
        << "enabled " << k.enabled << " hovered " << k.hovered << " pressed " << k.pressed;
  }
}

TEST_F(ComponentPaintTest, NoDeviceNoPixels) {
  auto c = Make<Component>(root_, PointF(0, 0), PointF(9, 9));
  c->SetDrawFlags(true, true, true);
  SetDevice(nullptr);
  EXPECT_EQ(0u, c->DrawPrimitives(nullptr, 0, nullptr, 0, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST));
  c->Draw(root_, PointF(0, 0));
  const auto px = Pixels();
  for (std::uint32_t p : px) ASSERT_EQ(kBlack, p);
}

// The bounding box of pixels that differ from grey by more than a little.
RectF InkBox(const std::vector<std::uint32_t>& px, int w) {
  int l = w, t = w, r = -1, b = -1;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x)
      if (std::abs(Channel(px[y * w + x], 1) - 128) > 24)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  return RectF(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b));
}

TEST_F(ComponentPaintTest, LabelTextStartsThreeRightAndTwoBelowItsContent) {
  auto label = Make<Label>(root_, PointF(10, 10), PointF(44, 30), L"田", kAlignLeftTop);
  ASSERT_TRUE(label);
  ASSERT_TRUE(label->GetFont());
  ClearGrey();
  label->Draw(root_, PointF(0, 0));
  const RectF ink = InkBox(Pixels(), 64);
  // Content starts at 10 + frame width 2; the text 3 right and 2 below that.
  EXPECT_GE(ink.x, 15);
  EXPECT_LE(ink.x, 17);
  EXPECT_GE(ink.y, 14);
  EXPECT_LE(ink.y, 16);
  EXPECT_LE(ink.z, 15 + 12 + 1);  // one glyph of 12 and its shadow
}

TEST_F(ComponentPaintTest, LabelTextFollowsTheStateRow) {
  auto label = Make<Label>(root_, PointF(4, 4), PointF(50, 30), L"田田", kAlignLeftTop);
  label->SetColorText(Rows(VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite));
  // The text's own pixels are the fully covered ones: pure row colour (the
  // shadows are cyan, magenta, yellow and black).
  auto count = [&](const ColorType& colour) {
    int n = 0;
    for (std::uint32_t p : Pixels()) n += Near(p, Packed(colour), 1);
    return n;
  };
  const struct {
    bool enabled, hovered, pressed;
    ColorType expected;
  } cases[] = {{true, false, false, VTR::Core::kColorRed},
               {true, true, false, VTR::Core::kColorLime},
               {true, true, true, VTR::Core::kColorBlue},
               {false, true, false, VTR::Core::kColorWhite}};
  for (const auto& k : cases) {
    label->SetEnable(k.enabled);
    SetHoveredComponent(k.hovered ? ComponentPtr(label) : nullptr);
    if (k.pressed)
      VTR::WIN::Input::zzz_::RecordButtonDown(0);
    else
      VTR::WIN::Input::zzz_::RecordButtonUp(0);
    ClearGrey();
    label->Draw(root_, PointF(0, 0));
    EXPECT_GT(count(k.expected), 10) << "enabled " << k.enabled << " hovered " << k.hovered;
    for (const ColorType& other :
         {VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite})
      if (!(other == k.expected)) EXPECT_EQ(0, count(other));
  }
}

TEST_F(ComponentPaintTest, GroupWithoutTitleLeavesItsGapAndDrawsRowTopPlusTwo) {
  auto group = Make<Group>(root_, PointF(8, 6), PointF(40, 30), L"");
  ASSERT_TRUE(group);
  ClearGrey();
  group->Draw(root_, PointF(0, 0));
  const auto px = Pixels();
  auto dark = [&](int x, int y) { return Channel(At(px, x, y), 1) < 40; };
  auto grey = [&](int x, int y) { return std::abs(Channel(At(px, x, y), 1) - 128) <= 2; };
  const int left = 8, top = 6, right = 48, bottom = 36;
  // The top edge on row top + 2: the short piece left of the gap and the
  // long piece from left + 11 on; the gap between left + 3.5 and left + 11.
  EXPECT_TRUE(dark(left + 2, top + 2));
  for (int x = left + 12; x <= right - 2; ++x) EXPECT_TRUE(dark(x, top + 2)) << x;
  for (int x = left + 4; x <= left + 9; ++x) EXPECT_TRUE(grey(x, top + 2)) << "gap at " << x;
  // The other three edges one pixel inside the rect.
  for (int y = top + 4; y <= bottom - 3; ++y) {
    EXPECT_TRUE(dark(left + 1, y)) << y;
    EXPECT_TRUE(dark(right - 1, y)) << y;
    EXPECT_TRUE(grey(left + 3, y)) << y;
  }
  for (int x = left + 3; x <= right - 3; ++x) EXPECT_TRUE(dark(x, bottom - 1)) << x;
  for (int x = 0; x < 64; ++x) EXPECT_TRUE(grey(x, top)) << "nothing on the rect's own top row " << x;

  // Without the frame flag nothing at all is drawn.
  group->SetDrawFlags(false, false, false);
  ClearGrey();
  group->Draw(root_, PointF(0, 0));
  for (std::uint32_t p : Pixels()) ASSERT_EQ(Channel(p, 1), Channel(At(Pixels(), 0, 0), 1));
}

TEST_F(ComponentPaintTest, GroupTitleSitsInTheGap) {
  auto group = Make<Group>(root_, PointF(2, 2), PointF(58, 40), L"題");
  ClearGrey();
  group->Draw(root_, PointF(0, 0));
  const auto px = Pixels();
  const auto size = GetSharedFontDrawManagerCopy()->MeasureLine(L"題", 0, nullptr);
  const int w = size.first, h = size.second;
  const int edgeRow = 2 + h / 2;  // f.top = top + h / 2, drawn at .5
  // The title's ink starts right of left + 8 and below top + 3.
  int inkLeft = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (y < edgeRow + 4 && x < 2 + 8 + w + 2 && std::abs(Channel(At(px, x, y), 1) - 128) > 24 && x >= 7)
        inkLeft = std::min(inkLeft, x);
  EXPECT_GE(inkLeft, 2 + 8);
  EXPECT_LE(inkLeft, 2 + 8 + 3);
  // The edge resumes at left + 1 + w + 10.
  EXPECT_LT(Channel(At(px, 2 + 1 + w + 11, edgeRow), 1), 40);
  EXPECT_LT(Channel(At(px, 4, edgeRow), 1), 40);
}

}  // namespace

// The render box through the test frame: texture sizes, re-rendering only
// while dirty, what the owner's content flag shows, the drag alpha, and
// sizes or creation failures that must not end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Palette.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_RenderOwner.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_Window.h"
#include "platform/testing.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/PixelTestParts.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;

using guctest::Channel;
using guctest::Near;
using guctest::Swatch;

UINT Width(RenderBox& box) {
  D3D11_TEXTURE2D_DESC d{};
  box.GetTarget()->GetTexture()->GetDesc(&d);
  return d.Width;
}
UINT Height(RenderBox& box) {
  D3D11_TEXTURE2D_DESC d{};
  box.GetTarget()->GetTexture()->GetDesc(&d);
  return d.Height;
}

class RenderBoxTest : public guctest::GucFrameTest {};

TEST_F(RenderBoxTest, TextureSizesRoundUpAndStartAtOne) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(10, 10), PointF(0, 0));
  ASSERT_TRUE(box && box->GetTarget());
  EXPECT_EQ(1u, Width(*box));
  EXPECT_EQ(1u, Height(*box));
  EXPECT_TRUE(box->IsRenderBox() && box->IsContained());
  EXPECT_FALSE(box->IsDrawBackground() || box->IsDrawFrame() || box->IsDrawContent());
  EXPECT_EQ(3, box->GetClassLevel());
  ASSERT_TRUE(box->GetLayer());
  EXPECT_EQ(box, box->GetLayer()->GetParent());
  EXPECT_EQ(box->GetLayer(), box->GetFirstChild()) << "the inner layer comes first";

  struct Case {
    float w, h;
    UINT tw, th;
  };
  for (const Case& c : {Case{10.2f, 5.0f, 11, 5}, Case{1.0f, 1.001f, 1, 2}, Case{64.0f, 0.5f, 64, 1}}) {
    box->SetSize(PointF(c.w, c.h));  // through OnResize
    EXPECT_EQ(c.tw, Width(*box)) << c.w;
    EXPECT_EQ(c.th, Height(*box)) << c.h;
  }
  // A size not above 0 keeps the texture.
  EXPECT_FALSE(box->ResizeTexture(0, 30));
  EXPECT_FALSE(box->ResizeTexture(30, -1));
  EXPECT_EQ(64u, Width(*box));
}

TEST_F(RenderBoxTest, TooLargeOrFailedTexturesKeepTheOldOne) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(10, 10), PointF(40, 30));
  auto swatch = Factory<Swatch>::Create(box->GetLayer(), PointF(0, 0), PointF(10, 10), VTR::Core::kColorRed);
  ID3D11Texture2D* before = box->GetTarget()->GetTexture();
  {
    pel::DebugCapture debug;
    box->SetSize(PointF(20000, 10));
    EXPECT_EQ(before, box->GetTarget()->GetTexture());
    EXPECT_EQ(40u, Width(*box));
    EXPECT_NE(std::string::npos, debug.Joined().find("past the limit")) << debug.Joined();
  }
  // A creation that fails on a resize (the driver out of memory): the
  // program goes on with the old texture and still draws.
  {
    pel::DebugCapture debug;
    pel::D3DFailTextureCreations(1);
    EXPECT_NO_THROW(box->SetSize(PointF(50, 50)));
    EXPECT_EQ(before, box->GetTarget()->GetTexture());  // made now, and failed
    pel::D3DFailTextureCreations(0);
    EXPECT_EQ(before, box->GetTarget()->GetTexture());
    EXPECT_NE(std::string::npos, debug.Joined().find("cannot be made again")) << debug.Joined();
  }
  box->SetSize(PointF(40, 30));
  const auto pixels = Paint();
  EXPECT_TRUE(Near(At(pixels, 12, 12), 1, 0, 0));
  // The next resize works again.
  box->SetSize(PointF(60, 20));
  EXPECT_EQ(60u, Width(*box));
}

TEST_F(RenderBoxTest, ResizesBeforeTheNextFrameMakeOneTextureAtTheLastSize) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(10, 10), PointF(40, 30));
  auto swatch = Factory<Swatch>::Create(box->GetLayer(), PointF(0, 0), PointF(10, 10), VTR::Core::kColorRed);
  // A texture made while the layout resizes would fail and leave 40 x 30.
  pel::D3DFailTextureCreations(3);
  box->SetSize(PointF(50, 50));
  box->SetSize(PointF(70, 20));
  box->SetSize(PointF(80, 40));
  pel::D3DFailTextureCreations(0);
  const auto pixels = Paint();
  EXPECT_EQ(80u, Width(*box));
  EXPECT_EQ(40u, Height(*box));
  EXPECT_TRUE(Near(At(pixels, 12, 12), 1, 0, 0)) << "drawn into the texture made for the frame";
  // A resize to the size it has keeps the texture, drawn again whole.
  ID3D11Texture2D* texture = box->GetTarget()->GetTexture();
  const std::uint64_t renders = RenderBox::GetRenderCount();
  box->SetSize(PointF(79.5f, 40));
  EXPECT_EQ(texture, box->GetTarget()->GetTexture());
  EXPECT_TRUE(Near(At(Paint(), 12, 12), 1, 0, 0));
  EXPECT_EQ(renders + 1, RenderBox::GetRenderCount());
}

TEST_F(RenderBoxTest, AFailedConstructionThrowsAndLeavesTheParentAsItWas) {
  auto parent = Factory<Container>::Create(Level0(), PointF(0, 0), PointF(100, 100));
  pel::DebugCapture debug;
  pel::D3DFailTextureCreations(1);
  EXPECT_ANY_THROW(Factory<RenderBox>::Create(parent, PointF(0, 0), PointF(20, 20)));
  pel::D3DFailTextureCreations(0);
  EXPECT_FALSE(parent->GetFirstChild()) << "nothing of the failed box stays";
  EXPECT_NE(std::string::npos, debug.Joined().find(" - VTR::GUC::RenderBox::RenderBox()")) << debug.Joined();
  // Past the texture limit at construction: an error, not a crash.
  EXPECT_ANY_THROW(Factory<RenderBox>::Create(parent, PointF(0, 0), PointF(16385, 4)));
  EXPECT_FALSE(parent->GetFirstChild());
  // A scrollable view passes the failure on the same way.
  pel::D3DFailTextureCreations(1);
  EXPECT_ANY_THROW(Factory<Window>::Create(parent, PointF(0, 0), PointF(100, 80)));
  pel::D3DFailTextureCreations(0);
  EXPECT_FALSE(parent->GetFirstChild());
}

TEST_F(RenderBoxTest, RendersOnlyWhileDirtyAndOnceAfterARedraw) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(20, 20), PointF(60, 40));
  auto a = Factory<Swatch>::Create(box->GetLayer(), PointF(0, 0), PointF(10, 10), VTR::Core::kColorRed);
  auto b = Factory<Swatch>::Create(box->GetLayer(), PointF(20, 0), PointF(10, 10), VTR::Core::kColorBlue);
  Paint();
  const std::uint64_t start = RenderBox::GetRenderCount();
  for (int i = 0; i < 3; ++i) Paint();
  EXPECT_EQ(start, RenderBox::GetRenderCount()) << "a clean box only puts its texture on screen";
  const int drawsBefore = a->draws;
  b->Redraw();
  for (int i = 0; i < 3; ++i) Paint();
  EXPECT_EQ(start + 1, RenderBox::GetRenderCount()) << "one re-render for one redraw";
  EXPECT_EQ(drawsBefore + 1, a->draws) << "every child is drawn again, scissored to the redrawn child's part";
  const auto pixels = Paint();
  EXPECT_TRUE(Near(At(pixels, 25, 25), 1, 0, 0));
  EXPECT_TRUE(Near(At(pixels, 45, 25), 0, 0, 1));
}

TEST_F(RenderBoxTest, TheOwnersContentFlagDecidesWhatFillsTheBox) {
  // A plain scrollable view draws no content: the box shows its children
  // only, and the frame's clear colour around them.
  auto view = Factory<RenderOwner>::Create(Level0(), PointF(10, 10), PointF(100, 80), PointF(2, 2), PointF(96, 76));
  Factory<Swatch>::Create(view->GetContentTarget(), PointF(10, 10), PointF(10, 10), VTR::Core::kColorGreen);
  // A window draws its light grey content under its children.
  auto window = Factory<Window>::Create(Level0(), PointF(150, 10), PointF(100, 80));
  Factory<Swatch>::Create(window->GetContentTarget(), PointF(10, 10), PointF(10, 10), VTR::Core::kColorGreen);
  const auto pixels = Paint();
  const std::uint32_t clear = At(pixels, 300, 200);
  EXPECT_EQ(clear, At(pixels, 60, 60)) << "nothing but the children inside the view";
  EXPECT_TRUE(Near(At(pixels, 25, 25), 0, 128 / 255.0f, 0));
  EXPECT_TRUE(Near(At(pixels, 200, 70), 0.8f, 0.8f, 0.8f)) << "the window's content is light grey";
  EXPECT_TRUE(Near(At(pixels, 165, 45), 0, 128 / 255.0f, 0));
}

TEST_F(RenderBoxTest, TheTextureIsDrawnWithTheDragAlpha) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(20, 20), PointF(40, 40));
  Factory<Swatch>::Create(box->GetLayer(), PointF(0, 0), PointF(40, 40), VTR::Core::kColorWhite);
  std::vector<std::uint32_t> pixels = Paint();
  const std::uint32_t clear = At(pixels, 300, 200);
  EXPECT_TRUE(Near(At(pixels, 30, 30), 1, 1, 1));
  *GetDragAlpha() = 0.6f;
  pixels = Paint();
  *GetDragAlpha() = 1.0f;
  for (int c = 0; c < 3; ++c) {
    const float expected = 0.6f + 0.4f * Channel(clear, c) / 255.0f;
    EXPECT_NEAR(expected * 255.0f, Channel(At(pixels, 30, 30), c), 2.0f) << "channel " << c;
  }
}

TEST_F(RenderBoxTest, ACopyHasItsOwnTextureWithTheSameContents) {
  auto box = Factory<RenderBox>::Create(Level0(), PointF(20, 20), PointF(30, 20));
  Factory<Swatch>::Create(box->GetLayer(), PointF(0, 0), PointF(30, 20), VTR::Core::kColorRed);
  Paint();  // renders the source's texture
  auto copy = std::dynamic_pointer_cast<RenderBox>(box->Clone(Level0(), PointF(100, 0)));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetTarget());
  EXPECT_NE(box->GetTarget()->GetTexture(), copy->GetTarget()->GetTexture());
  EXPECT_EQ(30u, Width(*copy));
  EXPECT_EQ(20u, Height(*copy));
  ASSERT_TRUE(copy->GetLayer());
  EXPECT_NE(box->GetLayer(), copy->GetLayer());
  EXPECT_EQ(copy, copy->GetLayer()->GetParent());
  EXPECT_NE(box->GetLayer()->GetUserID(), copy->GetLayer()->GetUserID());
  ASSERT_TRUE(copy->GetLayer()->GetFirstChild()) << "the layer's children are cloned too";
  // The copied contents show even before the copy renders its own.
  copy->ClearDirty();
  const auto pixels = Paint();
  EXPECT_TRUE(Near(At(pixels, 125, 25), 1, 0, 0));
}

}  // namespace

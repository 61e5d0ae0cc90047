// The window through the test frame's window procedure: its layout, a drag
// by the caption (which re-renders no content), resizing by a marked edge
// with the 20-unit minimum, the fixed-size flag, the caption colours while
// another window is held, the close button, the title, and the focus rule
// on a press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Palette.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_Window.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/PixelTestParts.h"
#include "tests/guc/RecordingComponent.h"

namespace {

using guctest::Channel;
using guctest::ComponentNames;
using guctest::EventLog;
using guctest::IsColour;
using guctest::RecordingComponent;
using guctest::RecordingEdit;
using VTR::Core::Factory;
using VTR::Core::Point2;
using namespace VTR::GUC;

// A window that notes the caption colours it draws.
class ProbeWindow : public Window {
 public:
  using Window::Window;
  void DrawWindowFrame(const RectF& rect, const VTR::DX::ColorType& colour) override {
    captions.push_back(colour);
    Window::DrawWindowFrame(rect, colour);
  }
  std::vector<VTR::DX::ColorType> captions;
};

bool IsWhite(std::uint32_t p) { return Channel(p, 0) > 240 && Channel(p, 1) > 240 && Channel(p, 2) > 240; }

void ExpectColour(const VTR::DX::ColorType& want, const VTR::DX::ColorType& got, const char* what) {
  EXPECT_NEAR(want.x, got.x, 1e-5f) << what;
  EXPECT_NEAR(want.y, got.y, 1e-5f) << what;
  EXPECT_NEAR(want.z, got.z, 1e-5f) << what;
  EXPECT_NEAR(want.w, got.w, 1e-5f) << what;
}

class WindowTest : public guctest::GucFrameTest {
 protected:
  // A window whose event owner is a recording component.
  std::shared_ptr<ProbeWindow> MakeWindow(float x, float y, float w, float h) {
    // The owner lies under the windows in the same space; the windows stay
    // children of the main area, which draws them.
    if (!owner_)
      owner_ = Factory<RecordingComponent>::Create(Level0(), "R", &log_, Point2<float>(0, 0), Point2<float>(320, 240));
    auto window = Factory<ProbeWindow>::Create(Level0(), PointF(x, y), PointF(w, h));
    window->Attach(owner_, kRelationOwner);
    ComponentNames()[window.get()] = "W" + std::to_string(++windows_);
    return window;
  }
  void TearDown() override {
    for (auto it = ComponentNames().begin(); it != ComponentNames().end();)
      it = it->second.size() > 1 && it->second[0] == 'W' ? ComponentNames().erase(it) : std::next(it);
    GucFrameTest::TearDown();
  }
  // The presses, releases and moves in the owner's log (it also sees
  // the window events of everything it owns).
  EventLog Mouse() const {
    EventLog out;
    for (const std::string& l : log_)
      if (l.rfind("R.down(", 0) == 0 || l.rfind("R.up(", 0) == 0 || l.rfind("R.move(", 0) == 0) out.push_back(l);
    return out;
  }
  static bool Near(const PointF& a, float x, float y) {
    return std::fabs(a.x - x) < 1e-4f && std::fabs(a.y - y) < 1e-4f;
  }

  EventLog log_;
  std::shared_ptr<RecordingComponent> owner_;
  int windows_ = 0;
};

TEST_F(WindowTest, LayoutOfANewWindow) {
  auto window = MakeWindow(50, 40, 200, 150);
  EXPECT_EQ(4, window->GetClassLevel());
  EXPECT_TRUE(window->IsDrawBackground() && window->IsDrawFrame() && window->IsDrawContent());
  const RectF client = window->GetClientRect();
  EXPECT_TRUE(Near(PointF(client.x, client.y), 2, 22) && Near(PointF(client.z, client.w), 198, 148));
  const RectF box = window->GetContentContainer()->GetRect();
  EXPECT_TRUE(Near(PointF(box.x, box.y), 2, 22) && Near(PointF(box.z, box.w), 198, 148));
  ASSERT_TRUE(window->GetCloseButton());
  EXPECT_TRUE(Near(window->GetCloseButton()->GetPosition(), 200 - 16 - 2, 4));
  EXPECT_TRUE(window->GetCloseButton()->IsExcludedFromExtent());
  EXPECT_FALSE(window->GetHorizontalScrollBar()->IsVisible() || window->GetVerticalScrollBar()->IsVisible());

  // No size given: a 10 x 10 content box at (2, 22).
  auto small = MakeWindow(0, 0, -1, -1);
  auto content = small->GetContentContainer();
  EXPECT_TRUE(Near(content->GetPosition(), 2, 22));
  D3D11_TEXTURE2D_DESC d{};
  content->GetTarget()->GetTexture()->GetDesc(&d);
  EXPECT_EQ(10u, d.Width);
  EXPECT_EQ(10u, d.Height);
}

TEST_F(WindowTest, ACaptionDragMovesTheWindowOnlyAndKeepsArrivingOutside) {
  auto window = MakeWindow(50, 40, 200, 150);
  Paint();
  const std::uint64_t renders = RenderBox::GetRenderCount();
  MouseMove(90, 50);
  MouseDown(90, 50);  // (40, 10) in the window: its caption
  EXPECT_EQ(window, GetCapturedComponent());
  EXPECT_EQ(window, Component::GetFocus());
  EXPECT_FLOAT_EQ(0.6f, *GetDragAlpha());
  Paint();  // the press redraws everything once
  const std::uint64_t afterPress = RenderBox::GetRenderCount();
  EXPECT_GT(afterPress, renders);
  log_.clear();
  MouseMove(110, 55);
  EXPECT_TRUE(Near(window->GetPosition(), 70, 45)) << "moved by (20, 5)";
  Paint();
  EXPECT_EQ(afterPress, RenderBox::GetRenderCount()) << "a drag re-renders no content";
  // Outside the frame the captured window still follows.
  MouseMove(400, 300);
  EXPECT_TRUE(Near(window->GetPosition(), 360, 290));
  MouseUp(400, 300);
  EXPECT_FALSE(GetCapturedComponent());
  EXPECT_FLOAT_EQ(1.0f, *GetDragAlpha());
  EXPECT_TRUE(Near(window->GetSize(), 200, 150)) << "a drag never resizes";
  // Every mouse event still climbs to the owner, from the window itself.
  const EventLog mouse = Mouse();
  EXPECT_EQ((EventLog{"R.move(W1,60,15)=2", "R.move(W1,330,255)=2", "R.up(W1,40,10,0)=2"}), mouse);
}

TEST_F(WindowTest, AMarkedEdgeResizesByWholeUnitsDownToTwenty) {
  auto window = MakeWindow(50, 40, 200, 150);
  MouseMove(100, 100);
  EXPECT_EQ(0, window->GetEdgeMarks());
  MouseMove(51, 100);  // x = 1 in the window: within frame width + 1
  EXPECT_EQ(kEdgeLeft, window->GetEdgeMarks());
  const auto pixels = Paint();
  EXPECT_TRUE(IsColour(At(pixels, 51, 100), VTR::Core::kColorRed)) << "the marked left side is red";
  EXPECT_TRUE(IsColour(At(pixels, 250, 100), VTR::Core::kColorBlack)) << "the right side is black";
  EXPECT_TRUE(IsColour(At(pixels, 150, 41), VTR::Core::kColorBlack)) << "the top side is black";
  MouseDown(51, 100);
  MouseMove(81, 100);
  const RectF r = window->GetRect();
  EXPECT_FLOAT_EQ(80, r.x);
  EXPECT_FLOAT_EQ(250, r.z) << "the right edge stays";
  EXPECT_FLOAT_EQ(40, r.y);
  EXPECT_FLOAT_EQ(190, r.w);
  MouseMove(300, 100);
  EXPECT_FLOAT_EQ(20, window->GetSize().x) << "never below 20 units";
  MouseUp(300, 100);
  EXPECT_EQ(0, window->GetEdgeMarks());
  // The content follows the new size.
  EXPECT_FLOAT_EQ(16, window->GetContentContainer()->GetSize().x);

  // A corner marks two edges; the bottom-right corner grows the window.
  auto other = MakeWindow(20, 20, 100, 100);
  MouseMove(119, 119);
  EXPECT_EQ(kEdgeRight | kEdgeBottom, other->GetEdgeMarks());
  MouseDown(119, 119);
  MouseMove(129, 139);
  MouseUp(129, 139);
  EXPECT_TRUE(Near(other->GetSize(), 110, 120));
  // Leaving clears the marks.
  MouseMove(118, 118);
  MouseMove(300, 230);
  EXPECT_EQ(0, other->GetEdgeMarks());
}

TEST_F(WindowTest, AFixedSizeWindowOnlyMoves) {
  auto window = MakeWindow(50, 40, 200, 150);
  window->SetOptionFlag(true);
  EXPECT_TRUE(window->GetOptionFlag());
  MouseMove(51, 100);
  EXPECT_EQ(0, window->GetEdgeMarks());
  MouseDown(51, 100);
  MouseMove(81, 110);
  MouseUp(81, 110);
  EXPECT_TRUE(Near(window->GetPosition(), 80, 50));
  EXPECT_TRUE(Near(window->GetSize(), 200, 150));
}

TEST_F(WindowTest, CaptionsBelowAHeldWindowFade) {
  auto below = MakeWindow(10, 10, 150, 100);
  auto above = MakeWindow(100, 60, 150, 100);
  Paint();
  ExpectColour({0.25f, 0.25f, 1.0f, 0.5f}, below->captions.back(), "idle, below");
  ExpectColour({0.25f, 0.25f, 1.0f, 0.5f}, above->captions.back(), "idle, on top");
  MouseMove(140, 70);
  MouseDown(140, 70);  // above's caption
  Paint();
  ExpectColour({0.25f, 0.25f, 0.6f, 0.3f}, below->captions.back(), "below a held window");
  ExpectColour({0.25f, 0.25f, 1.0f, 0.5f}, above->captions.back(), "the held window");
  MouseUp(140, 70);
  // A press on the lower window raises it.
  MouseMove(20, 15);
  MouseDown(20, 15);
  EXPECT_FALSE(below->GetNext()) << "raised to the top of its siblings";
  MouseUp(20, 15);
}

TEST_F(WindowTest, TheBackgroundAndFrameTellHeldAndTopmost) {
  auto below = MakeWindow(10, 10, 150, 100);
  auto above = MakeWindow(170, 10, 140, 100);
  auto pixels = Paint();
  // The frame: blue on top, grey below.
  EXPECT_TRUE(IsColour(At(pixels, 171, 60), VTR::Core::kColorBlue));
  EXPECT_TRUE(IsColour(At(pixels, 11, 60), VTR::Core::kColorGray));
  MouseMove(200, 15);
  MouseDown(200, 15);
  pixels = Paint();
  EXPECT_TRUE(IsColour(At(pixels, 171, 60), VTR::Core::kColorOrange)) << "orange while held";
  MouseUp(200, 15);
}

// A layer moved down (as below a menu bar) takes its windows with it once:
// the frame is drawn where the window is hit, not the layer's offset lower.
TEST_F(WindowTest, AMovedLayerDrawsItsWindowsWhereTheyAreHit) {
  Layer(0)->SetPosition(PointF(0, 30));
  auto window = MakeWindow(170, 10, 140, 100);
  const auto pixels = Paint();
  EXPECT_TRUE(IsColour(At(pixels, 171, 42), VTR::Core::kColorBlue)) << "the frame's top left, at 40";
  EXPECT_FALSE(IsColour(At(pixels, 171, 150), VTR::Core::kColorBlue)) << "nothing below the frame's bottom, 139";
  MouseMove(200, 45);
  MouseDown(200, 45);
  EXPECT_TRUE(IsColour(At(Paint(), 171, 42), VTR::Core::kColorOrange)) << "the caption is hit where it is drawn";
  MouseUp(200, 45);
}

TEST_F(WindowTest, TheCloseButtonHidesTheWindowAndTheReleaseReachesTheOwner) {
  auto window = MakeWindow(50, 40, 200, 150);
  const PointF at = window->GetCloseButton()->GetPosition();
  const int x = 50 + static_cast<int>(at.x) + 8, y = 40 + static_cast<int>(at.y) + 8;
  MouseMove(x, y);
  log_.clear();
  MouseDown(x, y);
  EXPECT_TRUE(window->IsVisible()) << "a press alone does not close";
  MouseUp(x, y);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_EQ((EventLog{"R.down(?,8,8,0)=2", "R.up(?,8,8,0)=2"}), Mouse()) << "the release still climbs to the owner";
  EXPECT_FALSE(GetCapturedComponent());
}

TEST_F(WindowTest, OnlyATitleDrawsTextInTheCaption) {
  auto untitled = MakeWindow(10, 10, 140, 60);
  auto titled = MakeWindow(160, 10, 140, 60);
  titled->SetTitle(L"題名 Title");
  EXPECT_EQ(L"題名 Title", std::wstring(titled->GetTitle().Data()));
  const auto pixels = Paint();
  auto whiteIn = [&](int left, int right) {
    int n = 0;
    for (int y = 13; y < 31; ++y)
      for (int x = left; x < right; ++x) n += IsWhite(At(pixels, x, y));
    return n;
  };
  EXPECT_EQ(0, whiteIn(14, 130)) << "an empty title draws no text";
  EXPECT_GT(whiteIn(164, 280), 20) << "the title is written in white";
}

TEST_F(WindowTest, APressOnTheCaptionStopsAFocusedEditsCaret) {
  auto window = MakeWindow(50, 40, 200, 150);
  EventLog editLog;
  auto edit = Factory<RecordingEdit>::Create(window->GetContentTarget(), "E", &editLog, Point2<float>(10, 10),
                                             Point2<float>(60, 20));
  Component::SetFocus(edit);
  PumpFor(700);
  EXPECT_NE(editLog.end(), std::find(editLog.begin(), editLog.end(), "E.timer(36884)=0")) << "the caret blinks";
  MouseMove(90, 50);
  MouseDown(90, 50);
  MouseUp(90, 50);
  EXPECT_EQ(window, Component::GetFocus());
  editLog.clear();
  PumpFor(1200);
  EXPECT_TRUE(editLog.empty()) << "no caret timer after the press";
}

TEST_F(WindowTest, ACopyHasItsOwnCloseButton) {
  auto window = MakeWindow(10, 10, 150, 100);
  window->SetTitle(L"A");
  window->SetOptionFlag(true);
  auto copy = std::dynamic_pointer_cast<Window>(window->Clone(nullptr, PointF(20, 20)));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetCloseButton());
  EXPECT_NE(window->GetCloseButton(), copy->GetCloseButton());
  EXPECT_EQ(copy, copy->GetCloseButton()->GetParent());
  EXPECT_NE(window->GetCloseButton()->GetUserID(), copy->GetCloseButton()->GetUserID());
  EXPECT_EQ(L"A", std::wstring(copy->GetTitle().Data()));
  EXPECT_TRUE(copy->GetOptionFlag());
  EXPECT_TRUE(Near(copy->GetPosition(), 30, 30));
}

}  // namespace

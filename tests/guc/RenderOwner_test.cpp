// The scrollable view: which bars the content needs (each bar's room can
// make the other one necessary), where bars, content box and inner layer
// go, scrolling through the value messages, culling inside the box, copies,
// and a pixel check of the scrolled part of a large child.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Palette.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_RenderOwner.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/PixelTestParts.h"
#include "tests/guc/RecordingComponent.h"

namespace {

using guctest::EventLog;
using guctest::IsColour;
using guctest::RecordingComponent;
using guctest::Swatch;
using VTR::Core::Factory;
using namespace VTR::GUC;

// Rects hold edges, not sizes: x and y are the left top corner, z and w the right bottom one. The
// tolerance absorbs float rounding in the layout, and a NaN edge compares false, so it fails the
// check.
bool SameRect(const RectF& a, const RectF& b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f &&
         std::fabs(a.w - b.w) < 1e-4f;
}

class RenderOwnerTest : public guctest::GucFrameTest {
 protected:
  // 200 x 150 with frame width 2: the view is (2, 2, 198, 148), 196 x 146.
  std::shared_ptr<RenderOwner> MakeView(float w = 200, float h = 150) {
    // The frame takes 2 on each side, so the inner size is the outer one less 4: a 100 x 80 view
    // keeps 96 x 76 and, placed at (10, 10), shows its content from (12, 12) on.
    return Factory<RenderOwner>::Create(Level0(), PointF(10, 10), PointF(w, h), PointF(2, 2), PointF(w - 4, h - 4));
  }
};

TEST_F(RenderOwnerTest, BarsAppearOnlyWhenTheContentNeedsThem) {
  auto view = MakeView();
  // Both bars must exist from construction, shown or not, because the loop below dereferences them
  // for small contents too.
  ASSERT_TRUE(view->GetHorizontalScrollBar() && view->GetVerticalScrollBar() && view->GetContentContainer());
  EXPECT_EQ(3, view->GetClassLevel());
  EXPECT_TRUE(view->IsDrawFrame());
  EXPECT_FALSE(view->IsDrawBackground() || view->IsDrawContent());
  // The view's shortcuts must name the very objects its box holds; a shortcut to another layer
  // would attach children outside the box.
  EXPECT_EQ(view->GetContentContainer()->GetLayer(), view->GetContentTarget());
  EXPECT_EQ(view->GetContentContainer()->GetTarget(), view->GetContentTargetField());

  struct Case {
    float w, h;
    bool h_bar, v_bar;
    const char* why;
  };
  // One view runs through the rows in order, so each starts with the bars of the row before, and
  // the last checks that they go away again. For 197 x 140 the width needs the horizontal bar,
  // which leaves 146 - 18 = 128 of height, less than 140, so the vertical bar follows. For 190 x
  // 147 the vertical bar leaves 196 - 18 = 178 of width, less than 190.
  const Case cases[] = {
      {196, 146, false, false, "exactly the view"},
      {197, 100, true, false, "one unit wider"},
      {100, 147, false, true, "one unit taller"},
      {197, 140, true, true, "fits in height only without the horizontal bar"},
      {190, 147, true, true, "fits in width only without the vertical bar"},
      {1, 1, false, false, "back to small"},
  };
  for (const Case& c : cases) {
    view->SetContentSize(PointF(c.w, c.h));
    auto hb = view->GetHorizontalScrollBar();
    auto vb = view->GetVerticalScrollBar();
    EXPECT_EQ(c.h_bar, hb->IsVisible()) << c.why;
    EXPECT_EQ(c.v_bar, vb->IsVisible()) << c.why;
    // Bars are 18 thick; the content box takes what they leave.
    const float right = 198 - (c.v_bar ? 18 : 0), bottom = 148 - (c.h_bar ? 18 : 0);
    EXPECT_TRUE(SameRect(RectF(2, 2, right, bottom), view->GetContentContainer()->GetRect())) << c.why;
    // Hidden bars are laid out as well: with neither shown, the horizontal one lies at (2, 148,
    // 198, 166), just past the view. With both shown, right is 180 and bottom 130, and the 18 x 18
    // corner belongs to neither.
    EXPECT_TRUE(SameRect(RectF(2, bottom, right, bottom + 18), hb->GetRect())) << c.why;
    EXPECT_TRUE(SameRect(RectF(right, 2, right + 18, bottom), vb->GetRect())) << c.why;
    // The maximum is the whole content and the page its visible part, so the largest scroll value
    // is their difference.
    EXPECT_FLOAT_EQ(c.w, hb->GetMax());
    EXPECT_FLOAT_EQ(right - 2, hb->GetPage()) << c.why;
    EXPECT_FLOAT_EQ(bottom - 2, vb->GetPage()) << c.why;
    EXPECT_FLOAT_EQ(c.w, view->GetContentSize().x);
  }
}

TEST_F(RenderOwnerTest, TheInnerLayerSitsAtMinusTheScrollValues) {
  auto view = MakeView(100, 150);
  view->SetContentSize(PointF(400, 100));
  view->GetHorizontalScrollBar()->SetValue(30, true);
  EXPECT_FLOAT_EQ(-30, view->GetContentTarget()->GetPosition().x) << "the bar's message scrolls";
  // The value 30 is still below the new limit of 200 - 96 = 104, so this change must not move the
  // layer.
  view->SetContentSize(PointF(200, 100));
  EXPECT_FLOAT_EQ(-30, view->GetContentTarget()->GetPosition().x);
  EXPECT_FLOAT_EQ(0, view->GetContentTarget()->GetPosition().y);
  // A narrower content clamps the value, and the layer follows; the box
  // renders the newly shown part although its own rect stays.
  Paint();
  // The content is still wider than 96, so the bar stays and the box keeps its rect; the dirty
  // flag checked below cannot come from a change of size.
  view->SetContentSize(PointF(120, 100));
  EXPECT_FLOAT_EQ(120 - 96, view->GetHorizontalScrollBar()->GetValue());
  EXPECT_FLOAT_EQ(-24, view->GetContentTarget()->GetPosition().x);
  EXPECT_TRUE(view->GetContentContainer()->IsDirty());
  // 90 fits into 96, so no scroll range is left and the value falls to 0.
  view->SetContentSize(PointF(90, 100));
  EXPECT_FLOAT_EQ(0, view->GetHorizontalScrollBar()->GetValue());
  EXPECT_FLOAT_EQ(0, view->GetContentTarget()->GetPosition().x);
  // A resize keeps the content size and lays the view out again.
  view->SetContentSize(PointF(300, 300));
  view->SetSize(PointF(250, 200));
  // The frame leaves 248 x 198 as right and bottom edges, and a content of 300 x 300 needs both
  // bars, which take 18 from each.
  EXPECT_TRUE(SameRect(RectF(2, 2, 230, 180), view->GetContentContainer()->GetRect()));
  EXPECT_FLOAT_EQ(300, view->GetContentSize().x);
}

TEST_F(RenderOwnerTest, AValueChangedInsideReappliesTheScrollAndPassesOn) {
  EventLog log;
  auto owner = Factory<RecordingComponent>::Create(Level0(), "R", &log, VTR::Core::Point2<float>(0, 0),
                                                   VTR::Core::Point2<float>(300, 200));
  // The recording component is the view's parent, so messages that the view passes on end up in
  // the log.
  auto view = Factory<RenderOwner>::Create(owner, PointF(10, 10), PointF(100, 100), PointF(2, 2), PointF(96, 96));
  view->SetContentSize(PointF(300, 300));
  view->GetVerticalScrollBar()->SetValue(40, true);
  // A value control inside the content (here a bar of its own).
  auto inner = Factory<ScrollBar>::Create(view->GetContentTarget(), PointF(0, 0), PointF(80, 18), false);
  inner->SetAll(0, 0, 100, 1, 10);
  // The layer is moved off its place and the box marked as drawn, so that the checks below can
  // pass only if the inner bar's message makes the view apply its scroll values again.
  view->GetContentTarget()->SetPosition(PointF(7, 7));
  view->GetContentContainer()->ClearDirty();
  log.clear();
  inner->SetValue(5, true);
  // Other handlers may log too; only the message lines, in their order, are compared.
  log.erase(std::remove_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.find(".message(") == std::string::npos; }),
            log.end());
  EXPECT_FLOAT_EQ(0, view->GetContentTarget()->GetPosition().x);
  EXPECT_FLOAT_EQ(-40, view->GetContentTarget()->GetPosition().y);
  EXPECT_TRUE(view->GetContentContainer()->IsDirty());
  // The source reads "?" because the inner bar is no recording component and has no registered
  // name; the result 2 is the recorder's default answer.
  EXPECT_EQ((EventLog{"R.message(?,36865)=2", "R.message(?,36866)=2", "R.message(?,36867)=2"}), log)
      << "every value message reaches the view's owner";
}

TEST_F(RenderOwnerTest, TheScrolledPartOfALargeChildShows) {
  auto view = MakeView(100, 80);  // at (10, 10); the view from (12, 12)
  auto big = Factory<Swatch>::Create(view->GetContentTarget(), PointF(0, 0), PointF(60, 300), VTR::Core::kColorRed);
  auto right =
      Factory<Swatch>::Create(view->GetContentTarget(), PointF(60, 0), PointF(240, 300), VTR::Core::kColorBlue);
  view->SetContentSize(PointF(300, 300));
  auto pixels = Paint();
  EXPECT_TRUE(IsColour(At(pixels, 13, 13), VTR::Core::kColorRed));
  // The box starts at 12, so this pixel is at 61 in the layer, one past the edge between red and
  // blue at 60.
  EXPECT_TRUE(IsColour(At(pixels, 13 + 60, 13), VTR::Core::kColorBlue));
  view->GetHorizontalScrollBar()->SetValue(60, true);
  pixels = Paint();
  EXPECT_TRUE(IsColour(At(pixels, 13, 13), VTR::Core::kColorBlue)) << "scrolled by 60: the blue child at the left";
  // The box never draws outside itself: below the view lies the bar.
  EXPECT_FALSE(IsColour(At(pixels, 50, 80), VTR::Core::kColorBlue));
}

TEST_F(RenderOwnerTest, ChildrenWhollyOutsideTheBoxAreNotDrawn) {
  auto view = MakeView(100, 80);
  auto inside = Factory<Swatch>::Create(view->GetContentTarget(), PointF(0, 0), PointF(10, 10), VTR::Core::kColorRed);
  auto below = Factory<Swatch>::Create(view->GetContentTarget(), PointF(0, 500), PointF(10, 10), VTR::Core::kColorRed);
  // The child starts at 96, the full inner width, so without a vertical bar it shares just an edge
  // with the box and no area.
  auto touching =
      Factory<Swatch>::Create(view->GetContentTarget(), PointF(96, 0), PointF(10, 10), VTR::Core::kColorRed);
  view->Redraw();
  Paint();
  EXPECT_EQ(1, inside->draws);
  EXPECT_EQ(0, below->draws);
  EXPECT_EQ(1, touching->draws) << "a child touching the box is drawn";
  // The view being redrawn re-renders its box once.
  const std::uint64_t start = RenderBox::GetRenderCount();
  view->Redraw();
  Paint();
  Paint();
  // The count is shared by all boxes, so only its growth is compared. The second paint must find
  // the box clean and add nothing.
  EXPECT_EQ(start + 1, RenderBox::GetRenderCount());
  EXPECT_EQ(2, inside->draws);
}

TEST_F(RenderOwnerTest, ACopyRelinksContentAndBars) {
  auto view = MakeView();
  auto child = Factory<Swatch>::Create(view->GetContentTarget(), PointF(5, 5), PointF(10, 10), VTR::Core::kColorRed);
  view->SetContentSize(PointF(500, 500));
  auto copy = std::dynamic_pointer_cast<RenderOwner>(view->Clone(Level0(), PointF(0, 0)));
  ASSERT_TRUE(copy);
  const std::shared_ptr<Component> parts[3][2] = {
      {view->GetContentContainer(), copy->GetContentContainer()},
      {view->GetHorizontalScrollBar(), copy->GetHorizontalScrollBar()},
      {view->GetVerticalScrollBar(), copy->GetVerticalScrollBar()},
  };
  // Each part must be a new object under the copy; a pointer kept from the source would let one
  // view scroll the other.
  for (const auto& p : parts) {
    ASSERT_TRUE(p[1]);
    EXPECT_NE(p[0], p[1]);
    EXPECT_EQ(copy, p[1]->GetParent());
    EXPECT_NE(p[0]->GetUserID(), p[1]->GetUserID()) << "a fresh default user id";
  }
  ASSERT_TRUE(copy->GetContentTarget());
  EXPECT_EQ(copy->GetContentContainer()->GetLayer(), copy->GetContentTarget());
  EXPECT_TRUE(copy->GetContentTarget()->GetFirstChild()) << "the scrolled children come along";
  EXPECT_FLOAT_EQ(500, copy->GetContentSize().x);
  // The copy scrolls through its own bars.
  copy->GetHorizontalScrollBar()->SetValue(20, true);
  EXPECT_FLOAT_EQ(-20, copy->GetContentTarget()->GetPosition().x);
  EXPECT_FLOAT_EQ(0, view->GetContentTarget()->GetPosition().x);
}

TEST_F(RenderOwnerTest, GetRenderOwnerFindsTheNearestScrollableView) {
  auto view = MakeView();
  auto child = Factory<Swatch>::Create(view->GetContentTarget(), PointF(5, 5), PointF(10, 10), VTR::Core::kColorRed);
  // The search starts at the component itself, so a view is its own answer. The swatch gets there
  // through the inner layer and the box, while a component outside any view, or a null one, gives
  // null.
  EXPECT_EQ(view, GetRenderOwner(view));
  EXPECT_EQ(view, GetRenderOwner(child));
  EXPECT_EQ(view, GetRenderOwner(view->GetContentContainer()));
  EXPECT_FALSE(GetRenderOwner(Level0()));
  EXPECT_FALSE(GetRenderOwner(ComponentPtr()));
}

}  // namespace

// The scroll button without a frame window: construction, the stored
// setters and the style flag of the argument-list constructor.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/ValueMessageLog.h"
#include "win/VTR_WIN_Input.h"

using namespace VTR::GUC;
using namespace guc_test;
using guctest::ValueMessageLog;

// Checks a two-part button that raises or lowers a number by click, drag and wheel, first called
// directly and then driven through a test frame. A left press steps the value at once and hides
// the cursor, moves change it further, and the release commits it and shows the cursor again. The
// button reports to a message log that is its parent, and Take empties that log between steps. The
// cursor's display counter lives outside the button, so the fixture compares it before and after
// each test.
TEST(ScrollButton, ConstructionClampsTheValueAndSizesTheHalves) {
  auto root = MakeRoot();
  auto stacked = Make<ScrollButton>(root, PointF(0, 0), -1.0, 1.0, 5.0, 0.1, 0, PointF(16, 10));
  EXPECT_EQ(stacked->GetValue(), 1.0);
  EXPECT_EQ(stacked->GetSize(), PointF(16, 20));
  EXPECT_TRUE(stacked->IsDragging()) << "(0, 0) before the first press is not the no-drag marker";

  // Style 5 is binary 101, and this constructor keeps just the lowest bit, which puts the halves
  // side by side: 2 * 16 = 32 wide and 10 high.
  auto side = Make<ScrollButton>(root, PointF(0, 0), -1.0, 1.0, 0.0, 0.1, 5, PointF(16, 10));
  EXPECT_EQ(side->GetStyle(), 1);
  EXPECT_EQ(side->GetSize(), PointF(32, 10));

  // Unlike the constructor, the setter lets 5000 stand above the maximum of 1.
  side->SetValue(5000);
  EXPECT_EQ(side->GetValue(), 5000.0);
}

// --- through the test frame ------------------------------------------------------------

namespace {

// The display counter, read without changing it.
int CursorCount() {
  ::ShowCursor(TRUE);
  // ShowCursor returns the counter after its change, so one up and one down restores it and yields
  // the starting count. Going up first keeps a visible cursor from being hidden in between.
  return ::ShowCursor(FALSE);
}

class ScrollButtonFrame : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    cursorAtStart_ = CursorCount();
    log_ = Make<ValueMessageLog>(Level0(), PointF(0, 0), PointF(300, 220));
    // Halves 20 x 10, stacked: the first (raising) half is y 100..110.
    button_ = Make<ScrollButton>(log_, PointF(100, 100), -999.999, 999.999, 1.0, 0.01, 0, PointF(20, 10));
  }
  void TearDown() override {
    // The button has to go before the counter is compared, since its destruction may still have a
    // hidden cursor to give back.
    button_.reset();
    log_.reset();
    EXPECT_EQ(cursorAtStart_, CursorCount()) << "the cursor's display counter drifted";
    GucFrameTest::TearDown();
  }
  // Returns what was logged since the log was last emptied, so an expectation covers only the
  // steps just before it.
  std::string Take() {
    std::string s = log_->Text();
    log_->messages.clear();
    return s;
  }

  int cursorAtStart_ = 0;
  std::shared_ptr<ValueMessageLog> log_;
  std::shared_ptr<ScrollButton> button_;
};

}  // namespace

TEST_F(ScrollButtonFrame, AClickStepsByHalfAndTheReleaseCommits) {
  MouseMove(110, 103);
  MouseDown(110, 103);
  EXPECT_EQ(Take(), "36865:-/1 36866:1.01/1");
  EXPECT_EQ(button_->GetHalfState(0), ScrollButton::Pressed);
  EXPECT_EQ(button_->GetHalfState(1), ScrollButton::Dimmed);
  EXPECT_TRUE(button_->IsDragging());
  EXPECT_EQ(cursorAtStart_ - 1, CursorCount()) << "hidden while pressed";
  MouseUp(110, 103);
  EXPECT_EQ(Take(), "36867:1.01/-");
  EXPECT_FALSE(button_->IsDragging());
  EXPECT_EQ(cursorAtStart_, CursorCount());
  EXPECT_EQ(GetHoveredComponent(), button_);
  EXPECT_EQ(button_->GetHalfState(0), ScrollButton::Hover);

  MouseDown(110, 116);
  MouseUp(110, 116);
  EXPECT_EQ(Take(), "36865:-/1.01 36866:1/1.01 36867:1/-") << "the second half lowers";
  for (const auto& m : log_->messages) EXPECT_EQ(m.source, button_.get());
}

// Movement counts from the press point, because the cursor is put back there after a move: 1.01 +
// 25 * 0.01 = 1.26, then 10 down gives 1.16. Counted from y 78, the second move would be 35 down
// and give 0.91.
TEST_F(ScrollButtonFrame, ADragFollowsThePointerWhileTheCursorStaysPut) {
  MouseMove(110, 103);
  MouseDown(110, 103);
  Take();
  MouseMove(110, 78);  // 25 pixels up
  // Handles what the cursor's return may have queued, so the checks below also show that the
  // return itself changes no value.
  PumpPending();
  EXPECT_NEAR(button_->GetValue(), 1.26, 1e-9);
  EXPECT_EQ(Take(), "36866:1.26/1.01");
  EXPECT_EQ(VTR::WIN::Input::GetMousePos(), (VTR::Core::Point2<int>(110, 103))) << "the cursor went back";
  MouseMove(110, 113);  // then 10 down from the press point
  PumpPending();
  EXPECT_NEAR(button_->GetValue(), 1.16, 1e-9);
  EXPECT_EQ(button_->GetHalfState(0), ScrollButton::Dimmed);
  EXPECT_EQ(button_->GetHalfState(1), ScrollButton::Pressed);
  MouseUp(110, 103);
  EXPECT_EQ(Take(), "36866:1.16/1.26 36867:1.16/-");
}

// A notch is ten steps, 10 * 0.01 = 0.1, and is complete in itself: it commits without any
// release. After a downward notch the lower half shows as pressed although no button is held.
TEST_F(ScrollButtonFrame, WheelNotchesMoveTenSteps) {
  MouseMove(110, 103);
  Wheel(120);
  EXPECT_NEAR(button_->GetValue(), 1.1, 1e-9);
  EXPECT_EQ(Take(), "36865:-/1 36866:1.1/1 36867:1.1/-");
  Wheel(-120);
  Wheel(-120);
  EXPECT_NEAR(button_->GetValue(), 0.9, 1e-9);
  EXPECT_EQ(button_->GetHalfState(0), ScrollButton::Dimmed);
  EXPECT_EQ(button_->GetHalfState(1), ScrollButton::Pressed);
}

TEST_F(ScrollButtonFrame, LimitsClampOnTheNextClickAndDimTheirHalf) {
  button_->SetValue(5000);
  EXPECT_EQ(button_->GetValue(), 5000) << "the setter only stores";
  EXPECT_TRUE(log_->messages.empty());
  MouseMove(110, 103);
  // The click steps up from 5000 and clamps to 999.999, the maximum itself, so an exact comparison
  // holds.
  MouseDown(110, 103);
  MouseUp(110, 103);
  EXPECT_EQ(button_->GetValue(), 999.999);
  Take();
  MouseDown(110, 103);
  EXPECT_EQ(Take(), "36865:-/999.999 36866:999.999/999.999") << "at the maximum the value stays";
  EXPECT_EQ(button_->GetHalfState(1), ScrollButton::Dimmed);
  MouseUp(110, 103);
}

TEST_F(ScrollButtonFrame, OnlyTheLeftButtonStartsADragAndAStrayReleaseKeepsTheCounter) {
  MouseMove(110, 103);
  // Button 2 neither steps on the press nor commits on the release.
  MouseDown(110, 103, 2);
  MouseUp(110, 103, 2);
  EXPECT_TRUE(log_->messages.empty());
  EXPECT_EQ(button_->GetValue(), 1.0);
  // A release with no press of its own: still committed, but the cursor's
  // counter is left alone.
  MouseUp(110, 103);
  EXPECT_EQ(Take(), "36867:1/-");
  EXPECT_EQ(cursorAtStart_, CursorCount());
  // The next drag hides the cursor again.
  MouseDown(110, 103);
  EXPECT_EQ(cursorAtStart_ - 1, CursorCount());
  MouseUp(110, 103);
}

TEST_F(ScrollButtonFrame, FrameIsBlackOrGreenWhenHovered) {
  // The frame band lies one pixel inside the rect: column 101 on the left.
  auto px = Paint();
  const std::uint32_t idle = At(px, 101, 110);
  EXPECT_LT(idle & 0xFF, 30u);
  EXPECT_LT((idle >> 8) & 0xFF, 30u);
  EXPECT_LT((idle >> 16) & 0xFF, 30u);
  MouseMove(110, 103);
  px = Paint();
  const std::uint32_t hovered = At(px, 101, 110);
  EXPECT_LT(hovered & 0xFF, 30u);
  EXPECT_NEAR(static_cast<int>((hovered >> 8) & 0xFF), 128, 3);
  EXPECT_LT((hovered >> 16) & 0xFF, 30u);
  // The halves fill the content.
  EXPECT_NE(At(px, 110, 105), At(px, 5, 235));
  // The point (5, 235) lies below the log's bottom edge at 220, so it serves as the background to
  // compare with.
  EXPECT_NE(At(px, 110, 115), At(px, 5, 235));
}

TEST_F(ScrollButtonFrame, HorizontalDragAndCopies) {
  ScrollButton::Param record;
  record.parent = log_;
  record.position = PointF(150, 100);
  record.minimum = 0;
  record.maximum = 10;
  record.value = 5;
  record.step = 0.5;
  record.style = 3;  // side by side, horizontal drag
  record.halfSize = PointF(10, 20);
  auto side = Make<ScrollButton>(record);
  EXPECT_EQ(side->GetStyle(), 3) << "the record form keeps the whole style";
  EXPECT_EQ(side->GetSize(), PointF(20, 20));
  MouseMove(155, 110);
  MouseDown(155, 110);  // the left half raises
  EXPECT_EQ(side->GetValue(), 5.5);
  // 5.5 + 4 * 0.5 = 7.5; these numbers are exact in binary, so no tolerance is needed.
  MouseMove(159, 130);  // 4 right: the vertical movement does not count
  EXPECT_EQ(side->GetValue(), 7.5);
  MouseUp(155, 110);
  Take();

  auto copy = std::dynamic_pointer_cast<ScrollButton>(side->Clone(log_, PointF(0, 30)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetValue(), 7.5);
  EXPECT_EQ(copy->GetStyle(), 3);
  EXPECT_EQ(copy->GetStep(), 0.5);
  // Clone's point is an offset from the original: y 100 + 30 = 130.
  EXPECT_EQ(copy->GetRect(), RectF(150, 130, 170, 150));
  // A newly constructed button reports a drag, but the copy of a released one must not.
  EXPECT_FALSE(copy->IsDragging());
}

TEST_F(ScrollButtonFrame, ButtonDestroyedInADragGivesTheCursorBack) {
  MouseMove(110, 103);
  MouseDown(110, 103);
  EXPECT_EQ(cursorAtStart_ - 1, CursorCount());
  // Detaching first takes the button out of its parent, so that the reset can destroy it while the
  // press is still open.
  button_->Detach(false);
  button_.reset();
  EXPECT_EQ(cursorAtStart_, CursorCount());
  // This release finds no button; the check at teardown shows that the counter is not raised a
  // second time.
  MouseUp(110, 103);
}

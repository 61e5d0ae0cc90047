// The scroll bar without a frame window: values, clamping and snapping,
// steps by the wheel, the value messages to the owner, the thumb's geometry
// and the forced thickness.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/ValueMessageLog.h"
#include "win/VTR_WIN_Input.h"

using namespace VTR::GUC;
using namespace guc_test;
using guctest::ValueMessageLog;

// Checks a scroll bar in two ways: the first tests call it directly under a bare root component,
// and the later ones drive it with simulated mouse input through a test frame. Values go in
// through SetAll or SetValue and come back from GetValue after snapping and clamping. Where
// messages matter, the bar is a child of a message log, which records them as id:new/old text,
// with a dash for a value the message does not carry. The log keeps gathering until it is cleared,
// so a test clears it before the step it measures.
TEST(ScrollBar, ValuesSnapAndClamp) {
  struct Case {
    float min, max, page, step, v;
    bool snap;
    float expected;
  };
  // A snapped value is cut down to a step, not rounded: 42.7 with step 1 gives 42, and 13 with
  // step 2.5 gives 12.5. The upper limit is maximum minus page, so 95 with page 10 becomes 90.
  // With page 200 that limit would be -100, below the minimum, and the minimum wins.
  const Case cases[] = {
      {0, 100, 10, 1, 95, true, 90},        {0, 100, 10, 1, -3, true, 0},        {0, 100, 10, 1, 42.7f, true, 42},
      {0, 100, 10, 1, 42.7f, false, 42.7f}, {0, 100, 20, 2.5f, 13, true, 12.5f}, {0, 100, 20, 2.5f, 1000, true, 80},
      {0, 100, 200, 1, 50, true, 0},  // a page longer than the range pins the minimum
  };
  auto root = MakeRoot();
  for (const Case& c : cases) {
    auto bar = Make<ScrollBar>(root, PointF(0, 0), PointF(18, 200), true);
    // SetAll takes value, minimum, maximum, step and page, while the table rows list the page
    // before the step, so the two swap places here.
    bar->SetAll(0, c.min, c.max, c.step, c.page);
    bar->SetValue(c.v, c.snap);
    EXPECT_FLOAT_EQ(bar->GetValue(), c.expected) << c.v << " page " << c.page << " step " << c.step;
  }
}

// A negative delta raises the value, and 120 is one notch: from 48 with step 24, -120 gives 72.
// Four steps per notch the other way would reach -48 and stop at 0. From 50 the sum 74 snaps down
// to 72. Ten notches would reach 288 and end at 200, which is no multiple of 24, so the limit
// itself is not snapped.
TEST(ScrollBar, AWheelNotchMovesBackByItsStepsSnappedAndClamped) {
  struct Case {
    float value, step;
    int delta;
    float stepsPerNotch, expected;
  };
  // Range 0-240, page 40: the value stays within 0-200.
  const Case cases[] = {
      {48, 24, -120, 1, 72},  {48, 24, 120, 1, 24},  {48, 24, -240, 1, 96},   {48, 24, 120, 4, 0},
      {48, 24, -120, 4, 144}, {50, 24, -120, 1, 72}, {48, 24, -1200, 1, 200}, {48, 24, 0, 1, 48},
  };
  auto root = MakeRoot();
  auto log = Make<ValueMessageLog>(root, PointF(0, 0), PointF(300, 300));
  for (const Case& c : cases) {
    auto bar = Make<ScrollBar>(log, PointF(0, 0), PointF(18, 200), true);
    bar->SetAll(c.value, 0, 240, c.step, 40);
    // Cleared after SetAll so that the count covers StepByWheel alone. The row with delta 0 must
    // give three messages too, although its value stays 48.
    log->messages.clear();
    bar->StepByWheel(c.delta, c.stepsPerNotch);
    EXPECT_FLOAT_EQ(bar->GetValue(), c.expected) << c.value << " delta " << c.delta << " x" << c.stepsPerNotch;
    EXPECT_EQ(log->messages.size(), 3u) << "the value messages, as an arrow click sends them";
  }
}

TEST(ScrollBar, SettersKeepTheRangeOrderedAndSetAllSendsNothing) {
  auto root = MakeRoot();
  auto log = Make<ValueMessageLog>(root, PointF(0, 0), PointF(300, 300));
  auto bar = Make<ScrollBar>(log, PointF(0, 0), PointF(200, 18), false);
  bar->SetAll(70, 0, 100, 1, 10);
  EXPECT_EQ(bar->GetValue(), 70);
  bar->SetAll(95, 0, 100, 1, 10);
  EXPECT_EQ(bar->GetValue(), 90) << "SetAll clamps";
  // With page 10 the upper limit would be 150 - 10 = 140, below the new minimum, so the value
  // follows the minimum to 150.
  bar->SetMin(150);
  EXPECT_EQ(bar->GetMax(), 150) << "a minimum above the maximum lifts it";
  EXPECT_EQ(bar->GetValue(), 150);
  bar->SetMax(-5);
  EXPECT_EQ(bar->GetMin(), -5) << "a maximum below the minimum lowers it";
  bar->SetStep(1e-7f);
  EXPECT_EQ(bar->GetStep(), 1) << "a tiny step is refused";
  bar->SetStep(0.5f);
  EXPECT_EQ(bar->GetStep(), 0.5f);
  bar->SetPage(3);
  EXPECT_EQ(bar->GetPage(), 3);
  EXPECT_TRUE(log->messages.empty()) << log->Text();

  // The range has shrunk to the single point -5, so the request for 1 ends at -5, and old and new
  // are equal. The three messages carry the old value, then new and old, then the new value alone.
  bar->SetValue(1, true);
  EXPECT_EQ(log->Text(), "36865:-/-5 36866:-5/-5 36867:-5/-") << "sent even without a change";
  for (const auto& m : log->messages) EXPECT_EQ(m.source, bar.get());
}

// The expected lengths fit T * (page + step) / (range + step): with T = 200, page 10, step 1 and
// range 100 that is 200 * 11 / 101, about 21.8. The offset fits T * value / (range + step), about
// 178.2 at value 90, so the thumb then ends exactly at the track's end. With an empty range and
// page 0 the step leaves 1 / 1, a full track, instead of zero over zero.
TEST(ScrollBar, ThumbGeometry) {
  auto root = MakeRoot();
  struct Case {
    const char* name;
    float length, value, min, max, step, page;
    RectF expected;  // along the axis of a horizontal bar; frame width 1 inset
  };
  // Track T = length - 36; thumb from s to s + len + 2, inset by 1.
  const Case cases[] = {
      {"start", 236, 0, 0, 100, 1, 10, RectF(18, 1, 17 + 200 * 11 / 101.0f + 1, 17)},
      {"end", 236, 90, 0, 100, 1, 10, RectF(17 + 200 - 200 * 11 / 101.0f + 1, 1, 17 + 200 + 1, 17)},
      {"never shorter than 5", 236, 0, 0, 100000, 1, 1, RectF(18, 1, 17 + 5 + 1, 17)},
      {"range equal to the page fills the track", 236, 0, 0, 50, 1, 50, RectF(18, 1, 17 + 200 + 1, 17)},
      {"empty range fills the track", 236, 0, 0, 0, 1, 0, RectF(18, 1, 17 + 200 + 1, 17)},
  };
  for (const Case& c : cases) {
    auto bar = Make<ScrollBar>(root, PointF(0, 0), PointF(c.length, 18), false);
    bar->SetAll(c.value, c.min, c.max, c.step, c.page);
    const RectF r = bar->GetThumbRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(r.z, c.expected.z, 1e-3) << c.name;
    EXPECT_NEAR(r.w, c.expected.w, 1e-3) << c.name;
    // The minimum holds for the inset rect itself: in the third row the share is 200 * 2 / 100001,
    // far below one pixel, yet the thumb spans 18 to 23.
    EXPECT_GE(r.z - r.x, 5.0f) << c.name;
    // The thumb component must already sit at the reported rect, with no layout call needed after
    // SetAll.
    EXPECT_EQ(bar->GetThumb()->GetRect(), r) << c.name;
  }
}

// Each arrow is 17 long and lies 1 from its end: at length 120 the far one runs from 120 - 18 =
// 102 to 120 - 1 = 119, so a resize has to move it. The thickness is corrected by SetSize and not
// by construction.
TEST(ScrollBar, ThicknessIsForcedAndArrowsArePlaced) {
  auto root = MakeRoot();
  auto v = Make<ScrollBar>(root, PointF(0, 0), PointF(18, 100), true);
  v->SetSize(PointF(30, 120));
  EXPECT_EQ(v->GetSize(), PointF(18, 120)) << "a vertical bar resized to 30 wide becomes 18";
  EXPECT_EQ(v->GetDecrementButton()->GetRect(), RectF(1, 1, 17, 18));
  EXPECT_EQ(v->GetIncrementButton()->GetRect(), RectF(1, 102, 17, 119));
  EXPECT_EQ(v->GetDecrementButton()->GetDirection(), ArrowDirection::Up);
  EXPECT_EQ(v->GetIncrementButton()->GetDirection(), ArrowDirection::Down);

  auto h = Make<ScrollBar>(root, PointF(0, 0), PointF(100, 40), false);
  EXPECT_EQ(h->GetSize(), PointF(100, 40)) << "construction keeps the size given";
  h->SetSize(PointF(100, 30));
  EXPECT_EQ(h->GetSize(), PointF(100, 18));
  EXPECT_EQ(h->GetDecrementButton()->GetRect(), RectF(1, 1, 18, 17));
  EXPECT_EQ(h->GetIncrementButton()->GetRect(), RectF(82, 1, 99, 17));
  EXPECT_EQ(h->GetDecrementButton()->GetDirection(), ArrowDirection::Left);
}

TEST(ScrollBar, CopyRelinksItsButtons) {
  auto root = MakeRoot();
  auto bar = Make<ScrollBar>(root, PointF(0, 0), PointF(150, 18), false);
  bar->SetAll(20, 0, 100, 2, 10);
  auto copy = std::dynamic_pointer_cast<ScrollBar>(bar->Clone(root, PointF(0, 30)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetValue(), 20);
  EXPECT_EQ(copy->GetStep(), 2);
  ASSERT_TRUE(copy->GetThumb());
  // A copy still holding the original's thumb would move the wrong bar's part, so the pointer must
  // differ and its parent must be the copy.
  EXPECT_NE(copy->GetThumb(), bar->GetThumb());
  EXPECT_EQ(copy->GetThumb()->GetParent(), copy);
  EXPECT_EQ(copy->GetDecrementButton()->GetParent(), copy);
  EXPECT_EQ(copy->GetIncrementButton()->GetParent(), copy);
  // The thumb and two arrows make three; a higher count would mean the copy carries spare parts.
  EXPECT_EQ(copy->GetChildCount(), 3u);
}

// A bar 30 long has 30 - 36 = -6 pixels of track, so scaling the drag by the track's length makes
// no sense. The value must stay 0 and the thumb's rect finite.
TEST(ScrollBar, ABarWithoutATrackIgnoresAThumbDrag) {
  auto root = MakeRoot();
  auto bar = Make<ScrollBar>(root, PointF(0, 0), PointF(30, 18), false);
  bar->SetAll(0, 0, 100, 1, 10);
  // The handlers are called by hand here, so the held button is recorded in the input state first
  // and taken back after the move.
  VTR::WIN::Input::zzz_::RecordButtonDown(0);
  int left = 0;
  bar->OnMouseDown(bar->GetThumb(), 2, 2, left);
  bar->OnMouseMove(bar->GetThumb(), 40, 2);
  VTR::WIN::Input::zzz_::RecordButtonUp(0);
  EXPECT_EQ(bar->GetValue(), 0);
  const RectF r = bar->GetThumbRect();
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.z));
  // The capture is not part of the bar; clearing it keeps a drag begun here from reaching later
  // tests.
  SetCapture(nullptr);
}

// --- through the test frame ------------------------------------------------------------

class ScrollBarFrame : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    log_ = Make<ValueMessageLog>(Level0(), PointF(0, 0), PointF(300, 220));
    // Frame space = owner space: the bar's track is x 28..228 (T = 200).
    bar_ = Make<ScrollBar>(log_, PointF(10, 10), PointF(236, 18), false);
  }
  void TearDown() override {
    // The components are let go before the base class takes the frame down.
    bar_.reset();
    log_.reset();
    GucFrameTest::TearDown();
  }
  std::shared_ptr<ValueMessageLog> log_;
  std::shared_ptr<ScrollBar> bar_;
};

// In the frame the increment arrow covers x 228 to 245 and the decrement arrow 11 to 28. From 88
// the first click gives 89, the second 90, and the third stays there because 100 - 10 is the
// limit.
TEST_F(ScrollBarFrame, ArrowsStepOnReleaseAndSendAllThreeMessagesAtTheEnd) {
  bar_->SetAll(88, 0, 100, 1, 10);
  MouseMove(236, 19);
  MouseDown(236, 19);
  EXPECT_TRUE(log_->messages.empty()) << "a press does not step";
  MouseUp(236, 19);
  EXPECT_EQ(log_->Text(), "36865:-/88 36866:89/88 36867:89/-");
  log_->messages.clear();
  MouseDown(236, 19);
  MouseUp(236, 19);
  MouseDown(236, 19);
  MouseUp(236, 19);
  EXPECT_EQ(log_->Text(), "36865:-/89 36866:90/89 36867:90/- 36865:-/90 36866:90/90 36867:90/-")
      << "at maximum - page the arrow still sends, with equal values";
  log_->messages.clear();
  MouseDown(15, 19);
  MouseUp(15, 19);
  EXPECT_EQ(log_->Text(), "36865:-/90 36866:89/90 36867:89/-");
  for (const auto& m : log_->messages) EXPECT_EQ(m.source, bar_.get());
}

TEST_F(ScrollBarFrame, ThumbDragMovesTheValueInProportion) {
  bar_->SetAll(0, 0, 100, 1, 10);
  const RectF thumb = bar_->GetThumb()->GetRect();
  ASSERT_EQ(thumb.x, 18);
  // Grab the thumb 7 pixels from its left edge.
  MouseMove(35, 19);
  MouseDown(35, 19);
  EXPECT_EQ(GetCapturedComponent(), bar_->GetThumb());
  EXPECT_TRUE(log_->messages.empty());
  // 50 of the track's 200 pixels: a quarter of range + step (101), snapped.
  MouseMove(85, 19);
  EXPECT_EQ(bar_->GetValue(), 25);
  // The capture keeps the drag going outside the bar.
  MouseMove(135, 120);
  EXPECT_EQ(bar_->GetValue(), 50);
  MouseMove(400, 19);
  EXPECT_EQ(bar_->GetValue(), 90) << "clamped at maximum - page";
  MouseMove(-100, 19);
  EXPECT_EQ(bar_->GetValue(), 0);
  MouseUp(-100, 19);
  EXPECT_FALSE(GetCapturedComponent());
  // Four moves with three messages each make 12; the press and the release add none.
  EXPECT_EQ(log_->messages.size(), 12u);
}

TEST_F(ScrollBarFrame, DrawsTrackArrowsAndThumb) {
  // Value 45 puts the thumb at about x 117 to 139 in the frame, which leaves bare track on its
  // left to sample.
  bar_->SetAll(45, 0, 100, 1, 10);
  const auto px = Paint();
  const RectF thumb = bar_->GetThumb()->GetRect();
  const int tx = 10 + static_cast<int>((thumb.x + thumb.z) / 2);
  const int trackX = 10 + 25;  // left of the thumb, right of the arrow
  EXPECT_NE(At(px, tx, 19), At(px, trackX, 19)) << "the thumb stands out from the track";
  // The track: the bar background's Default corner x (0.8, 0.8, 0.8, 0.5)
  // over what lies below: darker than the thumb's raised face.
  const std::uint32_t track = At(px, trackX, 19), face = At(px, tx, 14);
  EXPECT_LT(track & 0xFF, face & 0xFF);
  // Both arrows are drawn in black inside their boxes.
  int dark[2] = {0, 0};
  // Inside the buttons' frames: only the arrows are dark there.
  for (int y = 14; y < 25; ++y) {
    // Each comparison adds 0 or 1, so this counts the pixels whose red and green are both below
    // 60. More than 10 of the 132 sampled per arrow must be dark.
    for (int x = 14; x < 26; ++x) dark[0] += (At(px, x, y) & 0xFF) < 60 && ((At(px, x, y) >> 8) & 0xFF) < 60;
    for (int x = 231; x < 243; ++x) dark[1] += (At(px, x, y) & 0xFF) < 60 && ((At(px, x, y) >> 8) & 0xFF) < 60;
  }
  EXPECT_GT(dark[0], 10);
  EXPECT_GT(dark[1], 10);
}

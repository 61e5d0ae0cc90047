// The record view off-screen: its rows from a record (texts, 同, ratios),
// the rebuild only after a change, the presses and keys that ask the frame
// for a position, its menu entry kept in step, and the rows and bars read
// back from a paint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_RecordViewer.h"
#include "shogi/OV_GameRecord.h"
#include "tests/gui/views/ViewTestFrame.h"

namespace {

using namespace viewtest;
using OVV::GameManager;
using OVV::RecordViewer;
using OVV::RVListItem;
using VTR::GUC::ComponentPtr;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Stands for a move without an evaluation. NaN compares unequal even to itself and gets past plain
// range checks, so the ratio code has to treat it apart; the tests expect the even 0.5 for it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 7g7f, 3c3d, Bx2b+ (bishop takes bishop and promotes), Sx2b (同銀), with
// the first player's evaluations +8, NaN, +200, -200.
OV::GameRecord RecaptureRecord() {
  // Squares are zero-based file and rank, so 7g is (6, 6) and 2b is (1, 1). Moves 3 and 4 share
  // the target (1, 1), which is what makes the last row's text 同.
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  const OV::RecordMove moves[] = {
      OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 8.0f, -8.0f),
      OV::RecordMove(OV::Move::Board(2, 2, 2, 3, 1, false), kNaN, 0.0f),
      OV::RecordMove(OV::Move::Board(7, 7, 1, 1, 0, true), 200.0f, -200.0f),
      OV::RecordMove(OV::Move::Board(2, 0, 1, 1, 1, false), -200.0f, 200.0f),
  };
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning void
  // and this one returns the record.
  for (const OV::RecordMove& m : moves) EXPECT_TRUE(record.AddMove(m));
  return record;
}

// The fallback text makes a row of the wrong type fail the comparison with a readable value. A
// null Data() becomes an empty string, since building a std::wstring from a null pointer is
// undefined.
std::wstring TextOf(const ComponentPtr& row) {
  const auto* label = dynamic_cast<const VTR::GUC::Label*>(row.get());
  if (label == nullptr) return L"<no label>";
  const VTR::Core::String text = label->GetText();
  return text.Data() != nullptr ? text.Data() : L"";
}

// The thresholds demand a nearly pure colour, so a row's pale shade does not pass for part of the
// bar.
bool IsRed(const Rgba& c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool IsBlue(const Rgba& c) { return c.b > 200 && c.r < 40 && c.g < 40; }

// Holds a 300 by 300 record view at (20, 30) on the test frame. Tests fill it directly or through
// the shared GameManager, then read its rows, the messages the frame received, or the painted
// pixels.
class RecordViewerTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before the layer is used.
    if (HasFatalFailure()) return;
    // The bar takes its colours from both players' first score series.
    for (int side = 0; side < 2; ++side) {
      // The game manager is shared by the tests, so entries are added only until there are two; a
      // later test finds them there and just sets the colour again.
      OVV::PlayerRecord& player = GameManager::GetInstance()->GetPlayer(side);
      while (player.ScoreCount() < 2) player.AddScoreEntry(OVV::ScoreEntry{});
      player.ScoreAt(0).color = side == 0 ? VTR::DX::ColorType(1, 0, 0, 1) : VTR::DX::ColorType(0, 0, 1, 1);
    }
    view_ = VTR::Core::Factory<RecordViewer>::Create(Layer(0), PointF(20, 30), PointF(300, 300));
    ASSERT_TRUE(view_);
    ASSERT_TRUE(view_->GetListBox());
  }
  void TearDown() override {
    // The view was created on the base fixture's layer, so it is let go before the base takes its
    // own things down.
    view_.reset();
    ViewTest::TearDown();
  }

  // Gives the row's edges in frame coordinates: x and y are left and top, z and w are right and
  // bottom. Its vertical middle is therefore (y + w) / 2.
  RectF RowInFrame(std::size_t index) const { return InFrame(*view_->GetListBox()->GetItem(index)); }

  // Keeps the order of arrival. Tests clear frame_->received first, so that messages from setting
  // up are not counted.
  std::vector<ViewFrame::Received> Sent(UINT message) const {
    std::vector<ViewFrame::Received> out;
    for (const auto& r : frame_->received)
      if (r.message == message) out.push_back(r);
    return out;
  }

  std::shared_ptr<RecordViewer> view_;
};

TEST_F(RecordViewerTest, WindowTitleAndListFillTheClientArea) {
  EXPECT_EQ(L"棋譜", std::wstring(view_->GetTitle().Data()));
  const auto& list = view_->GetListBox();
  EXPECT_EQ(list->GetParent(), ComponentPtr(view_->GetContentContainer())) << "the list must not scroll with content";
  // One size as created, one wider but lower, one smaller both ways, so the list has to follow
  // growing as well as shrinking.
  for (const PointF size : {PointF(300, 300), PointF(420, 260), PointF(180, 120)}) {
    view_->SetSize(size);
    const PointF client = view_->GetContentContainer()->GetSize();
    EXPECT_FLOAT_EQ(client.x, list->GetSize().x) << size.x;
    EXPECT_FLOAT_EQ(client.y, list->GetSize().y) << size.x;
    EXPECT_NEAR(size.x - 2 * view_->GetFrameWidth(), client.x, 0.5f) << size.x;
  }
}

TEST_F(RecordViewerTest, EmptyRecordIsOneSelectedStartRowAndRebuildsOnlyAfterAChange) {
  const auto gm = GameManager::GetInstance();
  // Resets the shared game to a record without moves, whatever an earlier test left in it.
  gm->SetStartPosition(OV::kStartEven);
  view_->UpdateList();
  const auto& list = view_->GetListBox();
  ASSERT_EQ(1u, list->GetCount());
  EXPECT_EQ(L"開始", TextOf(list->GetItem(0)));
  EXPECT_TRUE(list->IsSelectedAt(0));

  // Nothing changed: the very same row stays.
  const ComponentPtr start = list->GetItem(0);
  view_->UpdateList();
  EXPECT_EQ(start, list->GetItem(0));

  gm->SetGameMode(GameManager::kModeEdit);
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  view_->UpdateList();
  ASSERT_EQ(2u, list->GetCount());
  EXPECT_NE(start, list->GetItem(0)) << "a changed record is rebuilt";
  EXPECT_EQ(L"  1▲７六歩", TextOf(list->GetItem(1)));
  EXPECT_TRUE(list->IsSelectedAt(1)) << "during play the last row is the position on show";
  EXPECT_FALSE(list->IsSelectedAt(0));
}

TEST_F(RecordViewerTest, RowsCarryKi2TextsWithRecaptureAndTheirRatios) {
  view_->Fill(RecaptureRecord());
  const auto& list = view_->GetListBox();
  const wchar_t* const texts[] = {L"開始", L"  1▲７六歩", L"  2△３四歩", L"  3▲２二角成", L"  4△同銀"};
  // The first 0 only fills the start row's place and is not compared. The others follow from the
  // evaluations: +8 gives 0.45, NaN 0.5, +200 is cut to 0 and -200 to 1.
  const float ratios[] = {0, 0.45f, 0.5f, 0.0f, 1.0f};
  ASSERT_EQ(5u, list->GetCount());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(texts[i], TextOf(list->GetItem(i))) << i;
    if (i == 0) continue;
    const auto* row = dynamic_cast<const RVListItem*>(list->GetItem(i).get());
    ASSERT_NE(nullptr, row) << i;
    EXPECT_NEAR(ratios[i], row->GetRatio(), 1e-6) << i;
  }
  EXPECT_TRUE(list->IsSelectedAt(4));
}

TEST_F(RecordViewerTest, SelectsTheRowOfTheRecordsIndexNotAlwaysTheLast) {
  OV::GameRecord record = RecaptureRecord();
  // Steps the record back to its second move while all four stay in it, so the list still has five
  // rows, 0 to 4, and only the selection differs.
  ASSERT_TRUE(record.SelectIndex(2));
  view_->Fill(record);
  const auto& list = view_->GetListBox();
  EXPECT_TRUE(list->IsSelectedAt(2));
  EXPECT_FALSE(list->IsSelectedAt(4));
  EXPECT_TRUE(view_->SelectRow(3));
  EXPECT_TRUE(list->IsSelectedAt(3));
  EXPECT_FALSE(list->IsSelectedAt(2));
  EXPECT_FALSE(view_->SelectRow(5)) << "past the last row";
}

// Three is a least width, not a limit: 1000 takes four characters and loses no digit.
TEST(RecordViewerText, NumbersRightAlignedInThreeCharacters) {
  struct Case {
    std::uint64_t number;
    int side;
    const wchar_t* text;
  };
  const Case cases[] = {
      {1, 0, L"  1▲x"},
      {10, 1, L" 10△x"},
      {100, 0, L"100▲x"},
      {1000, 1, L"1000△x"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, RecordViewer::RowText(c.number, c.side, L"x")) << c.number;
}

// The finite values fit 0.5 - evaluation / 160, held within 0 and 1: 8 gives 0.5 - 0.05 = 0.45, 80
// just reaches 0, and 200 would give -0.75 but stays at 0. Values that are not finite count as
// even.
TEST(RecordViewerText, EvaluationRatioTable) {
  struct Case {
    float evaluation;
    float ratio;
  };
  const Case cases[] = {
      {0.0f, 0.5f},   {8.0f, 0.45f},   {-8.0f, 0.55f}, {80.0f, 0.0f},
      {200.0f, 0.0f}, {-200.0f, 1.0f}, {kNaN, 0.5f},   {std::numeric_limits<float>::infinity(), 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.ratio, RecordViewer::EvaluationRatio(c.evaluation), 1e-6) << c.evaluation;
}

TEST_F(RecordViewerTest, PressOnARowAsksForItsPositionAndTheCaptionDoesNot) {
  view_->Fill(RecaptureRecord());
  // Delivers what creating and filling the view left in the queue, so that the clear below drops
  // it and the count of one belongs to the click.
  PumpPending();
  frame_->received.clear();

  const RectF row = RowInFrame(2);
  Click(static_cast<int>(row.x + 20), static_cast<int>((row.y + row.w) / 2));
  auto sent = Sent(OVV::Msg_SelectRecordIdx);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(2u, sent[0].wParam);
  EXPECT_EQ(0, sent[0].lParam);

  frame_->received.clear();
  const RectF window = InFrame(*view_);
  // Six pixels below the window's top edge lies in the caption, above the list.
  Click(static_cast<int>(window.x + 60), static_cast<int>(window.y + 6));
  EXPECT_TRUE(Sent(OVV::Msg_SelectRecordIdx).empty()) << "a press on the caption";
  EXPECT_EQ(PointF(20, 30), view_->GetPosition()) << "a press without a move does not drag";
}

TEST_F(RecordViewerTest, UpAndDownStepOffARowButNotPastTheEnds) {
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  ASSERT_TRUE(record.AddMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  ASSERT_TRUE(record.AddMove(OV::RecordMove(OV::Move::Board(2, 2, 2, 3, 1, false), 0, 0)));
  view_->Fill(record);
  const auto& list = view_->GetListBox();
  ASSERT_EQ(3u, list->GetCount());
  PumpPending();

  // From the start row: Up sends nothing, Down walks to the last row and
  // stops there; Up comes back.
  list->SelectIndex(0);
  VTR::GUC::Component::SetFocus(list->GetItem(0));
  struct Step {
    WPARAM key;
    int sent;  // -1 nothing
  };
  // The steps build on each other: the row goes 0, 1, 2, stays at 2, then returns to 1. Reordering
  // them changes the expected values.
  const Step steps[] = {{VK_UP, -1}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, -1}, {VK_UP, 1}};
  for (const Step& step : steps) {
    frame_->received.clear();
    SendMessageW(Hwnd(), WM_KEYDOWN, step.key, 0);
    const auto sent = Sent(OVV::Msg_SelectRecordIdx);
    if (step.sent < 0) {
      EXPECT_TRUE(sent.empty()) << "key " << step.key;
      continue;
    }
    ASSERT_EQ(1u, sent.size()) << "key " << step.key;
    EXPECT_EQ(static_cast<WPARAM>(step.sent), sent[0].wParam);
    // Without the focus moving along, the next key would still be handled by the row just left.
    EXPECT_EQ(list->GetItem(static_cast<std::size_t>(step.sent)), VTR::GUC::Component::GetFocus())
        << "the row stepped to takes the focus";
  }
  // The focus is static and outlives the fixture's view, so it is cleared before the row goes.
  VTR::GUC::Component::SetFocus(nullptr);
}

TEST_F(RecordViewerTest, ShowingAndHidingKeepTheMenuEntryInStep) {
  PumpPending();
  frame_->received.clear();
  view_->SetVisible(false);
  view_->SetVisible(true);
  const auto sent = Sent(OVV::Msg_CheckMenu);
  ASSERT_EQ(2u, sent.size()) << "one per change of the window itself, none for its children";
  // wParam names the menu entry and lParam its check mark: 0 after hiding, 1 after showing.
  EXPECT_EQ(OVV::MID_View_Window_Record, sent[0].wParam);
  EXPECT_EQ(0, sent[0].lParam);
  EXPECT_EQ(OVV::MID_View_Window_Record, sent[1].wParam);
  EXPECT_EQ(1, sent[1].lParam);
}

TEST_F(RecordViewerTest, PaintShowsShadedRowsAndTheEvaluationSplit) {
  view_->Fill(RecaptureRecord());
  // Keeps the pointer off the rows, so no hover look changes the colours probed below.
  MouseMove(790, 750);  // hover nothing
  const std::vector<std::uint32_t> pixels = Paint();
  ASSERT_FALSE(pixels.empty());

  // Row 1 (ratio 0.45): the first player's red up to 45 % of the bar, the
  // second player's blue after it.
  const RectF row = RowInFrame(1);
  RectF bar;
  ASSERT_TRUE(RVListItem::BarArea(row, bar));
  const int y = static_cast<int>((bar.y + bar.w) / 2);
  // The probes keep two pixels away from the split and from the bar's ends, where rounding or
  // blending could mix the colours.
  const float split = bar.x + 0.45f * bar.Width();
  EXPECT_TRUE(IsRed(PixelAt(pixels, static_cast<int>(bar.x) + 2, y)));
  EXPECT_TRUE(IsRed(PixelAt(pixels, static_cast<int>(split) - 2, y)));
  EXPECT_TRUE(IsBlue(PixelAt(pixels, static_cast<int>(split) + 2, y)));
  EXPECT_TRUE(IsBlue(PixelAt(pixels, static_cast<int>(bar.z) - 2, y)));
  EXPECT_FALSE(IsBlue(PixelAt(pixels, static_cast<int>(bar.z) + 4, y))) << "20 px margin right of the bar";

  // Ratio 0 (row 3) is all blue, ratio 1 (row 4) all red.
  const RectF all0 = RowInFrame(3);
  const RectF all1 = RowInFrame(4);
  // One probe per bar is enough at the end where the other colour would show: the left end for
  // ratio 0, the right end for ratio 1. The term y - row.y carries row 1's middle height over to
  // the other row.
  EXPECT_TRUE(IsBlue(PixelAt(pixels, static_cast<int>(all0.x + RVListItem::kTextWidth) + 2, y - row.y + all0.y)));
  EXPECT_TRUE(IsRed(PixelAt(pixels, static_cast<int>(all1.z - RVListItem::kRightMargin) - 2, y - row.y + all1.y)));

  // The shade of a first player's row leans blue, a second player's red
  // (probed between the text and the bar, near the top).
  const Rgba first = PixelAt(pixels, static_cast<int>(row.x + RVListItem::kTextWidth) - 3, static_cast<int>(row.y) + 2);
  const RectF second = RowInFrame(2);
  const Rgba other =
      PixelAt(pixels, static_cast<int>(second.x + RVListItem::kTextWidth) - 3, static_cast<int>(second.y) + 2);
  // Only a lead of more than five levels is asked for, so the test fixes the tint's direction and
  // not its exact shade.
  EXPECT_GT(first.b, first.r + 5);
  EXPECT_GT(other.r, other.b + 5);
}

TEST_F(RecordViewerTest, NarrowViewDrawsNoBar) {
  view_->SetSize(PointF(165, 200));
  view_->Fill(RecaptureRecord());
  MouseMove(790, 750);
  const std::vector<std::uint32_t> pixels = Paint();
  ASSERT_FALSE(pixels.empty());
  // Row 4 has ratio 1, so a bar drawn by mistake would be all red and the scan across the row
  // would meet it.
  const RectF row = RowInFrame(4);
  RectF bar;
  EXPECT_FALSE(RVListItem::BarArea(row, bar));
  const RectF window = InFrame(*view_);
  for (int x = static_cast<int>(row.x); x < static_cast<int>(window.z); ++x)
    ASSERT_FALSE(IsRed(PixelAt(pixels, x, static_cast<int>((row.y + row.w) / 2)))) << x;
}

}  // namespace

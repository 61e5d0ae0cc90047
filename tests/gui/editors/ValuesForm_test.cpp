// The value board: its geometry (x = 0 on the right), what the cells draw
// (value colours by sign, the reference king without a value, a hovered
// row brightened), the row, column and cell edits against the weight table
// byte for byte, the typed range, and placing the reference square.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "gui/editors/OVV_BoxValueForm.h"
#include "gui/editors/OVV_ValuesForm.h"
#include "shogi/OV_EvaluationParam3.h"
#include "tests/gui/editors/EvaluationTestFrame.h"

namespace {

using namespace evaltest;
using OVV::BoxValueForm;
using OVV::ValuesForm;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Drives the board with simulated mouse and key input and checks the result in three places: the
// controls' rectangles and flags, the painted pixels, and the weight table of the current set.
// Tests that need a table make the current set before the board. Those that write entries directly
// go past the board, so they call RedrawAll before Paint. Entry and the board both depend on the
// manager's selection (piece code, attack levels, reference square), so changing it changes which
// weights a cell stands for.
class ValuesFormTest : public EvaluationTest {
 protected:
  std::shared_ptr<ValuesForm> MakeBoard() {
    return VTR::Core::Factory<ValuesForm>::Create(Layer(0), PointF(0, 0), VTR::Core::Point2<std::int16_t>(9, 9),
                                                  images_);
  }
  // Looks the selection up in the manager on each call, so the same x and y reach a different
  // weight once the piece, levels or reference square change. The result is a reference into the
  // table itself; assigning to it edits the set.
  static float& Entry(OVV::EvaluationParamManager& set, int x, int y) {
    const auto m = Manager();
    const auto levels = m->GetAttackLevels();
    return set.Record().Value(m->GetPieceCode(), levels.x, levels.y, {x, y}, m->GetReferenceSquare());
  }
  // Pixels of the cell's value band whose colour is clearly of one tint:
  // the text is small and smoothed, so its hue counts, not its exact value.
  enum Tint { kBlue, kRed, kLightBlue };
  // A RectF holds edges, not sizes: z is the right edge and w the bottom. The scan starts 32
  // pixels below the cell's top, so colours above the value band do not count.
  int CountTinted(const std::vector<std::uint32_t>& px, const BoxValueForm& cell, Tint tint) {
    const RectF f = InFrame(cell);
    int n = 0;
    for (int y = static_cast<int>(f.y) + 32; y < static_cast<int>(f.w); ++y)
      for (int x = static_cast<int>(f.x); x < static_cast<int>(f.z); ++x) {
        const viewtest::Rgba p = PixelAt(px, x, y);
        switch (tint) {
          case kBlue:
            // The limit on red keeps this tint apart from kLightBlue, which needs red of at least
            // 100. Pure blue (0, 0, 255) counts here only, while (120, 120, 255) counts only as
            // light blue.
            n += p.b > p.r + 80 && p.b > p.g + 80 && p.r < 90 ? 1 : 0;
            break;
          case kRed:
            n += p.r > p.g + 80 && p.r > p.b + 80 ? 1 : 0;
            break;
          case kLightBlue:
            n += p.b > 200 && p.r >= 100 && p.g >= 100 && p.b > p.r + 50 ? 1 : 0;
            break;
        }
      }
    return n;
  }
  // Compares exact pixel values but leaves out a one-pixel border, so a change confined to the
  // cell's edge goes unnoticed.
  bool SameCellPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                      const BoxValueForm& cell) {
    const RectF f = InFrame(cell);
    for (int y = static_cast<int>(f.y) + 1; y < static_cast<int>(f.w) - 1; ++y)
      for (int x = static_cast<int>(f.x) + 1; x < static_cast<int>(f.z) - 1; ++x)
        if (At(a, x, y) != At(b, x, y)) return false;
    return true;
  }
  // Presses the first (raising) or second (lowering) half of an adjuster.
  void PressHalf(const VTR::GUC::ScrollButton& button, bool raise) {
    const RectF f = InFrame(button);
    // A nonzero style has its halves side by side, the raising one on the left; style 0 stacks
    // them, the raising one on top. The press lands 4 pixels inside the outer edge of the chosen
    // half and midway along the other axis.
    const bool side = button.GetStyle() != 0;
    const int x = static_cast<int>(side ? (raise ? f.x + 4 : f.z - 4) : (f.x + f.z) / 2);
    const int y = static_cast<int>(side ? (f.y + f.w) / 2 : (raise ? f.y + 4 : f.w - 4));
    // The pointer moves there first, so the button is hovered before it is pressed, as with a real
    // mouse.
    MouseMove(x, y);
    MouseDown(x, y);
    MouseUp(x, y);
  }
  static const OV::EvaluationParam3& Record(const std::shared_ptr<OVV::EvaluationParamManager>& set) {
    return set->Record();
  }
};

TEST_F(ValuesFormTest, CellsRunRightToLeftWithAdjustersBesideRowsAndBelowColumns) {
  const auto board = MakeBoard();
  EXPECT_FLOAT_EQ(6, board->GetRowAdjuster(0)->GetPosition().x);
  EXPECT_FLOAT_EQ(47, board->GetRowAdjuster(0)->GetPosition().y);
  // Adjusters step by 51 here while cells are 51.2 high: the second adjuster is at 98, the second
  // row of cells at 98.2.
  EXPECT_FLOAT_EQ(47 + 51, board->GetRowAdjuster(1)->GetPosition().y);
  EXPECT_NEAR(20.8f * 2, board->GetRowAdjuster(0)->GetSize().y, 1e-3) << "halves stacked";
  const RectF right = board->GetCell(0, 0)->GetRect();
  const RectF left = board->GetCell(8, 0)->GetRect();
  // Column 0 is eight cell widths from the left margin: 29.8 + 384 = 413.8. Column 8 starts at the
  // margin itself.
  EXPECT_NEAR(29.8f + 48 * 8, right.x, 1e-3);
  EXPECT_NEAR(29.8f, left.x, 1e-3);
  EXPECT_NEAR(48, right.z - right.x, 1e-3);
  EXPECT_NEAR(51.2f, right.w - right.y, 1e-3);
  EXPECT_NEAR(47 + 51.2f * 8, board->GetCell(3, 8)->GetRect().y, 1e-3);
  // The 41.6 wide adjuster is centred under its 48 wide cell: 413.8 + (48 - 41.6) / 2 = 417. The
  // same sum gives 33 for column 8.
  EXPECT_FLOAT_EQ(417, board->GetColumnAdjuster(0)->GetPosition().x);
  EXPECT_FLOAT_EQ(510, board->GetColumnAdjuster(0)->GetPosition().y);
  EXPECT_FLOAT_EQ(33, board->GetColumnAdjuster(8)->GetPosition().x);
  EXPECT_NEAR(20.8f * 2, board->GetColumnAdjuster(0)->GetSize().x, 1e-3) << "halves side by side";
  EXPECT_EQ(std::wstring(L"得点盤"), std::wstring(board->GetTitle().View()));
}

TEST_F(ValuesFormTest, ValuesTakeTheSideColourBySignAndTheReferenceCellShowsOnlyTheKing) {
  const auto set = MakeCurrentSet("colours");
  ASSERT_TRUE(set);
  const auto board = MakeBoard();
  // Zero is the boundary case: it must count as the first player's, not as colourless.
  Entry(*set, 0, 0) = 0.0f;
  Entry(*set, 1, 0) = -1.5f;
  Entry(*set, 4, 8) = 7.0f;  // the reference square's own slot
  board->RedrawAll();
  // Parks the pointer off the board, so no hovered row or cell is brightened in the picture.
  MouseMove(790, 750);
  const auto first = Paint();
  // Default colours: the first player blue, the second red.
  EXPECT_GT(CountTinted(first, *board->GetCell(0, 0), kBlue), 5) << "0 in the first player's colour";
  EXPECT_EQ(0, CountTinted(first, *board->GetCell(0, 0), kRed));
  EXPECT_GT(CountTinted(first, *board->GetCell(1, 0), kRed), 5) << "negative in the second player's";
  EXPECT_EQ(0, CountTinted(first, *board->GetCell(1, 0), kBlue));

  // Whatever the reference square's slot holds, its cell draws the same;
  // an ordinary cell shows its change.
  Entry(*set, 4, 8) = -3.0f;
  // The ordinary neighbour gets the same value as a control: its pixels must differ, which shows
  // that the comparison can see a changed value.
  Entry(*set, 3, 8) = -3.0f;
  board->RedrawAll();
  const auto second = Paint();
  EXPECT_TRUE(SameCellPixels(first, second, *board->GetCell(4, 8)));
  EXPECT_FALSE(SameCellPixels(first, second, *board->GetCell(3, 8)));
  EXPECT_EQ(0, CountTinted(second, *board->GetCell(4, 8), kRed));
  EXPECT_EQ(0, CountTinted(second, *board->GetCell(4, 8), kBlue));
}

TEST_F(ValuesFormTest, HoveringARowAdjusterBrightensThatRowOnly) {
  const auto set = MakeCurrentSet("hover");
  ASSERT_TRUE(set);
  const auto board = MakeBoard();
  // Rows 2 and 5 get equal values, so row 5 can serve as the unlit control when row 2 is hovered.
  for (int x = 0; x < 9; ++x)
    for (int y : {2, 5}) Entry(*set, x, y) = 1.0f;
  board->RedrawAll();
  MouseMove(790, 750);
  const auto before = Paint();
  HoverOn(*board->GetRowAdjuster(2));
  const auto hovered = Paint();
  for (int x = 0; x < 9; ++x) {
    EXPECT_TRUE(board->GetCell(x, 2)->IsHovered()) << x;
    EXPECT_FALSE(board->GetCell(x, 5)->IsHovered()) << x;
  }
  const BoxValueForm& lit = *board->GetCell(6, 2);
  EXPECT_GT(CountTinted(before, lit, kBlue), 5);
  // Brightening raises the red part of the text colour out of kBlue's range, so the same digits
  // move from one tint count to the other.
  EXPECT_EQ(0, CountTinted(hovered, lit, kBlue)) << "the blue is lifted";
  EXPECT_GT(CountTinted(hovered, lit, kLightBlue), 5);
  EXPECT_TRUE(SameCellPixels(before, hovered, *board->GetCell(6, 5)));
  // Leaving the board clears every flag.
  MouseMove(790, 750);
  for (int x = 0; x < 9; ++x) EXPECT_FALSE(board->GetCell(x, 2)->IsHovered()) << x;
  // A column adjuster lights its column.
  HoverOn(*board->GetColumnAdjuster(0));
  for (int y = 0; y < 9; ++y) {
    EXPECT_TRUE(board->GetCell(0, y)->IsHovered()) << y;
    EXPECT_FALSE(board->GetCell(1, y)->IsHovered()) << y;
  }
}

TEST_F(ValuesFormTest, RowAndColumnAdjustersChangeExactlyTheirNineEntries) {
  const auto set = MakeCurrentSet("rows");
  ASSERT_TRUE(set);
  // A selection set by hand, made before the board; the lambda below names the same piece, levels
  // and square outright, so the expected entries do not depend on the manager.
  Manager()->SetPieceCode(5);
  Manager()->SetAttackLevels({1, 2});
  Manager()->SetReferenceSquare({2, 7});
  const auto board = MakeBoard();
  // The copy is taken before any press and receives the expected edits by hand. Comparing whole
  // records then also catches a write to any entry outside the row or column.
  auto expected = Record(set).Clone();
  // memcmp allows no tolerance, so the step must be rounded just as the edit rounds it: the
  // difference is taken in double and narrowed to float once.
  const float step = static_cast<float>((1.0 + 0.01) - 1.0);
  auto value = [&](OV::EvaluationParam3& r, int x, int y) -> float& { return r.Value(5, 1, 2, {x, y}, {2, 7}); };
  for (int x = 0; x < 9; ++x) value(*expected, x, 3) += step;
  PressHalf(*board->GetRowAdjuster(3), true);
  EXPECT_EQ(0, std::memcmp(expected.get(), &Record(set), sizeof(OV::EvaluationParam3))) << "row 3 only";

  // Column 0 is the rightmost one; its second half lowers.
  EXPECT_GT(InFrame(*board->GetColumnAdjuster(0)).x, InFrame(*board->GetColumnAdjuster(8)).x);
  const float down = static_cast<float>((1.0 - 0.01) - 1.0);
  // The expected copy still carries the raise of row 3, so entry (0, 3) takes both changes, first
  // up and then down, in the order of the presses.
  for (int y = 0; y < 9; ++y) value(*expected, 0, y) += down;
  PressHalf(*board->GetColumnAdjuster(0), false);
  EXPECT_EQ(0, std::memcmp(expected.get(), &Record(set), sizeof(OV::EvaluationParam3))) << "column 0 only";
}

TEST_F(ValuesFormTest, TypedValuesAreClampedAndTheCellAdjusterAddsToThem) {
  const auto set = MakeCurrentSet("typed");
  ASSERT_TRUE(set);
  const auto board = MakeBoard();
  const BoxValueForm& cell = *board->GetCell(2, 3);
  // The number box and the adjuster are shared by all cells. Hovering attaches them to this one,
  // so it has to come before the typing and the presses below.
  HoverOn(cell);
  const auto box = BoxValueForm::SharedNumBox();
  const auto adjuster = BoxValueForm::SharedAdjuster();
  ASSERT_TRUE(box && adjuster);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(&cell, box->GetRelative(VTR::GUC::kRelationParent).get());
  EXPECT_DOUBLE_EQ(Entry(*set, 2, 3), box->GetValue()) << "the box shows the entry";

  TypeChar(L'4');
  TypeChar(L'5');
  // Each key is stored as it is typed, so the text reaches 45 and the entry stops at the upper
  // limit of 30.
  EXPECT_FLOAT_EQ(30.0f, Entry(*set, 2, 3)) << "typed 45 stores 30";
  // The adjuster goes past the typed range; the box shows the clamped value.
  PressHalf(*adjuster, true);
  // The adjuster's step is computed in double from the current value, 30.01 - 30.0, and then added
  // as a float, so the table holds about 30.01 while the box stays at 30.
  EXPECT_FLOAT_EQ(30.0f + static_cast<float>(30.01 - 30.0), Entry(*set, 2, 3));
  EXPECT_DOUBLE_EQ(30.0, box->GetValue());

  // Another cell: the controls follow; typing replaces the selected text.
  HoverOn(*board->GetCell(5, 5));
  EXPECT_EQ(board->GetCell(5, 5).get(), box->GetRelative(VTR::GUC::kRelationParent).get());
  for (wchar_t c : {L'1', L'.', L'5'}) TypeChar(c);
  EXPECT_FLOAT_EQ(1.5f, Entry(*set, 5, 5));
  // Moving the shared box must not write its clamped 30 back to the cell it leaves.
  EXPECT_FLOAT_EQ(30.0f + static_cast<float>(30.01 - 30.0), Entry(*set, 2, 3)) << "the first cell kept its entry";

  // The reference cell takes no controls.
  HoverOn(*board->GetCell(4, 8));
  EXPECT_FALSE(box->IsVisible());
}

TEST_F(ValuesFormTest, PressingTheReferenceCellPlacesItOrReturns) {
  const auto set = MakeCurrentSet("place");
  ASSERT_TRUE(set);
  const auto board = MakeBoard();
  // The first press on the reference cell enters mode 1, placing; a second press on the same cell
  // leaves it with the square unmoved.
  ClickOn(*board->GetCell(4, 8));
  EXPECT_EQ(1, Manager()->GetEditMode());
  ClickOn(*board->GetCell(4, 8));
  EXPECT_EQ(0, Manager()->GetEditMode());
  EXPECT_EQ(4, Manager()->GetReferenceSquare().x);
  EXPECT_EQ(8, Manager()->GetReferenceSquare().y);

  // Mode 0: another cell changes nothing.
  ClickOn(*board->GetCell(1, 1));
  EXPECT_EQ(0, Manager()->GetEditMode());
  EXPECT_EQ(4, Manager()->GetReferenceSquare().x);

  // Enters placing again. The press on (2, 2) then moves the reference square there and returns to
  // mode 0 by itself.
  ClickOn(*board->GetCell(4, 8));
  EXPECT_FALSE(BoxValueForm::SharedNumBox()->IsVisible());
  MouseMove(790, 750);
  const auto placing = Paint();
  ClickOn(*board->GetCell(2, 2));
  EXPECT_EQ(0, Manager()->GetEditMode());
  EXPECT_EQ(2, Manager()->GetReferenceSquare().x);
  EXPECT_EQ(2, Manager()->GetReferenceSquare().y);
  // The new slice: the old square is an ordinary cell with a value now.
  set->Record().Value(1, 0, 0, {4, 8}, {2, 2}) = -2.0f;
  board->RedrawAll();
  MouseMove(790, 750);
  const auto placed = Paint();
  EXPECT_GT(CountTinted(placed, *board->GetCell(4, 8), kRed), 5);
  EXPECT_EQ(0, CountTinted(placing, *board->GetCell(4, 8), kRed)) << "placing mode draws no values";
}

TEST_F(ValuesFormTest, WithoutACurrentSetNothingIsShownOrChanged) {
  const auto board = MakeBoard();
  HoverOn(*board->GetCell(2, 3));
  // The shared box exists even without a set; it only stays hidden.
  ASSERT_TRUE(BoxValueForm::SharedNumBox());
  EXPECT_FALSE(BoxValueForm::SharedNumBox()->IsVisible());
  // Neither a press nor a key may bring a current set into being, which the last check confirms.
  PressHalf(*board->GetRowAdjuster(3), true);
  TypeChar(L'5');
  EXPECT_FALSE(Manager()->GetCurrent());
}

}  // namespace

// The piece selector and the piece panel of the evaluation editor: where
// the piece buttons sit and how their tint follows hover and choice, what a
// choice tells the owners, the attack levels, and which pieces have hand
// weights to show and edit.
#include <gtest/gtest.h>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_NumBox.h"
#include "gui/editors/OVV_PiecePropaty.h"
#include "gui/editors/OVV_PieceSelectForm.h"
#include "gui/frame/OVV_MessageId.h"
#include "tests/gui/editors/EvaluationTestFrame.h"

namespace {

using namespace evaltest;
using OVV::PiecePropaty;
using OVV::PieceSelectForm;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Builds the selector in layer 0 and judges tints by painted pixels rather than by asking the
// buttons for a colour, so a tint that is set but never drawn fails the test.
class PieceSelectFormTest : public EvaluationTest {
 protected:
  std::shared_ptr<PieceSelectForm> MakeSelector() {
    return VTR::Core::Factory<PieceSelectForm>::Create(Layer(0), PointF(10, 10), images_);
  }
  // The mean of the button's pixels that the piece picture covers (its
  // light body), as the tint shows it.
  viewtest::Rgba MeanOfBody(const std::vector<std::uint32_t>& px, const VTR::GUC::Component& c) {
    // Left and top are in x and y, right and bottom in z and w. Leaving out 8 pixels on each side
    // keeps the button's edge out of the mean; a button of 34.8 by 37.12 still gives about 19 by
    // 21 pixels.
    const RectF r = InFrame(c);
    long sum[3] = {0, 0, 0}, n = 0;
    for (int y = static_cast<int>(r.y) + 8; y < static_cast<int>(r.w) - 8; ++y)
      for (int x = static_cast<int>(r.x) + 8; x < static_cast<int>(r.z) - 8; ++x) {
        const viewtest::Rgba p = PixelAt(px, x, y);
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        ++n;
      }
    // A button of 16 pixels or less in either direction has nothing left to average. Alpha 0 marks
    // that result and avoids a division by zero.
    if (n == 0) return {0, 0, 0, 0};
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n), 255};
  }
};

TEST_F(PieceSelectFormTest, ButtonsSitInTwoColumnsWithBothKingsRowAtTheBottom) {
  const auto form = MakeSelector();
  int count = 0;
  for (int code = 0; code < 32; ++code)
    if (form->GetButton(code)) ++count;
  // 32 codes less the four without a button, 8, 15, 16 and 24.
  EXPECT_EQ(28, count);
  EXPECT_FALSE(form->GetButton(15)) << "the first player's king has no button";
  for (int code : {8, 16, 24}) EXPECT_FALSE(form->GetButton(code)) << code;
  // The columns start at 3 and 3 + 34.8 = 37.8, the rows at 20 plus a multiple of 37.12. Code 7 is
  // in row 6 at 20 + 6 * 37.12 = 242.72, and code 9 follows directly in row 7, so code 8 leaves no
  // gap. Codes 31 and 0 share the last row, 13.
  const struct {
    int code;
    float x, y;
  } cases[] = {
      {0, 37.8f, 502.56f}, {31, 3, 502.56f},    {1, 37.8f, 20},       {17, 3, 20},
      {7, 37.8f, 242.72f}, {9, 37.8f, 279.84f}, {14, 37.8f, 465.44f}, {30, 3, 465.44f},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(form->GetButton(c.code)) << c.code;
    const PointF p = form->GetButton(c.code)->GetPosition();
    EXPECT_NEAR(c.x, p.x, 1e-3) << c.code;
    EXPECT_NEAR(c.y, p.y, 1e-3) << c.code;
    EXPECT_NEAR(34.8f, form->GetButton(c.code)->GetSize().x, 1e-3);
    EXPECT_NEAR(37.12f, form->GetButton(c.code)->GetSize().y, 1e-3);
  }
  EXPECT_EQ(std::wstring(L"後手：王将"), PieceSelectForm::HintText(31));
  EXPECT_EQ(std::wstring(L"駒無し"), PieceSelectForm::HintText(0));
}

TEST_F(PieceSelectFormTest, TintFollowsHoverAndChoiceAndAChoiceIsAnnouncedEveryTime) {
  const auto form = MakeSelector();
  const auto& pawn = *form->GetButton(1);
  const auto& lance = *form->GetButton(2);
  // A point away from the buttons, so that the first picture shows no hover tint. The same move
  // after the click takes the pointer off the lance.
  MouseMove(790, 750);
  const auto start = Paint();
  // The pawn is the chosen piece from the start, so this is the white reference and the lance next
  // to it the grey one.
  const viewtest::Rgba chosenPawn = MeanOfBody(start, pawn);
  const viewtest::Rgba greyLance = MeanOfBody(start, lance);

  ClickOn(lance);
  // The message count is a running total: 1 here, 2 after the same piece is pressed again, 3 after
  // code 0.
  EXPECT_EQ(2, Manager()->GetPieceCode());
  EXPECT_EQ(1, Received(OVV::Msg_UpdateParam));
  MouseMove(790, 750);
  const auto after = Paint();
  const viewtest::Rgba greyPawn = MeanOfBody(after, pawn);
  const viewtest::Rgba chosenLance = MeanOfBody(after, lance);
  // White lets the picture through; grey halves it.
  EXPECT_GT(chosenPawn.r, greyPawn.r + 40);
  EXPECT_GT(chosenLance.r, greyLance.r + 40);

  // Hovering a piece that is not chosen turns it orange (no blue).
  HoverOn(pawn);
  const auto hovered = Paint();
  const viewtest::Rgba orange = MeanOfBody(hovered, pawn);
  EXPECT_GT(orange.r, greyPawn.r + 40);
  // Blue has to fall below even the grey state, which tells orange from a white tint that would
  // raise all three channels.
  EXPECT_LT(orange.b, greyPawn.b - 40);
  // The chosen one stays white while hovered.
  HoverOn(lance);
  const viewtest::Rgba stillWhite = MeanOfBody(Paint(), lance);
  // A small tolerance in place of equality; a change to orange would move blue much further than
  // 3.
  EXPECT_NEAR(chosenLance.r, stillWhite.r, 3);
  EXPECT_NEAR(chosenLance.b, stillWhite.b, 3);

  // Pressing the chosen piece again announces it again and keeps it.
  ClickOn(lance);
  EXPECT_EQ(2, Manager()->GetPieceCode());
  EXPECT_EQ(2, Received(OVV::Msg_UpdateParam));
  // The empty square, code 0, is a choice like the others and is announced too.
  ClickOn(*form->GetButton(0));
  EXPECT_EQ(0, Manager()->GetPieceCode());
  EXPECT_EQ(3, Received(OVV::Msg_UpdateParam));
}

class PiecePropatyTest : public EvaluationTest {
 protected:
  std::shared_ptr<PiecePropaty> MakePanel() {
    return VTR::Core::Factory<PiecePropaty>::Create(Layer(0), PointF(10, 10), 100.0f);
  }
};

// The hand group is enabled for codes 1 to 7 only: promoted pieces, kings and pieces of the second
// player have no hand weights to edit. Codes 0 and 16 are no piece at all and give an empty title.
TEST_F(PiecePropatyTest, HandWeightsOnlyForThePawnToRookOfTheFirstPlayer) {
  const auto set = MakeCurrentSet("hand");
  ASSERT_TRUE(set);
  // kind * 10 + n makes each weight tell its place: 72 can only be kind 7, slot 2. A box that
  // shows the wrong kind or slot is therefore noticed.
  for (int kind = 1; kind <= 7; ++kind)
    for (int n = 0; n < 4; ++n) set->Record().handWeights[kind][n] = static_cast<float>(kind * 10 + n);
  const auto panel = MakePanel();
  const struct {
    int code;
    bool enabled;
    const wchar_t* title;
  } cases[] = {
      {1, true, L"先手：歩兵"},   {7, true, L"先手：飛車"},   {9, false, L"先手：と金"}, {15, false, L"先手：玉将"},
      {17, false, L"後手：歩兵"}, {31, false, L"後手：玉将"}, {0, false, L""},           {16, false, L""},
  };
  for (const auto& c : cases) {
    Manager()->SetPieceCode(static_cast<std::uint8_t>(c.code));
    // The code is set on the manager, and Refresh makes the panel take it from there.
    panel->Refresh();
    EXPECT_EQ(c.enabled, panel->GetHandGroup()->IsEnabled()) << c.code;
    EXPECT_EQ(std::wstring(c.title), std::wstring(panel->GetTitle().View())) << c.code;
  }
  // Rook's weights shown; the king and a second-player piece leave them.
  Manager()->SetPieceCode(7);
  panel->Refresh();
  // Boxes count from 1 and weights from 0, so box 1 shows slot 0 with 70 and box 4 shows slot 3
  // with 73.
  for (int n = 1; n <= 4; ++n) EXPECT_DOUBLE_EQ(70 + n - 1, panel->GetHandBox(n)->GetValue()) << n;
  Manager()->SetPieceCode(15);
  panel->Refresh();
  // Still the rook's values, 70 to 73. A disabled group keeps its last contents and is not
  // cleared.
  for (int n = 1; n <= 4; ++n) EXPECT_DOUBLE_EQ(70 + n - 1, panel->GetHandBox(n)->GetValue()) << n;

  // An edit of a box reaches the set for the shown kind only.
  Manager()->SetPieceCode(3);
  panel->Refresh();
  // Box 2 writes slot 1 of kind 3. Slot 0 keeps its 30, and row 0 of the table stays zero, so the
  // edit goes to neither a neighbouring slot nor kind 0.
  panel->GetHandBox(2)->SetValue(-12.5, true);
  EXPECT_FLOAT_EQ(-12.5f, set->Record().handWeights[3][1]);
  EXPECT_FLOAT_EQ(30.0f, set->Record().handWeights[3][0]);
  for (int n = 0; n < 4; ++n) EXPECT_FLOAT_EQ(0.0f, set->Record().handWeights[0][n]);
}

// Whether the group is enabled depends on the piece code alone, not on there being a set. Without
// one, Refresh leaves the boxes at the 1.0 they were made with.
TEST_F(PiecePropatyTest, NoCurrentSetLeavesTheBoxesAndStoresNothing) {
  const auto panel = MakePanel();
  Manager()->SetPieceCode(2);
  panel->Refresh();
  EXPECT_TRUE(panel->GetHandGroup()->IsEnabled());
  for (int n = 1; n <= 4; ++n) EXPECT_DOUBLE_EQ(1.0, panel->GetHandBox(n)->GetValue());
  panel->GetHandBox(1)->SetValue(5, true);  // nowhere to go, and no crash
  EXPECT_FALSE(Manager()->GetCurrent());
}

// The manager keeps both levels in one pair, own in x and enemy in y. Each selector must change
// its half and carry the other over, which is why both halves are checked after each click.
TEST_F(PiecePropatyTest, AttackLevelButtonsSetOwnAndEnemyLevels) {
  const auto panel = MakePanel();
  ClickOn(*panel->GetOwnSelector()->GetButton(1));
  EXPECT_EQ(1, Manager()->GetAttackLevels().x);
  EXPECT_EQ(0, Manager()->GetAttackLevels().y);
  ClickOn(*panel->GetEnemySelector()->GetButton(2));
  EXPECT_EQ(1, Manager()->GetAttackLevels().x) << "own level kept";
  EXPECT_EQ(2, Manager()->GetAttackLevels().y);
  // The selectors show the choice exclusively.
  EXPECT_TRUE(panel->GetEnemySelector()->GetButton(2)->GetState().IsChecked());
  EXPECT_FALSE(panel->GetEnemySelector()->GetButton(0)->GetState().IsChecked());
  EXPECT_TRUE(panel->GetOwnSelector()->GetButton(1)->GetState().IsChecked());
  ClickOn(*panel->GetOwnSelector()->GetButton(0));
  EXPECT_EQ(0, Manager()->GetAttackLevels().x);
  EXPECT_EQ(2, Manager()->GetAttackLevels().y);
}

TEST_F(PiecePropatyTest, WideningKeepsTheGroupsFourFromTheRight) {
  const auto panel = MakePanel();
  EXPECT_FLOAT_EQ(100, panel->GetSize().x);
  EXPECT_FLOAT_EQ(96, panel->GetHandGroup()->GetRect().z);
  // From 10 to 170 the panel is 160 wide, so right edges of 156 keep the gap of 4 that 96 left in
  // a width of 100.
  panel->SetRect(RectF(10, 10, 170, 10 + panel->GetSize().y), 15);
  EXPECT_FLOAT_EQ(156, panel->GetEnemySelector()->GetRect().z);
  EXPECT_FLOAT_EQ(156, panel->GetOwnSelector()->GetRect().z);
  EXPECT_FLOAT_EQ(156, panel->GetHandGroup()->GetRect().z);
}

}  // namespace

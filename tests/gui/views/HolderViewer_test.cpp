// The hands: the cell layout per size and side, the counts drawn (one piece
// shows no number, two show "2"), and what clicks on the cells do.
#include <gtest/gtest.h>

#include "core/VTR_Core_Factory.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_HolderViewer.h"
#include "gui/views/OVV_PieceView.h"
#include "tests/gui/views/ViewTestFrame.h"

namespace {

using namespace viewtest;
using OVV::GameManager;

class HolderViewerTest : public ViewTest {
 protected:
  std::shared_ptr<OVV::HolderViewer> MakeHand(int side, float x) {
    auto hand = VTR::Core::Factory<OVV::HolderViewer>::Create(Layer(0), sprites_, images_, side);
    hand->SetPosition(VTR::GUC::PointF(x, 0));
    return hand;
  }
  void SetHand(int side, int kind, int count) {
    OV::Position p = GameManager::GetInstance()->GetPosition();
    p.HandOf(side).Set(kind, count);
    GameManager::GetInstance()->SetPosition(p, 0);
  }
};

TEST_F(HolderViewerTest, CellsFollowSizeAndSide) {
  const auto first = MakeHand(0, 0);
  const auto second = MakeHand(1, 100);
  struct Case {
    int mode;
    float width, height;
  } sizes[] = {{0, 66, 518}, {1, 54, 415.6f}, {2, 42, 313.2f}};
  for (const Case& c : sizes) {
    first->Layout(c.mode);
    EXPECT_NEAR(c.width, first->GetSize().x, 1e-3) << c.mode;
    EXPECT_NEAR(c.height, first->GetSize().y, 1e-3) << c.mode;
  }
  first->Layout(0);
  second->Layout(0);
  const struct {
    const OVV::HolderViewer* hand;
    int cell;
    float top, bottom;
  } cells[] = {
      {first.get(), 0, 454, 518}, {first.get(), 6, 70, 134}, {second.get(), 0, 0, 64}, {second.get(), 6, 384, 448}};
  for (const auto& c : cells) {
    const VTR::GUC::RectF r = c.hand->GetCell(c.cell)->GetRect();
    EXPECT_FLOAT_EQ(c.top, r.y) << "side " << c.hand->GetSide() << " cell " << c.cell;
    EXPECT_FLOAT_EQ(c.bottom, r.w) << "side " << c.hand->GetSide() << " cell " << c.cell;
  }
  EXPECT_EQ(1, first->GetCell(0)->GetPieceCode());
  EXPECT_EQ(23, second->GetCell(6)->GetPieceCode());
}

TEST_F(HolderViewerTest, OnePieceShowsNoNumberAndTwoShowTheCount) {
  const auto hand = MakeHand(0, 0);
  const auto empty = Paint();
  SetHand(0, OV::kHandPawn, 1);
  hand->RedrawAll();
  const auto one = Paint();
  SetHand(0, OV::kHandPawn, 2);
  hand->RedrawAll();
  const auto two = Paint();
  EXPECT_EQ(2, hand->GetCell(0)->GetHeldCount());

  // The pawn cell spans y 454..518; its number sits at its top-left.
  int pieceDiffers = 0, numberDiffers = 0;
  for (int y = 454; y < 518; ++y)
    for (int x = 0; x < 60; ++x) {
      if (At(empty, x, y) != At(one, x, y)) ++pieceDiffers;
      if (x < 30 && y < 454 + 30 && At(one, x, y) != At(two, x, y)) ++numberDiffers;
    }
  EXPECT_GT(pieceDiffers, 500) << "the pawn is drawn";
  EXPECT_GT(numberDiffers, 10) << "two pawns show their number";
  // Nothing but the number changes between one and two pawns.
  for (int y = 454 + 32; y < 518; ++y)
    for (int x = 32; x < 60; ++x) ASSERT_EQ(At(one, x, y), At(two, x, y)) << x << "," << y;
}

TEST_F(HolderViewerTest, ClicksChooseADropOrCancel) {
  const auto hand = MakeHand(0, 0);
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  gm->SetGameMode(GameManager::kModeEdit);
  OV::Position kings;  // no pawn on any file: the pawn can be dropped
  kings.SquareAt(4, 8) = 15;
  kings.SquareAt(4, 0) = 31;
  kings.FindKings();
  gm->SetPosition(kings, 0);
  SetHand(0, OV::kHandPawn, 1);
  Paint();  // the counts come with a paint
  // A right click on a held kind does nothing.
  Click(30, 480, 2);
  EXPECT_EQ(GameManager::kSelect, gm->GetInputStep());
  // A left click chooses it: the drop squares are marked.
  Click(30, 480);
  EXPECT_EQ(GameManager::kDropTarget, gm->GetInputStep());
  EXPECT_EQ(1, gm->GetSelectedCode());
  // The empty rook cell cancels.
  Click(30, 100);
  EXPECT_EQ(GameManager::kSelect, gm->GetInputStep());
  // In a game, the side not to move cannot choose its pieces.
  gm->SetGameMode(GameManager::kModeGame);
  const auto second = MakeHand(1, 200);
  SetHand(1, OV::kHandPawn, 1);
  Paint();
  Click(230, 30);
  EXPECT_EQ(GameManager::kSelect, gm->GetInputStep());
}

}  // namespace

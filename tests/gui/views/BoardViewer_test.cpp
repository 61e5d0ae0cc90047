// The board off-screen at scale 1.0: the start position read back square by
// square with each piece's orientation, the wood and grid between them, the
// sizes, the hover tint, attack arrows, the move preview and the order of
// what a click does.
#include <gtest/gtest.h>

#include <cmath>

#include "core/VTR_Core_Factory.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_PieceView.h"
#include "tests/gui/views/ViewTestFrame.h"
#include "tools/gen/images.h"

namespace {

using namespace viewtest;
using OVV::GameManager;

// Ivory body against wood: the wood's blue stays at most 135.
bool IsBody(const Rgba& c) { return c.b >= 200 && c.r >= 200; }
bool IsWood(const Rgba& c) { return c.r >= 190 && c.r <= 245 && c.g >= 150 && c.g <= 205 && c.b >= 85 && c.b <= 140; }
bool Near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class BoardViewerTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    board_ = VTR::Core::Factory<OVV::BoardViewer>::Create(Layer(0), sprites_, images_);
    ASSERT_TRUE(board_);
  }
  void TearDown() override {
    board_.reset();
    ViewTest::TearDown();
  }

  // The top-left of square (x, y) on the large board, in frame pixels.
  static int Left(int x) { return 30 + (8 - x) * 60; }
  static int Top(int y) { return 30 + y * 64; }
  static int CentreX(int x) { return Left(x) + 30; }
  static int CentreY(int y) { return Top(y) + 32; }
  // A picture point of a piece drawn on square (x, y): the cell draws its
  // piece one pixel left of and one below its own corner.
  static int ProbeX(int x, pel_images::Point p) { return Left(x) - 1 + p.x; }
  static int ProbeY(int y, pel_images::Point p) { return Top(y) + 1 + p.y; }

  // 0 empty, 1 a piece pointing up (first player), 2 pointing down.
  static int Occupant(const std::vector<std::uint32_t>& px, int x, int y) {
    const pel_images::Point up = pel_images::kBodyProbe;
    const pel_images::Point down = pel_images::SecondPlayerProbe(up);
    const bool u = IsBody(PixelAt(px, ProbeX(x, up), ProbeY(y, up)));
    const bool d = IsBody(PixelAt(px, ProbeX(x, down), ProbeY(y, down)));
    if (u && !d) return 1;
    if (d && !u) return 2;
    return u ? 3 : 0;
  }

  std::shared_ptr<OVV::BoardViewer> board_;
};

TEST_F(BoardViewerTest, StartPositionReadsBackSquareBySquareWithOrientation) {
  const std::vector<std::uint32_t> px = Paint();
  const OV::Position start(OV::kStartEven);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int code = start.SquareAt(x, y);
      const int expected = code == 0 ? 0 : OV::IsFirstPlayerPiece(code) ? 1 : 2;
      EXPECT_EQ(expected, Occupant(px, x, y)) << "square (" << x << ", " << y << ")";
    }
  }
  // The first player's king at (4, 8), its tip up: the body right under the
  // tip, the corner above the shoulder transparent.
  EXPECT_TRUE(IsBody(PixelAt(px, ProbeX(4, pel_images::kTipProbe), ProbeY(8, pel_images::kTipProbe))));
  EXPECT_TRUE(IsWood(PixelAt(px, ProbeX(4, pel_images::kCornerProbe), ProbeY(8, pel_images::kCornerProbe))));
}

TEST_F(BoardViewerTest, WoodShowsBetweenGridLinesOnEmptyRows) {
  const std::vector<std::uint32_t> px = Paint();
  const int y = 300;  // the empty middle rows, clear of the star points
  for (int k = 0; k <= 9; ++k) {
    const Rgba line = PixelAt(px, 30 + 60 * k, y);
    EXPECT_LT(line.r, 70) << "line " << k;
    EXPECT_LT(line.b, 70) << "line " << k;
    if (k < 9) EXPECT_TRUE(IsWood(PixelAt(px, 60 + 60 * k, y))) << "between lines " << k << " and " << k + 1;
  }
}

TEST_F(BoardViewerTest, SizesFollowTheBoardSizeMode) {
  struct Case {
    int mode;
    float width, height, left, top, right, bottom;
  } cases[] = {{0, 600, 640, 510, 30, 570, 94}, {1, 480, 512, 408, 24, 456, 75.2f}, {2, 360, 384, 306, 18, 342, 56.4f}};
  for (const Case& c : cases) {
    board_->Layout(c.mode);
    EXPECT_FLOAT_EQ(c.width, board_->GetSize().x) << c.mode;
    EXPECT_FLOAT_EQ(c.height, board_->GetSize().y) << c.mode;
    const VTR::GUC::RectF r = board_->GetSquare(0, 0)->GetRect();
    EXPECT_NEAR(c.left, r.x, 1e-3) << c.mode;
    EXPECT_NEAR(c.top, r.y, 1e-3) << c.mode;
    EXPECT_NEAR(c.right, r.z, 1e-3) << c.mode;
    EXPECT_NEAR(c.bottom, r.w, 1e-3) << c.mode;
    // No scroll bar: the board's own view covers it.
    EXPECT_FALSE(board_->GetVerticalScrollBar()->IsVisible()) << c.mode;
    EXPECT_FALSE(board_->GetHorizontalScrollBar()->IsVisible()) << c.mode;
  }
}

TEST_F(BoardViewerTest, HoveringAPawnTintsItsTargetAndLeavingClearsIt) {
  const int tx = CentreX(6), ty = CentreY(5) - 10;
  const Rgba under = PixelAt(Paint(), tx, ty);
  ASSERT_TRUE(IsWood(under));

  MouseMove(CentreX(6), CentreY(6));
  const std::pair<std::int64_t, std::int64_t> hovered(6, 6);
  EXPECT_EQ(hovered, GameManager::GetInstance()->GetHoverSquare());
  const Rgba tinted = PixelAt(Paint(), tx, ty);
  const Rgba expected{static_cast<int>(0.34 * under.r), static_cast<int>(0.34 * under.g),
                      static_cast<int>(0.66 * 255 + 0.34 * under.b), 255};
  EXPECT_TRUE(Near(expected, tinted, 3)) << tinted.r << "," << tinted.g << "," << tinted.b;

  MouseMove(kWidth - 5, kHeight - 5);
  EXPECT_TRUE(Near(under, PixelAt(Paint(), tx, ty), 1));
  // The option off: no tint.
  GameManager::GetInstance()->GetViewSupportFlags().showMoveTarget = 0;
  MouseMove(CentreX(6), CentreY(6));
  EXPECT_TRUE(Near(under, PixelAt(Paint(), tx, ty), 1));
}

TEST_F(BoardViewerTest, ArrowsFromBothSidesEndAtTheHoveredCentre) {
  // A first-player gold below (4, 4) and a second-player rook on its row to
  // the right; both attack (4, 4).
  OV::Position p;
  p.SquareAt(4, 8) = 15;
  p.SquareAt(4, 0) = 31;
  p.SquareAt(4, 5) = 5;
  p.SquareAt(0, 4) = 23;
  p.FindKings();
  GameManager::GetInstance()->SetPosition(p, 0);
  GameManager::GetInstance()->GetViewSupportFlags().showHitSelfToEnemy = 1;
  MouseMove(CentreX(4), CentreY(4));
  const std::vector<std::uint32_t> px = Paint();
  EXPECT_TRUE(board_->GetSquare(4, 5)->IsAttacker());
  EXPECT_TRUE(board_->GetSquare(0, 4)->IsAttacker());
  EXPECT_FALSE(board_->GetSquare(4, 8)->IsAttacker());

  const auto blueish = [](const Rgba& c) { return c.b > c.r + 40; };
  const auto reddish = [](const Rgba& c) { return c.r > 230 && c.b < 90; };
  const int cx = CentreX(4), cy = CentreY(4);
  // Along each line up to where the kite gets thinner than a pixel (6 px
  // before the tip of the short arrow, 32 of the long one), nothing past it.
  for (int d : {32, 16, 6}) EXPECT_TRUE(blueish(PixelAt(px, cx, cy + d))) << "gold's arrow at " << d;
  for (int d : {200, 120, 32}) EXPECT_TRUE(reddish(PixelAt(px, cx + d, cy))) << "rook's arrow at " << d;
  EXPECT_TRUE(IsWood(PixelAt(px, cx, cy - 6)));
  EXPECT_TRUE(IsWood(PixelAt(px, cx - 6, cy)));

  // Off the board the hover square means no arrows at all.
  GameManager::GetInstance()->SetHoverSquare({-1, -1});
  board_->RedrawAll();
  const std::vector<std::uint32_t> none = Paint();
  EXPECT_TRUE(IsWood(PixelAt(none, cx, cy + 16)));
  EXPECT_FALSE(board_->GetSquare(4, 5)->IsAttacker());
}

TEST_F(BoardViewerTest, PreviewShowsThePositionAfterTheMoveAndPawnToLastRankPromotes) {
  OV::Position p;
  p.SquareAt(4, 8) = 15;
  p.SquareAt(8, 0) = 31;
  p.SquareAt(4, 1) = 1;  // a pawn one step from the last rank
  p.FindKings();
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  gm->SetPosition(p, 0);
  gm->SetGameMode(GameManager::kModeEdit);
  gm->GetViewSupportFlags().showHitEnemyToSelf = 1;
  gm->OnBoardClick(4, 1);
  ASSERT_EQ(GameManager::kTarget, gm->GetInputStep());

  MouseMove(CentreX(4), CentreY(0));
  Paint();
  const OV::Position& shown = board_->GetShownPosition();
  EXPECT_EQ(9, shown.SquareAt(4, 0)) << "the pawn reaches the last rank promoted";
  EXPECT_EQ(0, shown.SquareAt(4, 1));
  // The counts are those of the position after the move: the tokin reaches
  // (3, 0) beside it, the pawn on (4, 1) never did.
  EXPECT_EQ(1, board_->GetSquare(3, 0)->GetFirstAttackCount());
  EXPECT_EQ(gm->GetPosition(), p) << "the game's position is untouched";

  // Any other square shows the current position.
  MouseMove(CentreX(0), CentreY(6));
  Paint();
  EXPECT_EQ(1, board_->GetShownPosition().SquareAt(4, 1));
  EXPECT_EQ(0, board_->GetSquare(3, 0)->GetFirstAttackCount());
}

TEST_F(BoardViewerTest, ClicksPlayThenSendRecordAndScoreAndRightClickCancels) {
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  gm->SetGameMode(GameManager::kModeEdit);
  const OV::Position before = gm->GetPosition();

  Click(CentreX(6), CentreY(6));
  ASSERT_EQ(2u, frame_->received.size());
  EXPECT_EQ(OVV::Msg_UpdateRecord, frame_->received[0].message);
  EXPECT_EQ(GameManager::kTarget, frame_->received[0].inputStep) << "the click was played before the messages";
  EXPECT_EQ(OVV::Msg_UpdateScore, frame_->received[1].message);
  EXPECT_TRUE(board_->GetSquare(6, 5)->IsTarget() || gm->GetTargetMap()[OV::CellIndex(6, 5)] != 0);

  frame_->received.clear();
  Click(CentreX(6), CentreY(6), 2);
  EXPECT_EQ(GameManager::kSelect, gm->GetInputStep());
  EXPECT_EQ(before, gm->GetPosition());
  EXPECT_TRUE(frame_->received.empty()) << "a right click sends nothing";

  // The border outside the squares does nothing.
  Click(10, 10);
  EXPECT_TRUE(frame_->received.empty());
  EXPECT_EQ(GameManager::kSelect, gm->GetInputStep());

  // Select, then move 7g7f.
  Click(CentreX(6), CentreY(6));
  Click(CentreX(6), CentreY(5));
  EXPECT_EQ(1, gm->GetPosition().SquareAt(6, 5));
  EXPECT_EQ(0, gm->GetPosition().SquareAt(6, 6));
  const std::vector<std::uint32_t> px = Paint();
  EXPECT_EQ(1, Occupant(px, 6, 5));
  EXPECT_EQ(0, Occupant(px, 6, 6));
}

TEST_F(BoardViewerTest, BadPieceCodesDrawNothing) {
  // A damaged position: codes without a picture and past the table.
  OV::Position p;
  p.SquareAt(4, 8) = 15;
  p.SquareAt(4, 0) = 31;
  p.SquareAt(0, 4) = 8;
  p.SquareAt(1, 4) = 200;
  p.SquareAt(2, 4) = 24;
  GameManager::GetInstance()->SetPosition(p, 0);
  const std::vector<std::uint32_t> px = Paint();
  for (int x : {0, 1, 2}) EXPECT_EQ(0, Occupant(px, x, 4)) << x;
  EXPECT_EQ(1, Occupant(px, 4, 8));
}

}  // namespace

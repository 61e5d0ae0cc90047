// The whole game window off-screen: its layout for the three sizes, the
// board and hands read back through the window's own texture, and the
// hover tint through the real mouse path.
#include <gtest/gtest.h>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Component.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/views/OVV_HolderViewer.h"
#include "gui/views/OVV_PieceView.h"
#include "gui/views/OVV_TitleViewer.h"
#include "tests/gui/views/ViewTestFrame.h"
#include "tools/gen/images.h"

namespace {

using namespace viewtest;
using OVV::GameManager;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Both channels must reach 200: wood fails on blue, and a square under the hover tint fails on
// red, since the tint keeps only about a third of it.
bool IsBody(const Rgba& c) { return c.b >= 200 && c.r >= 200; }

// Builds the whole window on the base fixture's layer and pictures, so a test can reach the board
// and hands through it.
class GameViewerTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // window would be built on a half-made fixture.
    if (HasFatalFailure()) return;
    game_ = VTR::Core::Factory<OVV::GameViewer>::Create(Layer(0), sprites_, images_);
    ASSERT_TRUE(game_);
  }
  void TearDown() override {
    // The window goes before the base fixture takes down what it was created with.
    game_.reset();
    ViewTest::TearDown();
  }
  std::shared_ptr<OVV::GameViewer> game_;
};

TEST_F(GameViewerTest, LayoutPlacesStripHandsAndBoardForEachSize) {
  for (int mode : {0, 1, 2}) {
    // Layout takes no size here; the mode has to be in the GameManager before the call.
    GameManager::GetInstance()->SetBoardSizeMode(static_cast<std::uint8_t>(mode));
    game_->Layout();
    const float s = OVV::BoardViewer::SizeScale(mode);
    const RectF title = game_->GetTitleViewer()->GetRect();
    const RectF second = game_->GetHolderViewer(1)->GetRect();
    const RectF board = game_->GetBoardViewer()->GetRect();
    const RectF first = game_->GetHolderViewer(0)->GetRect();
    // Rects hold left, top, right and bottom in x, y, z and w. At mode 0 the strip ends at 25 and
    // a gap of 4 puts the second hand and the board at 29; the board is 640 high and ends at 669,
    // so the first hand ends at 665.
    EXPECT_FLOAT_EQ(0, title.y) << mode;
    EXPECT_FLOAT_EQ(25, title.w) << mode;
    EXPECT_FLOAT_EQ(4, second.x) << mode;
    EXPECT_FLOAT_EQ(29, second.y) << mode;
    EXPECT_FLOAT_EQ(second.z + 4, board.x) << mode;
    EXPECT_FLOAT_EQ(second.y, board.y) << mode;
    EXPECT_NEAR(600 * s, board.z - board.x, 1e-3) << mode;
    EXPECT_NEAR(640 * s, board.w - board.y, 1e-3) << mode;
    EXPECT_FLOAT_EQ(board.z + 4, first.x) << mode;
    EXPECT_NEAR(board.w - 4, first.w, 1e-3) << mode;
    EXPECT_FLOAT_EQ(first.z, title.z) << mode;
    // The window fits its content under the caption.
    const PointF content = game_->GetContentTarget()->GetExtent(false);
    EXPECT_NEAR(first.z, content.x, 1e-3) << mode;
    const RectF client = game_->GetClientRect();
    EXPECT_NEAR(content.x, client.Width(), 1) << mode;
    EXPECT_NEAR(content.y, client.Height(), 1) << mode;
    EXPECT_FALSE(game_->GetVerticalScrollBar()->IsVisible()) << mode;
  }
  EXPECT_EQ(L"対局盤面", std::wstring(game_->GetTitle().Data()));
  EXPECT_FALSE(game_->GetCloseButton()->IsVisible()) << "the game window cannot be closed";
}

TEST_F(GameViewerTest, StartPositionAndHandsReadBackThroughTheWindow) {
  OV::Position p(OV::kStartEven);
  p.HandOf(1).Set(OV::kHandPawn, 1);
  GameManager::GetInstance()->SetPosition(p, 0);
  const std::vector<std::uint32_t> px = Paint();
  const auto board = game_->GetBoardViewer();
  // Reads a picture point of the piece in a cell, with the cell's one-pixel shift left and down.
  // The point is added unscaled, so this holds only at scale 1.0.
  const auto probe = [&](const VTR::GUC::Component& cell, pel_images::Point point) {
    const RectF r = InFrame(cell);
    return PixelAt(px, static_cast<int>(r.x) - 1 + point.x, static_cast<int>(r.y) + 1 + point.y);
  };
  const pel_images::Point up = pel_images::kBodyProbe, down = pel_images::SecondPlayerProbe(up);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int code = p.SquareAt(x, y);
      const auto& square = *board->GetSquare(x, y);
      // Both orientations are probed on each square: a first player's piece must show at the
      // upright point and not at the turned one, and an empty square at neither.
      EXPECT_EQ(code != 0 && OV::IsFirstPlayerPiece(code), IsBody(probe(square, up))) << x << "," << y;
      EXPECT_EQ(code != 0 && !OV::IsFirstPlayerPiece(code), IsBody(probe(square, down))) << x << "," << y;
    }
  }
  EXPECT_TRUE(IsBody(probe(*board->GetSquare(4, 8), pel_images::kTipProbe))) << "the king's tip points up";
  // The second player's pawn in hand, upside down; the first player's hand empty.
  EXPECT_TRUE(IsBody(probe(*game_->GetHolderViewer(1)->GetCell(0), down)));
  EXPECT_FALSE(IsBody(probe(*game_->GetHolderViewer(0)->GetCell(0), up)));
}

TEST_F(GameViewerTest, TheMouseOverAPawnTintsItsTarget) {
  const auto board = game_->GetBoardViewer();
  const RectF target = InFrame(*board->GetSquare(6, 5));
  // Twelve pixels above the centre of the 60 by 64 square, away from its grid lines.
  const int tx = static_cast<int>(target.x + 30), ty = static_cast<int>(target.y + 20);
  // The untinted colour has to be read before the mouse moves, as the expected tint is worked out
  // from it.
  const Rgba under = PixelAt(Paint(), tx, ty);
  const RectF pawn = InFrame(*board->GetSquare(6, 6));
  MouseMove(static_cast<int>(pawn.x + 30), static_cast<int>(pawn.y + 32));
  const Rgba tinted = PixelAt(Paint(), tx, ty);
  // The tint is 66% pure blue over 34% of the wood: a blue of 120 becomes about 209, a red of 220
  // about 75.
  EXPECT_NEAR(0.66 * 255 + 0.34 * under.b, tinted.b, 3);
  EXPECT_NEAR(0.34 * under.r, tinted.r, 3);
}

}  // namespace

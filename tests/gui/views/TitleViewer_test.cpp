// The title strip: the clock texts and the frames coloured by the side to
// move.
#include <gtest/gtest.h>

#include <string>

#include "core/VTR_Core_Factory.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_TitleViewer.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

using OVV::TitleViewer;

TEST(TitleViewerText, SplitsAndWritesTheTimeShown) {
  // 3909000 ms are 3909 s: 3600 for the hour, 300 for five minutes, and 9 left.
  const TitleViewer::Time t = TitleViewer::SplitTime(3909000);
  EXPECT_EQ(1, t.hours);
  EXPECT_EQ(5, t.minutes);
  EXPECT_EQ(9, t.seconds);

  struct Case {
    const wchar_t* name;
    int side;
    std::int64_t limit;
    std::int64_t ticks[2];  // 0: none
    const wchar_t* text;
  };
  // Ticks are elapsed milliseconds that add up. The first 1000 use up the limit; 12500 more leave
  // 30000 - 12500 = 17500, shown as 17. With 33500 the rest is -3500, cut toward zero to -3. Hours
  // have no upper limit of two places, so 100 is written in full.
  const Case cases[] = {
      {L"先手", 0, 3909000, {0, 0}, L"▲ [先手]　時間01h05m09s"},
      {L"後手", 1, 3909000, {0, 0}, L"△ [後手]　時間01h05m09s"},
      // Into byoyomi (30 s before any game resets it), 12.5 s of the move used.
      {L"a", 0, 1000, {1000, 12500}, L"▲ [a]　時間00h00m17s"},
      // Past the byoyomi: the minus sign counts toward the two places.
      {L"a", 0, 1000, {1000, 33500}, L"▲ [a]　時間00h00m-3s"},
      {L"", 0, (100LL * 3600 + 2 * 60) * 1000, {0, 0}, L"▲ []　時間100h02m00s"},
  };
  for (const Case& k : cases) {
    // A new player for each case, so no time used carries over and the byoyomi is still the one
    // set at construction.
    OVV::PlayerRecord player;
    player.SetName(k.name);
    player.Clock().SetLimit(k.limit);
    for (std::int64_t tick : k.ticks)
      if (tick != 0) player.Clock().Tick(tick);
    EXPECT_EQ(std::wstring(k.text), TitleViewer::PlayerText(k.side, player));
  }
}

// Puts a title strip on the test window and gives the sides pure red and blue. The game manager is
// shared, so its position, side to move and colours are saved first and put back afterwards.
class TitleViewerTest : public wintest::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    if (HasFatalFailure()) return;
    game_ = OVV::GameManager::GetInstance();
    position_ = game_->GetPosition();
    side_ = game_->GetSideToMove();
    colours_[0] = game_->GetSideColor(0);
    colours_[1] = game_->GetSideColor(1);
    game_->SetSideColor(0, VTR::DX::ColorType(1, 0, 0, 1));
    game_->SetSideColor(1, VTR::DX::ColorType(0, 0, 1, 1));
    strip_ = VTR::Core::Factory<TitleViewer>::Create(Level0(), nullptr, nullptr);
    ASSERT_TRUE(strip_);
    strip_->SetPosition(VTR::GUC::PointF(0, kTop));
    strip_->SetSize(VTR::GUC::PointF(kStripWidth, TitleViewer::kHeight));
  }
  void TearDown() override {
    strip_.reset();
    // Null when SetUp stopped early; nothing was saved then, so nothing may be written back.
    if (game_) {
      game_->SetPosition(position_, side_);
      game_->SetSideColor(0, colours_[0]);
      game_->SetSideColor(1, colours_[1]);
    }
    WindowsTest::TearDown();
  }

  static constexpr int kTop = 40;
  static constexpr int kStripWidth = 400;
  std::shared_ptr<OVV::GameManager> game_;
  std::shared_ptr<TitleViewer> strip_;
  OV::Position position_;
  int side_ = 0;
  VTR::DX::ColorType colours_[2];
};

TEST_F(TitleViewerTest, TheFrameOfTheSideToMoveTakesItsColour) {
  // Middles of the frames' top edges, and the middle of the right frame's
  // text area.
  const int rightX = static_cast<int>(0.75f * kStripWidth - 2), leftX = static_cast<int>(0.25f * kStripWidth + 2);
  // The second pass also shows that the right frame falls back to grey once its side is no longer
  // to move.
  for (int toMove : {0, 1}) {
    game_->SetPosition(position_, toMove);
    const std::vector<std::uint32_t> px = Paint();
    ASSERT_FALSE(px.empty());
    const wintest::Rgba right = PixelAt(px, rightX, kTop + 1);
    const wintest::Rgba left = PixelAt(px, leftX, kTop + 1);
    const wintest::Rgba grey{102, 102, 102, 255};
    const wintest::Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const wintest::Rgba& wantRight = toMove == 0 ? red : grey;
    const wintest::Rgba& wantLeft = toMove == 1 ? blue : grey;
    EXPECT_NEAR(wantRight.r, right.r, 12) << toMove;
    EXPECT_NEAR(wantRight.g, right.g, 12) << toMove;
    EXPECT_NEAR(wantRight.b, right.b, 12) << toMove;
    EXPECT_NEAR(wantLeft.r, left.r, 12) << toMove;
    EXPECT_NEAR(wantLeft.g, left.g, 12) << toMove;
    EXPECT_NEAR(wantLeft.b, left.b, 12) << toMove;
    // Black text inside each frame.
    for (int from : {leftX - 60, rightX - 60}) {
      int dark = 0;
      for (int y = kTop + 4; y < kTop + 22; ++y)
        for (int x = from; x < from + 120; ++x) {
          const wintest::Rgba p = PixelAt(px, x, y);
          dark += (p.r < 60 && p.g < 60 && p.b < 60) ? 1 : 0;
        }
      EXPECT_GT(dark, 40) << "text at " << from;
    }
  }
}

}  // namespace

// The evaluation view: the split of each bar, the values as text, the
// frame of the selected series, the empty range, the names in the band, the
// scores the view writes, and series that only one player holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_ValueViewer.h"
#include "platform/crt.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

using OVV::ScoreBar;
using OVV::ValueViewer;
using VTR::Core::Factory;
using VTR::DX::ColorType;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

constexpr float kLow = -99.999f;
constexpr float kHigh = 99.999f;

// The expected ratios fit the second value's share of both, each taken as its place in its range.
// For 50 and -50 the places are about 0.75 and 0.25, so the first colour gets 0.25 / (0.75 +
// 0.25): a higher first value means a narrower first part.
TEST(ScoreBarSplit, FollowsTheValuesAndKeepsASliverOfEachColour) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float first, second;
    float ratio;
    float tolerance;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.5f, 1e-6f},
      {50.0f, -50.0f, 0.25f, 1e-3f},
      {-50.0f, 50.0f, 0.75f, 1e-3f},
      // Beyond the range: clamped, a sliver of 0.0001 of the range stays.
      {200.0f, -200.0f, 0.0001f / 1.0002f, 1e-6f},
      {-200.0f, 200.0f, 1.0001f / 1.0002f, 1e-6f},
      // A value that is not a number counts as 0.
      {nan, nan, 0.5f, 1e-6f},
  };
  for (const Case& k : cases) {
    const float o = ScoreBar::SplitRatio(k.first, kLow, kHigh, k.second, kLow, kHigh);
    // A result that is not a number fails here too, since no comparison with it holds.
    EXPECT_NEAR(k.ratio, o, k.tolerance) << k.first << " / " << k.second;
    EXPECT_GT(o, 0.0f);
    EXPECT_LT(o, 1.0f);
  }
  EXPECT_EQ(L"0.500000", ValueViewer::FormatValue(0.5f));
  EXPECT_EQ(L"-12.250000", ValueViewer::FormatValue(-12.25f));
}

// The score entries live in the game manager, which outlives a test, so SetUp writes them back to
// known values, while the view and the host window are made anew.
class ValueViewerTest : public wintest::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    gm_ = OVV::GameManager::GetInstance();
    // Two series for each player, as the main frame makes them.
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& player = gm_->GetPlayer(side);
      while (player.ScoreCount() < 2) player.AddScoreEntry(OVV::ScoreEntry{});
      // Runs to ScoreCount() rather than 2: the test of a series held by one player leaves player
      // 0 with a third entry, which is reset here too.
      for (int i = 0; i < player.ScoreCount(); ++i) {
        OVV::ScoreEntry& e = player.ScoreAt(i);
        // The empty-range test sets one high to kLow, so the ranges are written again.
        e.low = kLow;
        e.high = kHigh;
        e.name = "AAAA";
        e.color = ColorType(0.0f);
        player.SetScoreValue(i, 0.0f);
      }
      // Series 0 alone gets red for player 0 and blue for player 1, the colours that IsRed and
      // IsBlue look for.
      player.ScoreAt(0).color = side == 0 ? ColorType(1.0f, 0.0f, 0.0f, 1.0f) : ColorType(0.0f, 0.0f, 1.0f, 1.0f);
    }
    // The selection is static in ScoreBar and not part of a view, so a press in an earlier test
    // would carry over.
    ScoreBar::SetSelectedSeries(0);
  }
  void TearDown() override {
    // The view goes first, while the bars' font and the host frame still exist; the base TearDown
    // then drops the host.
    view_.reset();
    gm_->SetSubState(0);
    ScoreBar::ReleaseFont();
    WindowsTest::TearDown();
  }

  // Call it through ASSERT_NO_FATAL_FAILURE, because the ASSERT below ends this helper and not the
  // test. The bars come from the score entries as they stand now, so a test that adds entries must
  // do so before the call.
  void MakeView() {
    ValueViewer::ColorPairs pairs{};
    view_ = Factory<ValueViewer>::Create(Level0(), pairs);
    ASSERT_TRUE(view_);
    view_->SetPosition(PointF(10, 10));
    view_->SetSize(PointF(300, 200));
  }

  // Keeps the order of the children, on which the tests rely when they take bars[0] as series 0.
  std::vector<std::shared_ptr<ScoreBar>> Bars() const {
    std::vector<std::shared_ptr<ScoreBar>> bars;
    for (auto c = view_->GetContentTarget()->GetFirstChild(); c; c = c->GetNext())
      if (auto bar = std::dynamic_pointer_cast<ScoreBar>(c)) bars.push_back(bar);
    return bars;
  }

  // A bar's rectangle in the frame's client coordinates.
  RectF BarRect(const ScoreBar& bar) const {
    const RectF v = view_->GetView();
    const RectF r = bar.GetRect();
    // The bar's rectangle is relative to the view's content area, so that area's offset and the
    // view's own position are added. In a RectF, z and w are the right and bottom edges, not a
    // size.
    const PointF at = view_->GetPosition() + PointF(v.x, v.y);
    return RectF(at.x + r.x, at.y + r.y, at.x + r.z, at.y + r.w);
  }

  int Count(UINT message) const {
    int n = 0;
    for (const auto& r : host_->received) n += r.message == message ? 1 : 0;
    return n;
  }

  // Loose bounds, so slightly blended pixels still count, yet no pixel passes two tests: white
  // needs three channels above 225, red and blue need two below 40.
  static bool IsRed(const wintest::Rgba& p) { return p.r > 220 && p.g < 40 && p.b < 40; }
  static bool IsBlue(const wintest::Rgba& p) { return p.b > 220 && p.r < 40 && p.g < 40; }
  static bool IsWhite(const wintest::Rgba& p) { return p.r > 225 && p.g > 225 && p.b > 225; }

  std::shared_ptr<OVV::GameManager> gm_;
  std::shared_ptr<ValueViewer> view_;
};

TEST_F(ValueViewerTest, OneBarPerSeriesAsWideAsTheVisibleContent) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  EXPECT_EQ(L"評価値ビューワ", std::wstring(view_->GetTitle().Data()));
  const auto bars = Bars();
  ASSERT_EQ(2u, bars.size());
  EXPECT_EQ(2u, view_->GetBarCount());
  const float visible = view_->GetContentContainer()->GetSize().x;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(static_cast<std::int64_t>(i), bars[i]->GetSeries());
    const RectF r = bars[i]->GetRect();
    EXPECT_FLOAT_EQ(0, r.x);
    EXPECT_FLOAT_EQ(visible, r.z);
    EXPECT_FLOAT_EQ(ScoreBar::kHeight, r.Height());
  }
  EXPECT_FLOAT_EQ(bars[0]->GetRect().w + 4, bars[1]->GetRect().y);
  EXPECT_EQ(ColorType(1.0f, 0.0f, 0.0f, 1.0f), bars[0]->GetFirstColor());
  EXPECT_EQ(ColorType(0.0f, 0.0f, 1.0f, 1.0f), bars[0]->GetSecondColor());
  view_->SetSize(PointF(240, 200));
  EXPECT_FLOAT_EQ(view_->GetContentContainer()->GetSize().x, bars[1]->GetRect().z);
  // Building again replaces the bars.
  view_->BuildBars();
  EXPECT_EQ(2u, Bars().size());
  EXPECT_EQ(2u, view_->GetContentTarget()->GetChildCount());

  // Shown and hidden: the toolbar item follows.
  host_->received.clear();
  view_->SetVisible(false);
  view_->SetVisible(true);
  std::vector<LPARAM> states;
  for (const auto& r : host_->received)
    if (r.message == OVV::Msg_CheckMenu && r.wParam == OVV::MID_View_Window_Values) states.push_back(r.lParam);
  // Comparing the whole list also catches a doubled message: one 0 for hiding, then one 1 for
  // showing.
  EXPECT_EQ((std::vector<LPARAM>{0, 1}), states);
}

// +50 for the first player in the full range: the first colour covers a
// quarter of the bar.
TEST_F(ValueViewerTest, BarSplitsAtTheValuesShare) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  // Set after the bars were built: the paint has to take the current values from the players'
  // records.
  gm_->GetPlayer(0).SetScoreValue(0, 50.0f);
  gm_->GetPlayer(1).SetScoreValue(0, -50.0f);
  const auto bars = Bars();
  ASSERT_EQ(2u, bars.size());
  const std::vector<std::uint32_t> px = Paint();
  ASSERT_FALSE(px.empty());
  const RectF r = BarRect(*bars[0]);
  const float fw = bars[0]->GetFrameWidth();
  const float a = r.x + fw + 4, b = r.z - fw - 4;
  // The bottom row of the bar, below the value texts.
  const int y = static_cast<int>(r.y + fw + 24 + 19);
  int firstBlue = -1, reds = 0;
  for (int x = static_cast<int>(a); x < static_cast<int>(b); ++x) {
    const wintest::Rgba p = PixelAt(px, x, y);
    if (IsRed(p)) ++reds;
    if (IsBlue(p) && firstBlue < 0) firstBlue = x;
  }
  // If b - a were 280, the split would lie about 70 pixels right of a, with about 70 red pixels
  // before the first blue one.
  const float expected = a + ScoreBar::SplitRatio(50.0f, kLow, kHigh, -50.0f, kLow, kHigh) * (b - a);
  EXPECT_NEAR(expected, static_cast<float>(firstBlue), 1.0f);
  EXPECT_NEAR(0.25f * (b - a), static_cast<float>(reds), 2.0f);
  EXPECT_TRUE(IsBlue(PixelAt(px, static_cast<int>(b) - 2, y)));
  // The values as text: white over the bar's upper part.
  int white = 0;
  for (int yy = static_cast<int>(r.y + fw + 24); yy < y - 2; ++yy)
    for (int x = static_cast<int>(a); x < static_cast<int>(b); ++x) white += IsWhite(PixelAt(px, x, yy)) ? 1 : 0;
  EXPECT_GT(white, 20);
  EXPECT_EQ(0, Count(OVV::Msg_UpdateTitle));
}

TEST_F(ValueViewerTest, EmptyRangeAsksForTheTitleAndDrawsNoBar) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  // Player 0 keeps its full range: one side without a span is enough to leave the bar out.
  gm_->GetPlayer(1).ScoreAt(0).high = kLow;
  host_->received.clear();
  const std::vector<std::uint32_t> px = Paint();
  ASSERT_FALSE(px.empty());
  std::vector<WPARAM> series;
  for (const auto& r : host_->received)
    if (r.message == OVV::Msg_UpdateTitle) series.push_back(r.wParam);
  // One request, carrying series number 0; series 1 still has its range and sends none.
  EXPECT_EQ(std::vector<WPARAM>{0}, series);
  const auto bars = Bars();
  const RectF r = BarRect(*bars[0]);
  const float fw = bars[0]->GetFrameWidth();
  const int y = static_cast<int>(r.y + fw + 24 + 10);
  for (int x = static_cast<int>(r.x + fw + 4); x < static_cast<int>(r.z - fw - 4); ++x) {
    const wintest::Rgba p = PixelAt(px, x, y);
    ASSERT_FALSE(IsRed(p) || IsBlue(p)) << "bar drawn at x " << x;
  }
  // The band and its name are still there.
  int white = 0;
  for (int yy = static_cast<int>(r.y + fw); yy < static_cast<int>(r.y + fw + 20); ++yy)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.z); ++x) white += IsWhite(PixelAt(px, x, yy)) ? 1 : 0;
  EXPECT_GT(white, 10);
}

TEST_F(ValueViewerTest, PressedBarTakesTheRedFrame) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  const auto bars = Bars();
  ASSERT_EQ(2u, bars.size());
  // The frame's left line, within a pixel of the bar's left edge, halfway
  // down (below the band).
  auto frameIs = [&](const std::vector<std::uint32_t>& px, const ScoreBar& bar, auto&& colour) {
    const RectF r = BarRect(bar);
    // Looks at four columns, so the line may be rounded to either side. The coloured fill starts 4
    // pixels beyond the frame's width, so player 0's red fill cannot pass for a red frame.
    for (int x = static_cast<int>(r.x) - 1; x <= static_cast<int>(r.x) + 2; ++x)
      if (colour(PixelAt(px, x, static_cast<int>(r.y + r.Height() / 2)))) return true;
    return false;
  };
  auto isRed = [](const wintest::Rgba& p) { return IsRed(p); };
  auto isGrey = [](const wintest::Rgba& p) {
    return std::abs(p.r - 128) < 12 && std::abs(p.g - 128) < 12 && std::abs(p.b - 128) < 12;
  };
  std::vector<std::uint32_t> px = Paint();
  ASSERT_FALSE(px.empty());
  EXPECT_TRUE(frameIs(px, *bars[0], isRed));
  EXPECT_TRUE(frameIs(px, *bars[1], isGrey));
  // frameIs is content with one matching column, so the absence of red needs a check of its own.
  EXPECT_FALSE(frameIs(px, *bars[1], isRed));

  const RectF second = BarRect(*bars[1]);
  Click(static_cast<int>(second.x + second.Width() / 2), static_cast<int>(second.y + 30));
  EXPECT_EQ(1, ScoreBar::GetSelectedSeries());
  px = Paint();
  EXPECT_TRUE(frameIs(px, *bars[0], isGrey));
  EXPECT_FALSE(frameIs(px, *bars[0], isRed));
  EXPECT_TRUE(frameIs(px, *bars[1], isRed));
}

// Equal names are centred in the band; different ones sit at either end.
TEST_F(ValueViewerTest, NamesCentredWhenEqualElseAtBothEnds) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  const auto bars = Bars();
  ASSERT_EQ(2u, bars.size());
  // from and to are fractions of the bar's width: on a 200-pixel bar, 0.45 to 0.55 covers about 20
  // pixels in the middle.
  auto whiteIn = [&](const std::vector<std::uint32_t>& px, float from, float to) {
    const RectF r = BarRect(*bars[0]);
    int n = 0;
    for (int y = static_cast<int>(r.y + 1); y < static_cast<int>(r.y + 21); ++y)
      for (int x = static_cast<int>(r.x + from * r.Width()); x < static_cast<int>(r.x + to * r.Width()); ++x)
        n += IsWhite(PixelAt(px, x, y)) ? 1 : 0;
    return n;
  };
  std::vector<std::uint32_t> px = Paint();
  ASSERT_FALSE(px.empty());
  EXPECT_GT(whiteIn(px, 0.45f, 0.55f), 5);
  EXPECT_EQ(0, whiteIn(px, 0.0f, 0.2f));
  EXPECT_EQ(0, whiteIn(px, 0.8f, 1.0f));

  gm_->GetPlayer(1).ScoreAt(0).name = "BBBB";
  // The name is a plain field, so writing it tells the view nothing and the repaint is asked for
  // here.
  view_->RedrawAll();
  px = Paint();
  EXPECT_GT(whiteIn(px, 0.0f, 0.2f), 5);
  EXPECT_GT(whiteIn(px, 0.8f, 1.0f), 5);
  EXPECT_EQ(0, whiteIn(px, 0.4f, 0.6f));
}

TEST_F(ValueViewerTest, SetScoresWritesTheSearchScoreOnlyForTheEngineThatSearched) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  struct Case {
    int mask;
    int toMove;
    bool search;
  };
  // The search score is written when the mask holds the bit of the player who is not to move, the
  // one who has just searched. Mask 2 is player 1's bit, so it counts with player 0 to move but
  // not with player 1; 4 is neither player's bit.
  const Case cases[] = {
      {3, 0, true}, {3, 1, true},  {2, 0, true},  {2, 1, false},
      {1, 1, true}, {1, 0, false}, {4, 0, false}, {0, 0, false},
  };
  const OV::Position start = gm_->GetPosition();
  const int side = gm_->GetSideToMove();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << k.mask << " to move " << k.toMove);
    // SetScores writes no 9 here, so an entry that still holds 9 was left alone.
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < 2; ++i) gm_->GetPlayer(p).SetScoreValue(i, 9.0f);
    gm_->SetSubState(static_cast<std::uint8_t>(k.mask));
    gm_->SetPosition(start, k.toMove);
    view_->SetScores(1.5f, -0.25f);
    EXPECT_FLOAT_EQ(k.search ? 1.5f : 9.0f, gm_->GetPlayer(0).GetScoreValue(0));
    EXPECT_FLOAT_EQ(k.search ? -1.5f : 9.0f, gm_->GetPlayer(1).GetScoreValue(0));
    EXPECT_FLOAT_EQ(-0.25f, gm_->GetPlayer(0).GetScoreValue(1));
    EXPECT_FLOAT_EQ(0.25f, gm_->GetPlayer(1).GetScoreValue(1));
  }
  // The game manager is shared, so the position and side to move go back for later tests.
  gm_->SetPosition(start, side);
}

// A series only the first player holds gets no bar: no bar reads an entry
// the other player lacks.
TEST_F(ValueViewerTest, SeriesOfOnePlayerOnlyGetNoBar) {
  OVV::PlayerRecord& first = gm_->GetPlayer(0);
  // With two entries on the second player, the loop stops once the first has three. This comes
  // before MakeView, which builds the bars.
  const int second = gm_->GetPlayer(1).ScoreCount();
  while (first.ScoreCount() <= second) first.AddScoreEntry(OVV::ScoreEntry{});
  ASSERT_NO_FATAL_FAILURE(MakeView());
  EXPECT_EQ(static_cast<std::uint64_t>(second), view_->GetBarCount());
  EXPECT_EQ(static_cast<std::size_t>(second), Bars().size());
  EXPECT_FALSE(Paint().empty());
}

// The engine reader writes the search score while the view paints: the
// paint reads the values under the record's lock (a thread-sanitizer build
// reports any plain read).
TEST_F(ValueViewerTest, PaintsWhileTheEngineThreadWritesTheSearchScore) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    for (int i = 0; !stop.load(); ++i) {
      // Runs from -100 to 99 while the other player gets the negative, so the paint can meet
      // values just outside the range as well as inside it.
      gm_->GetPlayer(0).SetScoreValue(0, static_cast<float>(i % 200 - 100));
      gm_->GetPlayer(1).SetScoreValue(0, static_cast<float>(100 - i % 200));
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 5; ++i) {
    view_->RedrawAll();
    // EXPECT, not ASSERT: an early return would destroy a thread still joinable and end the
    // process.
    EXPECT_FALSE(Paint().empty());
  }
  // The writer loops until it sees the flag, so the flag is set before the join. The join must
  // come before stop goes out of scope, as the thread holds it by reference.
  stop = true;
  reader.join();
}

}  // namespace

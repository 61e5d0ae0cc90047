// Window settings through a Tag text, on real windows of SDL's off-screen
// driver.
#include "core/VTR_Core_Tag.h"
#include "win/VTR_WIN_Container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/OffscreenVideo.h"

namespace {

using VTR::Core::Point2;
using VTR::Core::zzz::Tag;
using VTR::WIN::Window;

// The suite setup runs once, before the first test body, so the off-screen driver is chosen before
// a test creates a window.
class Settings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pel_test::UseOffscreenVideo(); }
};

std::string Save(Window& w, std::int64_t mask) {
  Tag root("Window");
  w.SaveSettings(root, mask);
  return root.ToString();
}

// Returns void because ASSERT needs it. A failed ASSERT leaves just this helper, before tags[0] is
// touched, and the calling test goes on.
void Load(Window& w, const std::string& text, std::int64_t mask) {
  auto tags = Tag::Parse(text);
  ASSERT_EQ(tags.size(), 1u) << text;
  w.LoadSettings(*tags[0], mask);
}

TEST_F(Settings, RoundTripOnAFreshWindow) {
  Window a;
  ASSERT_TRUE(a.Create(nullptr, Point2<int>(30, 40), Point2<int>(300, 200)));
  a.SetUserId(VTR::Core::String(L"board"));
  a.SetColorBG(RGB(255, 0, 0), GetSysColorBrush(COLOR_BTNFACE));
  a.SetTextA("Pelmora");
  a.SetVisible(true);
  a.SetEnable(false);
  const std::string text = Save(a, -1);
  // The fixed order, whatever the mask.
  const auto pos = [&](const char* n) { return text.find(n); };
  EXPECT_LT(pos("UserID"), pos("Rect"));
  EXPECT_LT(pos("Rect"), pos("IsVisible"));
  EXPECT_LT(pos("IsEnable"), pos("ColorBG"));
  EXPECT_LT(pos("ColorBG"), pos("Title"));
  EXPECT_EQ(pos("SizeMode"), std::string::npos) << "neither maximised nor minimised";

  Window b;
  // Position and size differ from the first window's, so the equal edges further down can come
  // only from the loaded text.
  ASSERT_TRUE(b.Create(nullptr, Point2<int>(0, 0), Point2<int>(50, 50)));
  Load(b, text, -1);
  EXPECT_EQ(std::wstring(b.GetUserId().Data()), L"board");
  RECT ra{}, rb{};
  a.GetWindowRect(&ra, false);
  b.GetWindowRect(&rb, false);
  EXPECT_EQ(rb.left, ra.left);
  EXPECT_EQ(rb.top, ra.top);
  EXPECT_EQ(rb.right, ra.right);
  EXPECT_EQ(rb.bottom, ra.bottom);
  EXPECT_TRUE(b.IsVisible());
  EXPECT_FALSE(b.IsEnabled());
  // A COLORREF keeps red in the lowest byte, so RGB(255, 0, 0) reads back as 0x0000FF.
  EXPECT_EQ(b.GetColorBG(), 0x0000FFu);
  char title[64] = {};
  b.GetTextA(title, sizeof title);
  EXPECT_STREQ(title, "Pelmora");
}

TEST_F(Settings, MaximisedSavesRestoredRectAndPartialValuesKeepTheRest) {
  Window w;
  ASSERT_TRUE(w.Create(nullptr, Point2<int>(10, 20), Point2<int>(200, 100)));
  w.SetVisible(true);
  ShowWindow(w.GetHwnd(), SW_SHOWMAXIMIZED);
  // Saved while maximised, yet the text must carry the 200 by 100 restored size, which the load
  // below checks.
  const std::string text = Save(w, 0x02 | 0x20);
  EXPECT_NE(text.find("Maximize"), std::string::npos);
  ShowWindow(w.GetHwnd(), SW_RESTORE);
  Window fresh;
  ASSERT_TRUE(fresh.Create(nullptr, Point2<int>(0, 0), Point2<int>(40, 40)));
  Load(fresh, text, 0x02);  // the rectangle only: no maximising
  EXPECT_FALSE(IsZoomed(fresh.GetHwnd()));
  EXPECT_EQ(fresh.GetSize().x, 200);
  EXPECT_EQ(fresh.GetSize().y, 100);

  // Two values move the left and top edges; the right and bottom stay.
  RECT before{};
  // Taken just before the load, as the edges that must stay are compared with this state. Moving
  // left and top alone changes the window's size.
  fresh.GetWindowRect(&before, false);
  Load(fresh, "Window{ Rect{ 5, 6 } }", -1);
  RECT after{};
  fresh.GetWindowRect(&after, false);
  EXPECT_EQ(after.left, 5);
  EXPECT_EQ(after.top, 6);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  // Overlong numbers are clamped, not overflowed; upper-case TRUE hides.
  Load(fresh, "Window{ ColorBG{ 999999999999999999999999999999, -3, 7 } IsVisible{ TRUE } }", -1);
  // The mask keeps the blue byte, bits 16 to 23, where the valid 7 lands as 0x070000. It shows
  // that the out-of-range values before it do not disturb the third one.
  EXPECT_EQ(fresh.GetColorBG() & 0xFF0000u, 0x070000u);
  EXPECT_FALSE(fresh.IsVisible());
}

}  // namespace

// The composition window: a client point of a window (a child record
// included) becomes SDL's text input rectangle in its top-level window.
#include "platform/imm.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Places the composition point through the Imm calls and reads back the rectangle the layer last
// recorded. Each test gets a fresh top-level window with a child at (10, 20) in its client area.
// Place runs the whole sequence of getting a context, setting the form and releasing the context,
// so tests need the separate calls only for failures.
LRESULT Plain(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, msg, w, l); }

class ImmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the first window is created, so that SDL starts without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = L"PelImm";
    RegisterClassExW(&wc);
    top_ = CreateWindowExW(0, L"PelImm", L"imm", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(top_, nullptr);
    child_ =
        CreateWindowExW(0, L"PelImm", L"box", WS_CHILD | WS_VISIBLE, 10, 20, 100, 24, top_, nullptr, nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
  }
  void TearDown() override {
    // Destroying the top-level window takes the child with it, so the child needs no call of its
    // own.
    if (IsWindow(top_)) DestroyWindow(top_);
  }
  static BOOL Place(HWND hwnd, DWORD style, LONG x, LONG y) {
    HIMC context = ImmGetContext(hwnd);
    if (context == nullptr) return FALSE;
    COMPOSITIONFORM form{};
    form.dwStyle = style;
    form.ptCurrentPos = POINT{x, y};
    const BOOL placed = ImmSetCompositionWindow(context, &form);
    // The context is released even when the placement was refused, and the refusal is still what
    // the caller gets.
    EXPECT_TRUE(ImmReleaseContext(hwnd, context));
    return placed;
  }

  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(ImmTest, ThePointLandsInTheTopLevelWindowOneLineHigh) {
  struct Case {
    bool child;
    LONG x, y;
    RECT want;  // left, top, right, bottom in the top-level client area
  };
  const Case cases[] = {
      {false, 0, 0, {0, 0, 1, 16}},
      {false, 150, 100, {150, 100, 151, 116}},
      {true, 7, 18, {17, 38, 18, 54}},  // the caret bottom of a box at (10, 20)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    HWND hwnd = c.child ? child_ : top_;
    ASSERT_TRUE(Place(hwnd, CFS_POINT, c.x, c.y));
    HWND got = nullptr;
    RECT r{};
    ASSERT_TRUE(pel::LastCompositionRect(&got, &r));
    // The window reported is the one the context came from, even for a child, whose rectangle is
    // in the parent's coordinates.
    EXPECT_EQ(got, hwnd);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // A moved child moves the point with it.
  SetWindowPos(child_, nullptr, 30, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(Place(child_, CFS_POINT, 0, 0));
  RECT r{};
  pel::LastCompositionRect(nullptr, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 5);
}

TEST_F(ImmTest, OtherStylesAndDeadWindowsFailWithoutMovingThePoint) {
  // Sets a known point first; the end of the test checks that no refused call replaced it.
  ASSERT_TRUE(Place(top_, CFS_POINT, 3, 4));
  pel::DebugCapture debug;
  EXPECT_FALSE(Place(top_, CFS_RECT, 50, 50));
  EXPECT_NE(debug.Joined().find("only CFS_POINT"), std::string::npos);
  EXPECT_FALSE(Place(top_, CFS_DEFAULT, 50, 50));
  EXPECT_FALSE(ImmSetCompositionWindow(ImmGetContext(top_), nullptr));
  // Taken while the child still exists, so that the handle outlives its window.
  HIMC stale = ImmGetContext(child_);
  DestroyWindow(child_);
  COMPOSITIONFORM form{CFS_POINT, POINT{9, 9}, RECT{}};
  EXPECT_FALSE(ImmSetCompositionWindow(stale, &form));
  EXPECT_EQ(ImmGetContext(child_), nullptr);
  EXPECT_FALSE(ImmReleaseContext(top_, stale));
  RECT r{};
  HWND got = nullptr;
  ASSERT_TRUE(pel::LastCompositionRect(&got, &r));
  EXPECT_EQ(got, top_);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 4);
}

}  // namespace

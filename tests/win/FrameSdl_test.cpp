// Frames, the modal rule and painting on real windows of SDL's off-screen
// driver.
#include "win/VTR_WIN_Frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/platform/OffscreenVideo.h"

#include "platform/testing.h"

namespace {

using VTR::Core::Point2;
using namespace VTR::WIN;

class FrameSdl : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the driver is chosen before a window exists.
  static void SetUpTestSuite() { pel_test::UseOffscreenVideo(); }
};

// SDL numbers windows upwards from 1, so the highest live id is the newest window. Ids from 64 on
// are not looked at, and 0 means that none was found.
std::uint32_t LastSdlWindow() {
  std::uint32_t last = 0;
  for (std::uint32_t id = 1; id < 64; ++id)
    if (SDL_GetWindowFromID(id) != nullptr) last = id;
  return last;
}

TEST_F(FrameSdl, CloseEventEndsRunWithZeroAndTerminatesOnce) {
  class App : public FrameEvent {
   public:
    int terminated = 0;
    std::vector<std::string> seen;
    bool OnInitialize() override {
      if (!Create(nullptr, Point2<int>(0, 0), Point2<int>(120, 80))) return false;
      SetVisible(true);
      // The window manager's close button.
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      // Asked right after Create, while the frame's window is still the newest. The event waits in
      // SDL's queue until Run starts its loop.
      e.window.windowID = LastSdlWindow();
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&e);
      return true;
    }
    void OnTerminate() override { ++terminated; }
    std::int64_t OnClose() override {
      seen.push_back("close");
      return 0;  // the default procedure destroys the window
    }
    std::int64_t OnDestroy() override {
      seen.push_back("destroy");
      // Hands on to Frame so that its own handling of the destruction still takes place.
      return Frame::OnDestroy();
    }
  } app;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.terminated, 1);
  EXPECT_EQ(app.seen, (std::vector<std::string>{"close", "destroy"}));
}

TEST_F(FrameSdl, ModalWindowTakesHitTestsFromOthers) {
  Window outside, modal;
  ASSERT_TRUE(outside.Create(nullptr, Point2<int>(0, 0), Point2<int>(50, 50)));
  ASSERT_TRUE(modal.Create(nullptr, Point2<int>(60, 0), Point2<int>(50, 50)));
  Window inside;
  ASSERT_TRUE(
      inside.Create(modal.GetHwnd(), Point2<int>(1, 1), Point2<int>(5, 5), false, WindowStyle(WS_CHILD | WS_VISIBLE)));
  // Visible as well as modal, since the modal rule ignores a hidden window.
  modal.SetVisible(true);
  modal.SetModal(true);
  EXPECT_EQ(SendMessageW(outside.GetHwnd(), WM_NCHITTEST, 0, 0), 1);
  EXPECT_EQ(SendMessageW(modal.GetHwnd(), WM_NCHITTEST, 0, 0), HTCLIENT) << "inside: default hit testing";
  EXPECT_EQ(SendMessageW(inside.GetHwnd(), WM_NCHITTEST, 0, 0), HTCLIENT);
  // Activating another window gives the capture to the modal one.
  SendMessageW(outside.GetHwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetCapture(), modal.GetHwnd());
  // Capture is shared by the whole thread, so it is given back and not left to the next test.
  ReleaseCapture();
  modal.SetModal(false);
  EXPECT_EQ(SendMessageW(outside.GetHwnd(), WM_NCHITTEST, 0, 0), HTCLIENT);
}

TEST_F(FrameSdl, ReadingTheBackgroundKeepsAPendingRepaint) {
  class Painted : public Window {
   public:
    int paints = 0;
    // Paints nothing and returns 0, so the default procedure follows and settles the repaint.
    // Otherwise the window would stay due for painting and the loops below would keep getting
    // WM_PAINT.
    std::int64_t OnPaint() override {
      ++paints;
      return 0;
    }
  } w;
  ASSERT_TRUE(w.Create(nullptr, Point2<int>(0, 0), Point2<int>(40, 40)));
  w.SetVisible(true);
  // Asked while the first repaint is still waiting. If reading the colour marked the window as
  // painted, the count below would stay 0.
  EXPECT_EQ(w.GetColorBG(), RGB(255, 255, 255)) << "no own colour: the DC's background";
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(w.paints, 1);
  // The form with a redraw flag redraws when asked.
  w.SetColorBG(RGB(1, 2, 3), true);
  EXPECT_EQ(w.GetColorBG(), RGB(1, 2, 3));
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  // The true given to SetColorBG asked for one more repaint, so the count goes from 1 to 2.
  EXPECT_EQ(w.paints, 2);
}

TEST_F(FrameSdl, MdiClientsGetDefaultProcessingInOrderAndFollowTheFrame) {
  class Mdi : public FrameEvent {
   public:
    // Set in the constructor, before Create, because it decides the window class that the frame is
    // created with.
    Mdi() { SetMdiClassSwitch(1); }
    int Run() override { return 0; }
    void AddSecondClient() {
      // The client is entered in clients_ before its window is created, and the frame's window
      // must already exist to be its parent.
      auto* c = CreateClient();
      clients_.emplace_back(1, c);
      c->Create(hwnd_);
    }
  } frame;
  std::vector<std::pair<HWND, HWND>> calls;
  // Only the test's own message is recorded, as other traffic also passes here. The hook refers to
  // the local list, so it is removed after use.
  pel::SetDefFrameProcHook([&](HWND f, HWND c, UINT msg) {
    if (msg == WM_USER + 9) calls.emplace_back(f, c);
  });
  ASSERT_TRUE(frame.Create(nullptr, Point2<int>(0, 0), Point2<int>(300, 200)));
  EXPECT_EQ(frame.GetClassNameA(), std::string("VTR_WIN_MdiWindow"));
  ASSERT_NE(frame.GetClient(0), nullptr);
  frame.AddSecondClient();
  SendMessageW(frame.GetHwnd(), WM_USER + 9, 0, 0);
  // One message to the frame gives one default call for each client, in the order in which the
  // clients were added.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].second, frame.GetClient(0)->GetHwnd());
  EXPECT_EQ(calls[1].second, frame.GetClient(1)->GetHwnd());
  pel::SetDefFrameProcHook(nullptr);
  // A fill-mode client keeps its left/top and its margins after a resize.
  MdiClientWindow* c = frame.GetClient(0);
  // In fill mode the last two numbers are margins, not a size: 5 from the right edge and 6 from
  // the bottom. At 400 by 300 the client therefore ends at 395 and 294.
  c->SetBounds(RECT{10, 20, 5, 6}, true);
  frame.SetSize(Point2<int>(400, 300), true, true);
  RECT r{};
  c->GetWindowRect(&r, true);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 400 - 5);
  EXPECT_EQ(r.bottom, 300 - 6);
}

}  // namespace

// Sub windows: numbering, refused requests, moving views between frames with
// the clamp and their timers, and what becomes of the views of a sub window
// the user closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_ActiveForm.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_BasicWindow.h"
#include "gui/views/OVV_EditViewer.h"
#include "platform/testing.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

using OVV::BasicWindow;
using OVV::ChildFrame;
using OVV::MainFrame;
using VTR::GUC::PointF;

constexpr int kMainWidth = 800;
constexpr int kMainHeight = 600;

std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

std::string UserIdOf(ChildFrame& frame) {
  const VTR::Core::String& id = frame.GetUserId();
  std::wstring wide = id.Data() != nullptr ? id.Data() : L"";
  return std::string(wide.begin(), wide.end());
}

bool Holds(OVV::BaseFrame& frame, const std::shared_ptr<BasicWindow>& view) {
  const auto& views = frame.GetViews();
  return std::find(views.begin(), views.end(), view) != views.end();
}

// The main frame's window, made once for these tests on the device of the
// test program, with the settings files kept out of the way.
class SubWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(wintest::SharedGraphics());
    const std::shared_ptr<MainFrame> main = MainFrame::GetInstance();
    previousTarget_ = main->GetHWnd();
    main->SetSettingsSavers([] { return 1; }, [] { return 1; });
    main->SetSettingsLoaders([] {}, [] {});
    if (main->GetHwnd() == nullptr) {
      ASSERT_TRUE(main->Create(nullptr, VTR::Core::Point2<int>(0, 0), VTR::Core::Point2<int>(kMainWidth, kMainHeight),
                               true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
      madeWindow_ = true;
    }
    if (!main->GetLayer(0)) {
      static auto font =
          std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
      ASSERT_TRUE(main->InitializeLayers(wintest::SharedGraphics(), font, 2));
    }
    // The frame names itself when it is made; until then the tests do.
    if (main->GetUserId().Length() == 0) main->SetUserId(VTR::Core::String(L"MainFrame"));
    main->SetHWnd(main->GetHwnd());
    ShowWindow(main->GetHwnd(), SW_SHOW);
  }

  static void TearDownTestSuite() {
    const std::shared_ptr<MainFrame> main = MainFrame::GetInstance();
    BasicWindow::ReleaseMoveMenu();
    if (madeWindow_) main->Destroy();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    // What the frame holds of the device goes now, as at the program's end.
    if (madeWindow_) main->OnTerminate();
    main->SetHWnd(previousTarget_);
  }

  void SetUp() override {
    main_ = MainFrame::GetInstance();
    ASSERT_TRUE(main_->GetHwnd());
    ASSERT_TRUE(main_->subWindows.empty());
    windowsAtStart_ = static_cast<long>(pel::LiveWindowCount());
  }

  void TearDown() override {
    BasicWindow::ReleaseMoveMenu();
    for (const auto& view : views_)
      if (OVV::BaseFrame* frame = view->GetHoldingFrame()) frame->DetachView(view);
    views_.clear();
    while (!main_->subWindows.empty()) main_->DelSubWindow(main_->subWindows.front()->GetHwnd());
    PumpPending();
    VTR::GUC::Component::SetFocus(nullptr);
    VTR::GUC::ReleaseCapture();
    EXPECT_EQ(windowsAtStart_, static_cast<long>(pel::LiveWindowCount())) << "sub windows left alive";
  }

  static void PumpPending() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      DispatchMessageW(&m);
    }
  }

  // A view in the main frame.
  std::shared_ptr<BasicWindow> MakeView(const PointF& at, const PointF& size) {
    auto view = VTR::Core::Factory<BasicWindow>::Create(nullptr, at, size);
    EXPECT_TRUE(view);
    EXPECT_TRUE(main_->AttachView(view));
    views_.push_back(view);
    return view;
  }

  // The close button of the sub window's frame: hidden, and the main window
  // told (posted) to forget it. Delivers that message to DelSubWindow.
  void CloseByUser(const std::shared_ptr<ChildFrame>& sub) {
    const HWND hwnd = sub->GetHwnd();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "hidden, not destroyed";
    EXPECT_FALSE(IsWindowVisible(hwnd));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, main_->GetHwnd(), OVV::Msg_DelSubWindow, OVV::Msg_DelSubWindow, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<WPARAM>(hwnd), m.wParam);
    EXPECT_TRUE(main_->DelSubWindow(reinterpret_cast<HWND>(m.wParam)));
  }

  static void Click(HWND hwnd, const PointF& at) {
    const LPARAM p = MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y));
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, p);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, p);
  }

  // The centre of a component in its frame's client coordinates.
  static PointF CentreOf(const VTR::GUC::Component& c) {
    PointF corners[2] = {PointF(0, 0), c.GetSize()};
    VTR::GUC::ConvertPoints(&c, nullptr, corners, 2);
    return PointF((corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2);
  }

  std::shared_ptr<MainFrame> main_;
  std::vector<std::shared_ptr<BasicWindow>> views_;
  long windowsAtStart_ = 0;
  static inline HWND previousTarget_ = nullptr;
  static inline bool madeWindow_ = false;
};

TEST_F(SubWindowTest, NumbersAreTheLowestFreeAndAClosedOneIsGivenBack) {
  std::vector<std::shared_ptr<ChildFrame>> subs;
  for (int n = 1; n <= 3; ++n) {
    subs.push_back(main_->AddSubWindow(""));
    ASSERT_TRUE(subs.back());
    EXPECT_EQ(OVV::SubWindowName(n), UserIdOf(*subs.back()));
    EXPECT_EQ(L"サブウィンドウ" + std::to_wstring(n), TextOf(subs.back()->GetHwnd()));
    EXPECT_EQ(400, subs.back()->GetClientSize().x);
    EXPECT_EQ(400, subs.back()->GetClientSize().y);
    EXPECT_TRUE(IsWindowVisible(subs.back()->GetHwnd()));
    EXPECT_EQ(main_->GetHwnd(), GetWindow(subs.back()->GetHwnd(), GW_OWNER));
    EXPECT_EQ(subs.back().get(), main_->FindFrame(OVV::SubWindowName(n)));
  }
  const std::weak_ptr<ChildFrame> second = subs[1];
  CloseByUser(subs[1]);
  subs.erase(subs.begin() + 1);
  EXPECT_TRUE(second.expired()) << "forgotten, the frame goes";
  EXPECT_EQ(nullptr, main_->FindFrame("SubWindow2"));
  ASSERT_EQ(2u, main_->subWindows.size());
  const auto again = main_->AddSubWindow("");
  ASSERT_TRUE(again);
  EXPECT_EQ("SubWindow2", UserIdOf(*again));
  // The list keeps the order of opening.
  EXPECT_EQ(again, main_->subWindows.back());
}

TEST_F(SubWindowTest, NamedRequestsTakeTheirNumberAndBadNamesTakeNothing) {
  ASSERT_TRUE(main_->AddSubWindow("SubWindow2"));
  const long windows = static_cast<long>(pel::LiveWindowCount());
  for (const char* bad : {"SubWindow2", "SubWindow0", "SubWindow9", "SubWindow3x", "SubWindow 3", "SubWindow-1",
                          "SubWindow03", "subwindow3", "MainFrame", "SubWindow"}) {
    EXPECT_FALSE(main_->AddSubWindow(bad)) << bad;
  }
  EXPECT_EQ(windows, static_cast<long>(pel::LiveWindowCount()));
  const auto first = main_->AddSubWindow("");
  const auto third = main_->AddSubWindow("");
  ASSERT_TRUE(first && third);
  EXPECT_EQ("SubWindow1", UserIdOf(*first));
  EXPECT_EQ("SubWindow3", UserIdOf(*third));
  EXPECT_FALSE(main_->DelSubWindow(main_->GetHwnd())) << "not a sub window";
  EXPECT_EQ(3u, main_->subWindows.size());
}

TEST_F(SubWindowTest, TheNinthIsRefused) {
  for (int n = 1; n <= 8; ++n) ASSERT_TRUE(main_->AddSubWindow("")) << n;
  const long windows = static_cast<long>(pel::LiveWindowCount());
  EXPECT_FALSE(main_->AddSubWindow(""));
  EXPECT_EQ(windows, static_cast<long>(pel::LiveWindowCount()));
  EXPECT_EQ(8u, main_->subWindows.size());
  // The refusal gave nothing back: closing 5 frees exactly 5.
  ASSERT_TRUE(main_->DelSubWindow(main_->subWindows[4]->GetHwnd()));
  const auto fifth = main_->AddSubWindow("");
  ASSERT_TRUE(fifth);
  EXPECT_EQ("SubWindow5", UserIdOf(*fifth));
  EXPECT_FALSE(main_->AddSubWindow(""));
}

TEST_F(SubWindowTest, MovingAViewKeepsItInsideTheSubWindow) {
  const auto sub = main_->AddSubWindow("SubWindow5");
  ASSERT_TRUE(sub);
  struct Case {
    PointF at, size, expected;
  } cases[] = {
      {PointF(250, 10), PointF(200, 100), PointF(200, 10)},   // 50 past the right edge
      {PointF(30, 10), PointF(500, 100), PointF(0, 10)},      // wider than the client area
      {PointF(10, 380), PointF(100, 60), PointF(10, 340)},    // 40 past the bottom
      {PointF(-20, -5), PointF(100, 60), PointF(0, 0)},       // before the near edges
      {PointF(120, 130), PointF(100, 60), PointF(120, 130)},  // inside already
  };
  for (const Case& k : cases) {
    const auto view = MakeView(k.at, k.size);
    OVV::ChangeSubWindowParam param{view, "SubWindow5"};
    EXPECT_TRUE(main_->ChangeSubWindow(param));
    EXPECT_EQ(k.expected, view->GetPosition()) << k.at.x << "," << k.at.y;
    EXPECT_EQ(k.size, view->GetSize());
    EXPECT_EQ("SubWindow5", view->GetHoldingFrameName());
    EXPECT_TRUE(Holds(*sub, view));
    EXPECT_FALSE(Holds(*main_, view));
  }
  // Unknown targets leave the view where it is; back home keeps the place.
  const auto view = views_.front();
  for (const char* target : {"SubWindow3", "SubWindow", "Main"}) {
    OVV::ChangeSubWindowParam param{view, target};
    EXPECT_FALSE(main_->ChangeSubWindow(param)) << target;
    EXPECT_EQ("SubWindow5", view->GetHoldingFrameName());
  }
  const PointF at = view->GetPosition();
  OVV::ChangeSubWindowParam home{view, "MainFrame"};
  EXPECT_TRUE(main_->ChangeSubWindow(home));
  EXPECT_EQ("MainFrame", view->GetHoldingFrameName());
  EXPECT_EQ(at, view->GetPosition());
  EXPECT_FALSE(main_->ChangeSubWindow(home)) << "already there";
  EXPECT_TRUE(Holds(*main_, view));
}

// Closing a sub window used to destroy the frame its views still drew into.
TEST_F(SubWindowTest, ClosingASubWindowBringsItsViewsHome) {
  auto sub = main_->AddSubWindow("");
  ASSERT_TRUE(sub);
  const auto shown = MakeView(PointF(100, 100), PointF(200, 150));
  const auto hidden = MakeView(PointF(300, 50), PointF(90, 80));
  for (const auto& view : {shown, hidden}) {
    OVV::ChangeSubWindowParam param{view, "SubWindow1"};
    ASSERT_TRUE(main_->ChangeSubWindow(param));
  }
  hidden->SetVisible(false);
  // Far right in the sub window's space is still inside the main frame.
  shown->SetPosition(PointF(190, 240));
  sub->Render();
  const std::weak_ptr<ChildFrame> gone = sub;
  CloseByUser(sub);
  sub.reset();
  EXPECT_TRUE(gone.expired());
  for (const auto& view : {shown, hidden}) {
    EXPECT_EQ("MainFrame", view->GetHoldingFrameName());
    EXPECT_TRUE(Holds(*main_, view));
    EXPECT_EQ(main_.get(), view->GetFrameWindow());
    EXPECT_EQ(main_.get(), view->GetMoveMenuButton()->GetFrameWindow()) << "the whole tree of the view";
    EXPECT_EQ(main_.get(), view->GetContentTarget()->GetFrameWindow());
  }
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_EQ(PointF(190, 240), shown->GetPosition());
  // The next paint and the views' own messages reach the main frame.
  shown->RedrawAll();
  main_->Render();
  EXPECT_EQ(0, shown->PostToWindow(OVV::Msg_UpdateTitle, 0, 0));
  shown->GetMoveMenuButton()->Redraw();
  EXPECT_EQ(0, shown->GetMoveMenuButton()->PostToWindow(OVV::Msg_UpdateTitle, 0, 0));
  PumpPending();
}

// A view's timers used to stay on the frame it left: the caret of a moved
// editor stopped blinking, and the old window kept a timer for a component
// that had gone elsewhere.
TEST_F(SubWindowTest, AMovedViewsTimersRunOnTheFrameHoldingIt) {
  auto sub = main_->AddSubWindow("");
  ASSERT_TRUE(sub);
  const auto viewer = VTR::Core::Factory<OVV::EditViewer>::Create(nullptr, PointF(20, 20), PointF(200, 150));
  ASSERT_TRUE(viewer && main_->AttachView(viewer));
  views_.push_back(viewer);
  const auto editor = viewer->GetEditor();
  VTR::GUC::Component::SetFocus(editor);
  const UINT_PTR caret = editor->MakeTimerId(VTR::GUC::GucMessage::TimerCaret);
  // Whether the caret changes within two of its 500 ms periods.
  const auto blinks = [] {
    const int before = VTR::GUC::Editor::GetEditState().blink;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      PumpPending();
      if (VTR::GUC::Editor::GetEditState().blink != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(blinks());

  OVV::ChangeSubWindowParam there{viewer, "SubWindow1"};
  ASSERT_TRUE(main_->ChangeSubWindow(there));
  EXPECT_FALSE(KillTimer(main_->GetHwnd(), caret)) << "nothing is left on the main window";
  EXPECT_TRUE(blinks()) << "the caret blinks in the sub window";
  // The person closes the sub window: the view comes home and blinks on.
  CloseByUser(sub);
  sub.reset();
  EXPECT_TRUE(blinks()) << "the caret blinks at home again";
  VTR::GUC::Component::SetFocus(nullptr);
  EXPECT_FALSE(KillTimer(main_->GetHwnd(), caret)) << "losing the focus stopped it where it ran";
}

// The whole path: the view's own menu lists the open sub windows, its choice
// reaches the main frame from whichever frame holds the view, and the view
// moves while its own handler and the menu's dispatch are on the stack.
TEST_F(SubWindowTest, TheMoveMenuMovesAViewBackAndForth) {
  const auto one = main_->AddSubWindow("");
  const auto two = main_->AddSubWindow("");
  const auto five = main_->AddSubWindow("SubWindow5");
  ASSERT_TRUE(one && two && five);
  ASSERT_TRUE(main_->DelSubWindow(one->GetHwnd()));
  const auto view = MakeView(PointF(40, 60), PointF(220, 160));

  auto choose = [&](OVV::BaseFrame& from, int index) {
    Click(from.GetHwnd(), CentreOf(*view->GetMoveMenuButton()));
    const auto menu = BasicWindow::OpenMoveMenu();
    if (!menu) return std::vector<std::wstring>();
    std::vector<std::wstring> captions;
    for (const auto& item : menu->GetItems()) captions.push_back(menu ? item->GetCaption().Data() : L"");
    if (index >= 0 && index < static_cast<int>(menu->GetItems().size()))
      Click(from.GetHwnd(), CentreOf(*menu->GetItems()[static_cast<std::size_t>(index)]));
    return captions;
  };
  for (int round = 0; round < 2; ++round) {
    const auto captions = choose(*main_, 2);
    ASSERT_EQ(3u, captions.size());
    EXPECT_EQ(L"メインウィンドウ", captions[0]);
    EXPECT_EQ(L"サブウィンドウ2", captions[1]);
    EXPECT_EQ(L"サブウィンドウ5", captions[2]);
    EXPECT_EQ("SubWindow5", view->GetHoldingFrameName()) << round;
    EXPECT_FALSE(BasicWindow::OpenMoveMenu());
    five->Render();
    const auto back = choose(*five, 0);
    EXPECT_EQ(3u, back.size());
    EXPECT_EQ("MainFrame", view->GetHoldingFrameName()) << round;
    main_->Render();
    PumpPending();
  }
}

}  // namespace

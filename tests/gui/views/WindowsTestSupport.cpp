/*
 * Gives the window tests a host frame that notes its private messages instead of acting on them.
 * SetUp makes and shows the frame, checks the width of its client area and handles pending
 * messages. TearDown releases the move menu before it drops the frame.
 */
#include "tests/gui/views/WindowsTestSupport.h"

#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/testing.h"

namespace wintest {

std::int64_t HostFrame::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  Received r{message, wParam, {}, false, lParam};
  // For this message lParam is a pointer, so the name and whether a view is set are copied during
  // the call; the sender's struct may be gone afterwards.
  if (message == OVV::Msg_ChangeSubWindow && lParam != 0) {
    const auto* param = reinterpret_cast<const OVV::ChangeSubWindowParam*>(lParam);
    r.frameName = param->frameName;
    r.viewSet = static_cast<bool>(param->view);
  }
  received.push_back(r);
  return 0;
}

// Gives null when the window or its layers cannot be made, which the caller has to check.
std::shared_ptr<HostFrame> MakeHostFrame(const std::string& userId, int width, int height) {
  auto host = std::make_shared<HostFrame>(SharedGraphics());
  if (!host->Create(nullptr, VTR::Core::Point2<int>(0, 0), VTR::Core::Point2<int>(width, height), true,
                    VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
    return nullptr;
  // The frame's own create event builds the layers; a frame without them
  // gets them here.
  if (!host->GetLayer(0) && !host->InitializeLayers(SharedGraphics(), frametest::SharedFont(L"ＭＳ Ｐゴシック", 14), 2))
    return nullptr;
  host->SetUserId(VTR::Core::String(std::wstring(userId.begin(), userId.end()).c_str()));
  ShowWindow(host->GetHwnd(), SW_SHOW);
  return host;
}

void WindowsTest::SetUp() {
  ASSERT_TRUE(SharedGraphics()) << "no Direct3D device";
  NoteProcessState();
  host_ = MakeHostFrame("MainFrame", kWidth, kHeight);
  ASSERT_TRUE(host_);
  ASSERT_EQ(kWidth, host_->GetClientSize().x);
  PumpPending();
}

void WindowsTest::TearDown() {
  OVV::BasicWindow::ReleaseMoveMenu();
  host_.reset();
  RestoreProcessState();
}

VTR::GUC::ComponentPtr WindowsTest::Level0() const { return host_->GetLayer(0); }

}  // namespace wintest

// The menu bar's tests: the views' off-screen frame, whose window passes
// every WM_COMMAND it receives on to the main frame's command handler (as
// the program's own window does) after noting it.
#pragma once

#include <memory>
#include <vector>

#include "gui/frame/OVV_MainFrame.h"
#include "platform/user.h"
#include "tests/gui/views/ViewTestFrame.h"

namespace toolbartest {

class ToolbarTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    commands_ = &commands;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolbarTest::CommandProc)));
  }
  void TearDown() override {
    if (previous_ != nullptr) SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    previous_ = nullptr;
    commands_ = nullptr;
    OVV::MainFrame::GetInstance()->toolbar.reset();
    ViewTest::TearDown();
  }

  // The views' area of layer 0, where the tests put what they click.
  VTR::GUC::ComponentPtr Area() const { return Layer(0)->GetContentContainer(); }

  // The frame-space centre of a component.
  static VTR::GUC::PointF Centre(const VTR::GUC::ComponentPtr& c) {
    VTR::GUC::PointF p[1] = {c->GetSize() * 0.5f};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    return p[0];
  }
  void ClickOn(const VTR::GUC::ComponentPtr& c, int button = 0) {
    const VTR::GUC::PointF p = Centre(c);
    Click(static_cast<int>(p.x), static_cast<int>(p.y), button);
  }

  std::vector<WPARAM> commands;

 private:
  static LRESULT CommandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
      if (commands_ != nullptr) commands_->push_back(wParam);
      OVV::MainFrame::GetInstance()->On_Command(static_cast<std::uint16_t>(wParam & 0xFFFF), 0, nullptr);
      return 0;
    }
    return CallWindowProcW(previous_, hwnd, msg, wParam, lParam);
  }

  static inline std::vector<WPARAM>* commands_ = nullptr;
  static inline WNDPROC previous_ = nullptr;
};

}  // namespace toolbartest

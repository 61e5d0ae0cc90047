// Builds a frame and a component tree, paints it, shows the tooltip, and ends
// through main's return: run with LeakSanitizer on (suppressions only for
// system libraries), so that anything of ours left at exit, or a device
// object released in the wrong order during static destruction, fails.
// Components outlive the frame on purpose: one is kept by main's own
// pointer until the very end.
#include <cstdio>
#include <memory>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace {

using VTR::Core::Factory;
using VTR::Core::Point2;

int Fail(const char* what) {
  std::fprintf(stderr, "guc_clean_exit: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!graphics->Create(desc)) return Fail("no Direct3D device");
  std::shared_ptr<VTR::GUC::Component> survivor;
  {
    auto frame = std::make_shared<VTR::GUC::FrameEvent>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {320, 240}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
      return Fail("no frame window");
    auto font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
    if (!frame->InitializeLayers(graphics, font, 2)) return Fail("no layers");
    VTR::GUC::SetApplicationFrame(frame);
    auto group = Factory<VTR::GUC::Group>::Create(frame->GetLayer(0), Point2<float>(10, 10), Point2<float>(200, 120),
                                                  L"グループ");
    auto label =
        Factory<VTR::GUC::Label>::Create(group, Point2<float>(10, 30), Point2<float>(-1, -1), L"ラベル", 0, L"ヒント");
    Factory<VTR::GUC::Label>::Create(frame->GetLayer(1), Point2<float>(100, 150), Point2<float>(80, 20), L"上", 0, L"");
    survivor = label;
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    // Onto the hinted label, then the hover timer as the loop would deliver it.
    SendMessageW(frame->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(30, 50));
    SendMessageW(frame->GetHwnd(), WM_TIMER, 36889, 0);
    if (!VTR::GUC::HoverState::Get().tooltip || !VTR::GUC::HoverState::Get().tooltip->IsVisible())
      return Fail("no tooltip");
    frame->Render();
    label->StartTimer(7, 10);
    frame->Destroy();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  }
  if (survivor->GetFrameWindow() != nullptr) return Fail("a component still points at the frame");
  std::puts("clean");
  return 0;
}

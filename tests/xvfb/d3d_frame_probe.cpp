// A red Direct3D frame window for the X11 check: it presents on every
// paint, repaints after a resize, prints READY once shown and closes on a
// key press.
#include <cstdio>
#include <memory>

#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Window.h"
#include "platform/user.h"

namespace {

class RedFrame : public VTR::DX::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnSize(int& type) override {
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    return 0;
  }
  std::int64_t OnPaint() override {
    if (!ready_) {
      ready_ = true;
      std::printf("READY\n");
      std::fflush(stdout);
    }
    return 0;
  }
  std::int64_t OnKeyDown(std::uint32_t key) override {
    Destroy();
    return 1;
  }

 private:
  bool ready_ = false;
};

}  // namespace

int main() {
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!graphics->Create(desc)) {
    std::fprintf(stderr, "no Direct3D device\n");
    return 1;
  }
  RedFrame frame(graphics, nullptr);
  if (!frame.Create(nullptr, {40, 30}, {200, 150})) {
    std::fprintf(stderr, "no frame window\n");
    return 1;
  }
  frame.SetColorBG(RGB(255, 0, 0), false);
  frame.SetTextW(L"PelD3D red");
  ShowWindow(frame.GetHwnd(), SW_SHOW);
  InvalidateRect(frame.GetHwnd(), nullptr, FALSE);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) != 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  VTR::DX::GetDeviceContext()->ClearState();
  return 0;
}

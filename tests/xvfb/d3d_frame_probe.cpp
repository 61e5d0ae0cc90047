// A red Direct3D frame window for the X11 check: it presents on every
// paint, repaints after a resize, prints READY once shown and closes on a
// key press. The key "b" first turns the whole back buffer green without
// presenting it, then paints a blue box as a partial frame: the window shows
// the box on red only if the present put nothing but the box on it.
#include <cstdio>
#include <memory>

#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_RenderTexture.h"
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
    if (box_) {
      const float blue[4] = {0, 0, 1, 1};
      VTR::DX::ClearTargetRect(GetRenderTargetView().Get(), GetPaintClip(), blue);
    }
    if (!ready_) {
      ready_ = true;
      std::printf("READY\n");
      std::fflush(stdout);
    }
    return 0;
  }
  std::int64_t OnKeyDown(std::uint32_t key) override {
    if (key != 'B') {
      Destroy();
      return 1;
    }
    const float green[4] = {0, 1, 0, 1};
    VTR::DX::GetDeviceContext()->ClearRenderTargetView(GetRenderTargetView().Get(), green);
    box_ = true;
    AddDamage(RECT{20, 20, 60, 50}, true);
    return 1;
  }

 private:
  bool ready_ = false;
  bool box_ = false;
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

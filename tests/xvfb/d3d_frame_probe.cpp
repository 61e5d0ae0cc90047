// A red Direct3D frame window for the X11 check, with a green band along
// its top (where a picture shown shifted would show it twice): it presents
// on every paint, repaints after a resize, prints READY once shown and
// closes on a key press. The key "b" first turns the whole back buffer
// green without presenting it, then paints a blue box as a partial frame:
// the window shows the box on red only if the present put nothing but the
// box on it. The key "g" presents twenty frames at the size the window has,
// whole and in parts, and prints how many server grabs they asked for
// ("GRABS n"): another client's drawing waits while the server is grabbed.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_RenderTexture.h"
#include "dx/VTR_DX_Window.h"
#include "platform/user.h"

namespace {

std::atomic<int> gGrabs{0};

}  // namespace

// Every server grab of this program comes through here (the layer's calls
// bind to it before libX11's), counted, then made as asked.
extern "C" int XGrabServer(Display* display) {
  ++gGrabs;
  using Real = int (*)(Display*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGrabServer"));
  return real != nullptr ? real(display) : 0;
}

namespace {

class RedFrame : public VTR::DX::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnSize(int& type) override {
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    return 0;
  }
  std::int64_t OnPaint() override {
    RECT client{};
    ::GetClientRect(GetHwnd(), &client);
    const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    Fill(RECT{0, 0, client.right, kBand}, green);
    if (box_) Fill(kBox, blue);
    if (!ready_) {
      ready_ = true;
      std::printf("READY\n");
      std::fflush(stdout);
    }
    return 0;
  }
  std::int64_t OnKeyDown(std::uint32_t key) override {
    if (key == 'G') {
      gGrabs = 0;
      for (int i = 0; i < 10; ++i) {
        InvalidateRect(GetHwnd(), nullptr, FALSE);
        UpdateWindow(GetHwnd());
        AddDamage(kBox, true);
        UpdateWindow(GetHwnd());
      }
      std::printf("GRABS %d\n", gGrabs.load());
      std::fflush(stdout);
      return 1;
    }
    if (key != 'B') {
      Destroy();
      return 1;
    }
    const float green[4] = {0, 1, 0, 1};
    VTR::DX::GetDeviceContext()->ClearRenderTargetView(GetRenderTargetView().Get(), green);
    box_ = true;
    AddDamage(kBox, true);
    return 1;
  }

 private:
  static constexpr LONG kBand = 10;
  static constexpr RECT kBox{20, 20, 60, 50};

  // The part of the rectangle inside the pass being drawn.
  void Fill(const RECT& r, const float color[4]) {
    const RECT& clip = GetPaintClip();
    const RECT part{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                    std::min(r.bottom, clip.bottom)};
    if (part.right > part.left && part.bottom > part.top)
      VTR::DX::ClearTargetRect(GetRenderTargetView().Get(), part, color);
  }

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

// The list box with 1,000 rows on a 1280×800 frame:
//  - Layout of the whole list (every row measured and placed, the content
//    and its scroll bars set); must stay within 20 ms;
//  - a width change of the list, whose Layout then resizes every row;
//  - for scale, Layout followed by the repaint that renders the list's
//    content again, and the repaint alone.
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "platform/user.h"

namespace {

using VTR::Core::ComPtr;
using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

const int kContext = [] {
  benchmark::AddCustomContext("load average (1, 5, 15 min) at start", LoadAverage());
  const char* threads = std::getenv("LP_NUM_THREADS");
  benchmark::AddCustomContext("LP_NUM_THREADS", threads != nullptr ? threads : "(llvmpipe default)");
  return 0;
}();

constexpr int kWidth = 1280, kHeight = 800;

// A frame that waits for the GPU after each paint by reading one texel of
// its back buffer back.
class BenchFrame : public GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnPaint() override {
    const std::int64_t r = FrameEvent::OnPaint();
    Finish();
    return r;
  }

 private:
  void Finish() {
    ComPtr<ID3D11Texture2D> back;
    if (FAILED(
            GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
      return;
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    if (!staging_) {
      D3D11_TEXTURE2D_DESC d;
      back->GetDesc(&d);
      d.Usage = D3D11_USAGE_STAGING;
      d.BindFlags = 0;
      d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      VTR::DX::GetDevice()->CreateTexture2D(&d, nullptr, staging_.ReleaseAndGetAddressOf());
    }
    if (!staging_) return;
    context->CopyResource(staging_.Get(), back.Get());
    D3D11_MAPPED_SUBRESOURCE m{};
    if (SUCCEEDED(context->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &m))) context->Unmap(staging_.Get(), 0);
  }
  ComPtr<ID3D11Texture2D> staging_;
};

struct Scene {
  std::shared_ptr<VTR::DX::Graphics> graphics;
  std::shared_ptr<VTR::DX::FontDrawManager> font;
  std::shared_ptr<BenchFrame> frame;

  bool Make() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    graphics = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = graphics.get();
      if (!graphics->Create(desc)) return false;
    }
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
    frame = std::make_shared<BenchFrame>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
      return false;
    if (!frame->InitializeLayers(graphics, font, 2)) return false;
    GUC::SetApplicationFrame(frame);
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    Pump();
    return true;
  }
  std::shared_ptr<GUC::Component> Level0() const { return frame->GetLayer(0); }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageW(&m);
  }
  void Send(UINT message, WPARAM wParam, int x, int y) {
    SendMessageW(frame->GetHwnd(), message, wParam, MAKELPARAM(x, y));
  }
  ~Scene() {
    if (frame) frame->Destroy();
    frame.reset();
    Pump();
    VTR::DX::GetDeviceContext()->ClearState();
  }
};

// A list of n text rows in a 300 × 600 box.
std::shared_ptr<GUC::ListBox> MakeList(const std::shared_ptr<GUC::Component>& parent, int n) {
  auto list = Factory<GUC::ListBox>::Create(parent, PointF(100, 50), PointF(300, 600));
  for (int i = 0; i < n; ++i) {
    const std::wstring text = L"エンジン " + std::to_wstring(i) + L" 行目の項目";
    list->Add(VTR::Core::String(text.c_str()), GUC::ListBox::npos, false);
  }
  return list;
}

constexpr int kRows = 1000;

void BM_LayoutListOf1000Rows(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  auto list = MakeList(scene.Level0(), kRows);
  list->Layout();
  for (auto _ : state) list->Layout();
  if (!list->GetVerticalScrollBar()->IsVisible()) state.SkipWithError("the rows do not scroll");
}
BENCHMARK(BM_LayoutListOf1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WidthChangeOfListOf1000Rows(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  auto list = MakeList(scene.Level0(), kRows);
  list->Layout();
  int step = 0;
  for (auto _ : state) list->SetSize(PointF((step++ % 2 == 0) ? 320.0f : 300.0f, 600));
}
BENCHMARK(BM_WidthChangeOfListOf1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LayoutAndRepaintListOf1000Rows(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  auto list = MakeList(scene.Level0(), kRows);
  list->Layout();
  scene.frame->Render();
  for (auto _ : state) {
    list->Layout();
    scene.frame->Render();
  }
}
BENCHMARK(BM_LayoutAndRepaintListOf1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RepaintListOf1000Rows(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  auto list = MakeList(scene.Level0(), kRows);
  list->Layout();
  scene.frame->Render();
  for (auto _ : state) {
    list->Redraw();
    scene.frame->Render();
  }
}
BENCHMARK(BM_RepaintListOf1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// The drawing benchmarks' scenes: a GUC frame (1280 x 800 unless asked) on an
// off-screen window (unless a display is chosen) with two MasterLayers and the
// shared font, registered as the application frame, whose every paint waits
// for the GPU by reading the back buffer back, so a timed paint is a finished
// one; or a bare render target with a read-back to finish by. The load
// average and llvmpipe's thread count are printed: the machine may be shared.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "platform/user.h"

namespace gucbench {

using VTR::Core::ComPtr;
namespace GUC = VTR::GUC;

inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

inline const int kContext = [] {
  benchmark::AddCustomContext("load average (1, 5, 15 min) at start", LoadAverage());
  const char* threads = std::getenv("LP_NUM_THREADS");
  benchmark::AddCustomContext("LP_NUM_THREADS", threads != nullptr ? threads : "(llvmpipe default)");
  return 0;
}();

inline constexpr int kWidth = 1280, kHeight = 800;

// The value at fraction p of the sorted samples (0.5: the median).
inline double Percentile(const std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(s.size() - 1) + 0.5);
  return s[std::min(i, s.size() - 1)];
}

// The runs of a frame benchmark: N timed iterations in real time, five
// repetitions, aggregates only (BENCHMARK(...)->Apply(RealTimeRuns<20>)).
template <int N>
void RealTimeRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(N)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Makes the process's device on the graphics object unless one exists.
inline bool EnsureDevice(VTR::DX::Graphics& graphics) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (VTR::DX::GetDevice()) return true;
  VTR::DX::GraphicsDesc desc;
  desc.target = &graphics;
  return graphics.Create(desc);
}

// A render target of its own (no frame, no window), bound with its viewport,
// and a staging copy of it to wait for the GPU by.
struct TargetScene {
  ComPtr<ID3D11Texture2D> target, staging;
  ComPtr<ID3D11RenderTargetView> rtv;
  ID3D11DeviceContext* context = nullptr;

  bool MakeTarget(UINT width, UINT height) {
    static VTR::DX::Graphics graphics;
    if (!EnsureDevice(graphics)) return false;
    ID3D11Device* device = VTR::DX::GetDevice().Get();
    context = VTR::DX::GetDeviceContext().Get();
    D3D11_TEXTURE2D_DESC d{
        width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    if (FAILED(device->CreateTexture2D(&d, nullptr, target.ReleaseAndGetAddressOf()))) return false;
    device->CreateRenderTargetView(target.Get(), nullptr, rtv.ReleaseAndGetAddressOf());
    D3D11_TEXTURE2D_DESC s{
        width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    device->CreateTexture2D(&s, nullptr, staging.ReleaseAndGetAddressOf());
    context->OMSetRenderTargets(1, rtv.GetAddressOf(), nullptr);
    D3D11_VIEWPORT vp{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    context->RSSetViewports(1, &vp);
    return rtv && staging;
  }
  // Waits until the GPU has drawn everything: a read-back of the target.
  void Finish() {
    context->CopyResource(staging.Get(), target.Get());
    D3D11_MAPPED_SUBRESOURCE m{};
    if (SUCCEEDED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m))) context->Unmap(staging.Get(), 0);
  }
  ~TargetScene() {
    if (context != nullptr) context->ClearState();
  }
};

// The process's processor time (every thread: llvmpipe rasterizes on threads
// of its own) per iteration of a benchmark loop, in milliseconds, as the
// counter "process_cpu_ms". Started before the loop, set after it.
class ProcessCpu {
 public:
  void Report(benchmark::State& state) const {
    if (state.iterations() == 0) return;
    const double ms = 1000.0 * static_cast<double>(std::clock() - start_) / CLOCKS_PER_SEC;
    state.counters["process_cpu_ms"] = ms / static_cast<double>(state.iterations());
  }

 private:
  std::clock_t start_ = std::clock();
};

// A frame that waits for the GPU after each paint by reading one texel of
// its back buffer back: the read cannot finish before every draw into the
// buffer has, and costs nothing of its own beside the paint.
class BenchFrame : public GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnPaint() override {
    const std::int64_t r = FrameEvent::OnPaint();
    if (!waitAfterPresent) Finish();
    return r;
  }
  std::int64_t Render() override {
    const std::int64_t r = FrameEvent::Render();
    if (waitAfterPresent) Finish();
    return r;
  }
  // What a frame costs with nothing drawn: the back buffer bound, cleared
  // and presented, waited for as a paint is (waitAfterPresent).
  void ClearAndPresent() {
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    ID3D11RenderTargetView* target = GetRenderTargetView().Get();
    context->OMSetRenderTargets(1, &target, GetDepthStencilView().Get());
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    context->ClearRenderTargetView(target, grey);
    GetSwapChain()->Present(0, 0);
    Finish();
  }
  // Wait once after the present instead of after each paint pass (a
  // partial frame has one pass per damaged part).
  bool waitAfterPresent = false;

 private:
  void Finish() {
    ComPtr<ID3D11Texture2D> back;
    if (FAILED(
            GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
      return;
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    if (!texel_) {
      D3D11_TEXTURE2D_DESC d;
      back->GetDesc(&d);
      d.Width = d.Height = 1;
      d.Usage = D3D11_USAGE_STAGING;
      d.BindFlags = 0;
      d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      VTR::DX::GetDevice()->CreateTexture2D(&d, nullptr, texel_.ReleaseAndGetAddressOf());
    }
    if (!texel_) return;
    const D3D11_BOX box{0, 0, 0, 1, 1, 1};
    context->CopySubresourceRegion(texel_.Get(), 0, 0, 0, 0, back.Get(), 0, &box);
    D3D11_MAPPED_SUBRESOURCE m{};
    if (SUCCEEDED(context->Map(texel_.Get(), 0, D3D11_MAP_READ, 0, &m))) context->Unmap(texel_.Get(), 0);
  }
  ComPtr<ID3D11Texture2D> texel_;
};

struct Scene {
  std::shared_ptr<VTR::DX::Graphics> graphics;
  std::shared_ptr<VTR::DX::FontDrawManager> font;
  std::shared_ptr<BenchFrame> frame;

  bool Make(int width = kWidth, int height = kHeight, const wchar_t* face = L"ＭＳ ゴシック", int points = 12) {
    graphics = std::make_shared<VTR::DX::Graphics>();
    if (!EnsureDevice(*graphics)) return false;
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), face, points);
    frame = std::make_shared<BenchFrame>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {width, height}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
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

}  // namespace gucbench

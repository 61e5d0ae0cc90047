// The evaluation editor: a full repaint of the window with a current set
// (81 values drawn three times over the board and piece pictures), making
// another 13 MB evaluation set current (the set is copied into the backup),
// and a start with five evaluation sets in eva/ (the list's rescan loads
// them all) up to the first painted frame. Off-screen; every paint waits for
// the GPU by reading the back buffer back. The load average is printed: the
// machine may be shared.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
#include "gui/editors/OVV_EvaluationValuesEditor.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "platform/user.h"

namespace {

using VTR::Core::ComPtr;
namespace GUC = VTR::GUC;
namespace fs = std::filesystem;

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

constexpr int kWidth = 1200, kHeight = 900;

class BenchFrame : public GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnPaint() override {
    const std::int64_t r = FrameEvent::OnPaint();
    ComPtr<ID3D11Texture2D> back;
    if (FAILED(
            GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
      return r;
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    if (!staging_) {
      D3D11_TEXTURE2D_DESC d;
      back->GetDesc(&d);
      d.Usage = D3D11_USAGE_STAGING;
      d.BindFlags = 0;
      d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      VTR::DX::GetDevice()->CreateTexture2D(&d, nullptr, staging_.ReleaseAndGetAddressOf());
    }
    if (!staging_) return r;
    context->CopyResource(staging_.Get(), back.Get());
    D3D11_MAPPED_SUBRESOURCE m{};
    if (SUCCEEDED(context->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &m))) context->Unmap(staging_.Get(), 0);
    return r;
  }

 private:
  ComPtr<ID3D11Texture2D> staging_;
};

double Percentile(const std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(s.size() - 1) + 0.5);
  return s[std::min(i, s.size() - 1)];
}

// A frame, the build's images and a scratch root with an empty eva/.
struct Scene {
  std::shared_ptr<VTR::DX::Graphics> graphics;
  std::shared_ptr<VTR::DX::FontDrawManager> font;
  std::shared_ptr<BenchFrame> frame;
  std::shared_ptr<OVV::ImageStore> images;
  fs::path root;

  bool Open(benchmark::State& state, const char* name) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    graphics = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = graphics.get();
      if (!graphics->Create(desc)) return state.SkipWithError("no Direct3D device"), false;
    }
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
    frame = std::make_shared<BenchFrame>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)) ||
        !frame->InitializeLayers(graphics, font, 2))
      return state.SkipWithError("no frame"), false;
    GUC::SetApplicationFrame(frame);
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    const std::string build = PEL_BUILD_DIR;
    images = std::make_shared<OVV::ImageStore>(std::wstring(build.begin(), build.end()) + L"/");
    if (images->LoadedCount() != 32) return state.SkipWithError("the build's images are missing"), false;
    root = fs::temp_directory_path() / ("pel_bench_editors_" + std::to_string(getpid()) + "_" + name);
    fs::create_directories(root / "engine" / "eva");
    OVV::GameManager::GetInstance()->SetRootDirectory(root.wstring() + L"/");
    Forget();
    return true;
  }
  static void Forget() {
    const auto m = OVV::EvaluationEditManager::GetInstance();
    m->Clear();
    m->Select("\x01");
  }
  ~Scene() {
    OVV::EvaluationValuesEditor::ReleaseSharedResources();
    if (frame) frame->Destroy();
    frame.reset();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    Forget();
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
    if (VTR::DX::GetDeviceContext()) VTR::DX::GetDeviceContext()->ClearState();
  }
};

void BM_EvaluationEditorRepaint(benchmark::State& state) {
  Scene scene;
  if (!scene.Open(state, "repaint")) return;
  auto editor = VTR::Core::Factory<OVV::EvaluationValuesEditor>::Create(scene.frame->GetLayer(0), GUC::PointF(0, 0),
                                                                        GUC::PointF(1100, 400), scene.images);
  if (!OVV::EvaluationEditManager::GetInstance()->GetCurrent()) return state.SkipWithError("no current set");
  scene.frame->Render();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    editor->RedrawAll();
    scene.frame->Render();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
}
BENCHMARK(BM_EvaluationEditorRepaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); });

void BM_SelectAnotherEvaluationSet(benchmark::State& state) {
  Scene scene;
  if (!scene.Open(state, "select")) return;
  const auto m = OVV::EvaluationEditManager::GetInstance();
  if (!m->Add("a") || !m->Add("b")) return state.SkipWithError("sets not made");
  m->Select("a");
  bool toB = true;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    m->Select(toB ? "b" : "a");
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    toB = !toB;
    ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
}
BENCHMARK(BM_SelectAnotherEvaluationSet)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5);

void BM_StartWithFiveEvaluationSetsToFirstPaint(benchmark::State& state) {
  Scene scene;
  if (!scene.Open(state, "start")) return;
  {
    const auto m = OVV::EvaluationEditManager::GetInstance();
    for (const char* name : {"default", "s1", "s2", "s3", "s4"})
      if (!m->Add(name)) return state.SkipWithError("sets not made");
  }
  for (auto _ : state) {
    Scene::Forget();
    const auto start = std::chrono::steady_clock::now();
    auto editor = VTR::Core::Factory<OVV::EvaluationValuesEditor>::Create(scene.frame->GetLayer(0), GUC::PointF(0, 0),
                                                                          GUC::PointF(1100, 400), scene.images);
    scene.frame->Render();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / 1000.0);
    state.counters["sets"] = static_cast<double>(OVV::EvaluationEditManager::GetInstance()->GetSets().size());
    editor->Detach(false);
  }
}
BENCHMARK(BM_StartWithFiveEvaluationSetsToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

// The record view with a 400-move record: rebuilding its rows (the copy of
// the record that UpdateList takes, the KI2 texts, one row per move, the
// list's layout and selection) and repainting the window (rows, shades and
// evaluation bars through the frame's own paint pass, waiting for the GPU by
// reading the back buffer back). Each reports the median and the 95th
// percentile of 20 runs, five times over. Off-screen unless a display is
// chosen; llvmpipe's threads follow LP_NUM_THREADS. The load average is
// printed: the machine may be shared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_RecordViewer.h"
#include "platform/user.h"
#include "shogi/OV_GameRecord.h"

namespace {

using VTR::Core::ComPtr;
namespace GUC = VTR::GUC;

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

constexpr int kWidth = 800, kHeight = 600;
constexpr int kMoves = 400;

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

// Both rooks shuffle sideways, 400 moves, evaluations swinging from -25 to
// +24 pawns.
OV::GameRecord LongRecord() {
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  const OV::Move cycle[4] = {OV::Move::Board(1, 7, 2, 7, 0, false), OV::Move::Board(7, 1, 6, 1, 1, false),
                             OV::Move::Board(2, 7, 1, 7, 0, false), OV::Move::Board(6, 1, 7, 1, 1, false)};
  for (int i = 0; i < kMoves; ++i) {
    const float eval = static_cast<float>(i % 50 - 25);
    record.AddMove(OV::RecordMove(cycle[i % 4], eval, -eval));
  }
  return record;
}

struct Scene {
  std::shared_ptr<VTR::DX::Graphics> graphics;
  std::shared_ptr<BenchFrame> frame;
  std::shared_ptr<OVV::RecordViewer> view;
  std::string error;

  Scene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    graphics = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = graphics.get();
      if (!graphics->Create(desc)) {
        error = "no Direct3D device";
        return;
      }
    }
    auto font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
    frame = std::make_shared<BenchFrame>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)) ||
        !frame->InitializeLayers(graphics, font, 2)) {
      error = "no frame";
      return;
    }
    GUC::SetApplicationFrame(frame);
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(side);
      while (player.ScoreCount() < 2) player.AddScoreEntry(OVV::ScoreEntry{});
      player.ScoreAt(0).color = side == 0 ? VTR::DX::ColorType(1, 0, 0, 1) : VTR::DX::ColorType(0, 0, 1, 1);
    }
    // The program's size for the view, a little taller.
    view = VTR::Core::Factory<OVV::RecordViewer>::Create(frame->GetLayer(0), GUC::PointF(0, 0), GUC::PointF(300, 500));
    if (!view) error = "no record view";
  }
  ~Scene() {
    view.reset();
    if (frame) frame->Destroy();
    frame.reset();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    if (VTR::DX::GetDeviceContext()) VTR::DX::GetDeviceContext()->ClearState();
  }
};

void Report(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
}

void BM_RecordViewUpdateList400Moves(benchmark::State& state) {
  Scene scene;
  if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
  const OV::GameRecord record = LongRecord();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const OV::GameRecord taken = record;  // UpdateList takes a copy
    scene.view->Fill(taken);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["rows"] = static_cast<double>(scene.view->GetListBox()->GetCount());
  Report(state, ms);
}

// Arg 0: the start row alone, the cost of the window and the frame around
// the rows; arg 1: the 400 moves.
void BM_RecordViewRepaint(benchmark::State& state) {
  Scene scene;
  if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  scene.view->Fill(state.range(0) != 0 ? LongRecord() : record);
  scene.frame->Render();
  state.counters["rows"] = static_cast<double>(scene.view->GetListBox()->GetCount());
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.view->RedrawAll();
    scene.frame->Render();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  Report(state, ms);
}

void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(20)
      ->Repetitions(5)
      ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

BENCHMARK(BM_RecordViewUpdateList400Moves)->Apply(Configure);
BENCHMARK(BM_RecordViewRepaint)->Arg(0)->Arg(1)->Apply(Configure);

}  // namespace

// The game window's repaint at the large size with every view option on:
// move targets of a selected piece, attack counts on every square and the
// arrows of a hovered square with five attackers. Every iteration redraws
// the whole window (board texture included) through the frame's own paint
// pass and waits for the GPU by reading the back buffer back. Reports the
// median and the 95th percentile of 20 repaints, five times over.
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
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
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/views/OVV_ImageStore.h"
#include "gui/views/OVV_PieceView.h"
#include "platform/user.h"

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

void BM_GameWindowRepaintLargeAllOptionsHovered(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  if (!VTR::DX::GetDevice()) {
    VTR::DX::GraphicsDesc desc;
    desc.target = graphics.get();
    if (!graphics->Create(desc)) return state.SkipWithError("no Direct3D device");
  }
  auto font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  auto frame = std::make_shared<BenchFrame>(graphics, nullptr);
  if (!frame->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)) ||
      !frame->InitializeLayers(graphics, font, 2))
    return state.SkipWithError("no frame");
  GUC::SetApplicationFrame(frame);
  ShowWindow(frame->GetHwnd(), SW_SHOW);

  const std::string root = PEL_BUILD_DIR;
  auto images = std::make_shared<OVV::ImageStore>(std::wstring(root.begin(), root.end()) + L"/");
  if (images->LoadedCount() != 32) return state.SkipWithError("the build's images are missing");
  auto sprites = std::make_shared<VTR::DX::SpriteDrawManager>();

  // A middle game: the hovered square (4, 4) is reached by five pieces.
  const auto gm = OVV::GameManager::GetInstance();
  OV::Position p(OV::kStartEven);
  p.SquareAt(4, 5) = 5;   // gold below
  p.SquareAt(3, 5) = 4;   // silver below right
  p.SquareAt(5, 3) = 21;  // gold of the second player above left
  p.SquareAt(0, 4) = 23;  // rook on the row
  p.SquareAt(8, 4) = 7;   // rook on the row, other side
  p.SquareAt(7, 7) = 0;
  p.SquareAt(1, 1) = 0;
  p.HandOf(0).Set(OV::kHandPawn, 3);
  p.HandOf(1).Set(OV::kHandBishop, 1);
  p.FindKings();
  gm->SetPosition(p, 0);
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  gm->SetBoardSizeMode(0);
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{1, 1, 1};
  gm->OnBoardClick(4, 6);  // a pawn selected: its target is marked
  gm->SetHoverSquare({4, 4});

  auto game = VTR::Core::Factory<OVV::GameViewer>::Create(frame->GetLayer(0), sprites, images);
  frame->Render();
  int attackers = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) attackers += game->GetBoardViewer()->GetSquare(x, y)->IsAttacker() ? 1 : 0;
  state.counters["attackers"] = attackers;

  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    game->RedrawAll();
    frame->Render();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);

  game.reset();
  frame->Destroy();
  frame.reset();
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  gm->SetGameMode(OVV::GameManager::kModeNone);
  VTR::DX::GetDeviceContext()->ClearState();
}
BENCHMARK(BM_GameWindowRepaintLargeAllOptionsHovered)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

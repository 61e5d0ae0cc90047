// The game window's repaint at the large size with every view option on:
// move targets of a selected piece, attack counts on every square and the
// arrows of a hovered square with five attackers. Every iteration redraws
// the whole window (board texture included) through the frame's own paint
// pass of the toolkit benchmarks' frame, waited for. Reports the median and
// the 95th percentile of 20 repaints, five times over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Sprite.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/views/OVV_ImageStore.h"
#include "gui/views/OVV_PieceView.h"
#include "platform/user.h"

namespace {

using gucbench::Percentile;

constexpr int kWidth = 1200, kHeight = 900;

void BM_GameWindowRepaintLargeAllOptionsHovered(benchmark::State& state) {
  gucbench::Scene scene;
  if (!scene.Make(kWidth, kHeight, L"ＭＳ Ｐゴシック", 14)) return state.SkipWithError("no Direct3D device or frame");
  const auto& frame = scene.frame;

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
  gm->SetGameMode(OVV::GameManager::kModeNone);
}
BENCHMARK(BM_GameWindowRepaintLargeAllOptionsHovered)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

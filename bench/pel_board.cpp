// The game window's repaint at the large size with every view option on:
// move targets of a selected piece, attack counts on every square and the
// arrows of a hovered square with five attackers. Every iteration redraws
// the whole window (board texture included) through the frame's own paint
// pass of the toolkit benchmarks' frame, waited for. Reports the median and
// the 95th percentile of 20 repaints, five times over.
//
// The repaint after one move: a pawn steps forward and back, the game
// window brings its squares, hands and title up to date as after a move in
// the program, and the frame draws what changed. Each iteration also
// measures, on the same window, the floor of any frame (its back buffer
// cleared and presented, nothing drawn) and the whole repaint that every
// change caused before frames drew only their damage.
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
#include "gui/views/OVV_HolderViewer.h"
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

void BM_BoardRepaintAfterOneMove(benchmark::State& state) {
  gucbench::Scene scene;
  if (!scene.Make(kWidth, kHeight, L"ＭＳ Ｐゴシック", 14)) return state.SkipWithError("no Direct3D device or frame");
  const auto& frame = scene.frame;
  frame->waitAfterPresent = true;

  const std::string root = PEL_BUILD_DIR;
  auto images = std::make_shared<OVV::ImageStore>(std::wstring(root.begin(), root.end()) + L"/");
  if (images->LoadedCount() != 32) return state.SkipWithError("the build's images are missing");
  auto sprites = std::make_shared<VTR::DX::SpriteDrawManager>();

  const auto gm = OVV::GameManager::GetInstance();
  OV::Position before(OV::kStartEven);
  before.FindKings();
  OV::Position after = before;
  if (!after.ApplyMove(OV::Move::Board(2, 6, 2, 5, 0, false))) return state.SkipWithError("the move is refused");
  gm->SetPosition(before, 0);
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  gm->SetBoardSizeMode(0);
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{1, 1, 1};

  auto game = VTR::Core::Factory<OVV::GameViewer>::Create(frame->GetLayer(0), sprites, images);
  frame->Render();
  frame->Render();

  std::vector<double> floor, move, whole;
  int partial = 0;
  bool forward = true;
  const auto time = [](auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    floor.push_back(time([&] { frame->ClearAndPresent(); }));
    // The cleared buffer is drawn whole once, so the move is drawn over
    // the kept picture as in the program.
    game->RedrawAll();
    whole.push_back(time([&] { frame->Render(); }));
    const double took = time([&] {
      gm->SetPosition(forward ? after : before, forward ? 1 : 0);
      game->Refresh();
      frame->Render();
    });
    partial += frame->WasPartialPaint() ? 1 : 0;
    forward = !forward;
    move.push_back(took);
    state.SetIterationTime(took / 1000.0);
  }
  const double f = Percentile(floor, 0.5), m = Percentile(move, 0.5), w = Percentile(whole, 0.5);
  state.counters["floor_median_ms"] = f;
  state.counters["move_median_ms"] = m;
  state.counters["whole_median_ms"] = w;
  state.counters["move_over_floor"] = f > 0 ? m / f : 0;
  state.counters["whole_over_floor"] = f > 0 ? w / f : 0;
  state.counters["partial_frames"] = partial;

  game.reset();
  gm->SetGameMode(OVV::GameManager::kModeNone);
}
BENCHMARK(BM_BoardRepaintAfterOneMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(5);

}  // namespace

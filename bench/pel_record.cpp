// The record view with a 400-move record: rebuilding its rows (the copy of
// the record that UpdateList takes, the KI2 texts, one row per move, the
// list's layout and selection) and repainting the window (rows, shades and
// evaluation bars through the toolkit benchmarks' frame, waited for). Each
// reports the median and the 95th percentile of 20 runs, five times over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_ListBox.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_RecordViewer.h"
#include "platform/user.h"
#include "shogi/OV_GameRecord.h"

namespace {

namespace GUC = VTR::GUC;
using gucbench::Percentile;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kMoves = 400;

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

struct Scene : gucbench::Scene {
  std::shared_ptr<OVV::RecordViewer> view;
  std::string error;

  Scene() {
    if (!Make(kWidth, kHeight, L"ＭＳ Ｐゴシック", 14)) {
      error = "no Direct3D device or frame";
      return;
    }
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(side);
      while (player.ScoreCount() < 2) player.AddScoreEntry(OVV::ScoreEntry{});
      player.ScoreAt(0).color = side == 0 ? VTR::DX::ColorType(1, 0, 0, 1) : VTR::DX::ColorType(0, 0, 1, 1);
    }
    // The program's size for the view, a little taller.
    view = VTR::Core::Factory<OVV::RecordViewer>::Create(frame->GetLayer(0), GUC::PointF(0, 0), GUC::PointF(300, 500));
    if (!view) error = "no record view";
  }
  ~Scene() { view.reset(); }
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

// The evaluation editor: a full repaint of the window with a current set
// (81 values drawn three times over the board and piece pictures), making
// another 13 MB evaluation set current (the set is copied into the backup),
// and a start with five evaluation sets in eva/ (the list's rescan loads
// them all) up to the first painted frame, on the toolkit benchmarks' frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "gui/editors/OVV_EvaluationValuesEditor.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "platform/user.h"

namespace {

namespace GUC = VTR::GUC;
namespace fs = std::filesystem;
using gucbench::Percentile;

constexpr int kWidth = 1200, kHeight = 900;

// A frame, the build's images and a scratch root with an empty eva/.
struct Scene : gucbench::Scene {
  std::shared_ptr<OVV::ImageStore> images;
  fs::path root;

  // SkipWithError returns nothing, hence the comma expression that yields false. On false the
  // error is already set in the state and the caller only has to return.
  bool Open(benchmark::State& state, const char* name) {
    if (!Make(kWidth, kHeight, L"ＭＳ Ｐゴシック", 14))
      return state.SkipWithError("no Direct3D device or frame"), false;
    const std::string build = PEL_BUILD_DIR;
    images = std::make_shared<OVV::ImageStore>(std::wstring(build.begin(), build.end()) + L"/");
    if (images->LoadedCount() != 32) return state.SkipWithError("the build's images are missing"), false;
    // Process id and benchmark name keep the folders of parallel runs and of different benchmarks
    // apart.
    root = fs::temp_directory_path() / ("pel_bench_editors_" + std::to_string(getpid()) + "_" + name);
    fs::create_directories(root / "engine" / "eva");
    OVV::GameManager::GetInstance()->SetRootDirectory(root.wstring() + L"/");
    // The manager is a singleton that outlives each scene, so it is emptied once the new root is
    // set.
    Forget();
    return true;
  }
  // Empties the list and then selects a name that none of the sets made here bears, so no earlier
  // choice such as "b" carries over into the next scene or start.
  static void Forget() {
    const auto m = OVV::EvaluationEditManager::GetInstance();
    m->Clear();
    m->Select("\x01");
  }
  // This body runs before the base scene and its frame are destroyed, so the editor's shared
  // resources go while the frame still exists. It also runs after a failed Open: root is still
  // empty if the frame or the images failed, and then no folder is removed. The error code keeps a
  // failed removal from throwing out of the destructor.
  ~Scene() {
    OVV::EvaluationValuesEditor::ReleaseSharedResources();
    Forget();
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

void BM_EvaluationEditorRepaint(benchmark::State& state) {
  Scene scene;
  if (!scene.Open(state, "repaint")) return;
  // Declared after the scene, so it is released before the frame it was created on.
  auto editor = VTR::Core::Factory<OVV::EvaluationValuesEditor>::Create(scene.frame->GetLayer(0), GUC::PointF(0, 0),
                                                                        GUC::PointF(1100, 400), scene.images);
  // Without a current set there would be no values to draw, and the figure would mean little.
  if (!OVV::EvaluationEditManager::GetInstance()->GetCurrent()) return state.SkipWithError("no current set");
  // The first paint happens here, outside the timing, so the samples hold repaints only.
  scene.frame->Render();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    editor->RedrawAll();
    scene.frame->Render();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
    // Manual time is given in seconds: a repaint of 8 ms is passed as 0.008.
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
}
// Each repetition runs the function again with a new scene. The p95_ms counter therefore covers
// the 20 repaints of one repetition, while the "p95" statistic is taken across the five
// repetitions' results.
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
  // Selected before the clock starts, so the first timed call is a change from "a" to "b". The
  // flag then alternates, and each timed call names the set that is not current.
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

// The sets are added once, before the loop. Forgetting them empties the list but is not timed; the
// clock covers the creation of the editor and the first render.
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
    // Read after the timing, to show how many sets the list really held: 5 when all were found
    // again.
    state.counters["sets"] = static_cast<double>(OVV::EvaluationEditManager::GetInstance()->GetSets().size());
    // Takes this pass's editor off the layer, also outside the timing.
    editor->Detach(false);
  }
}
// One start per repetition, each with its own scene and newly added sets, so the three results are
// separate starts.
BENCHMARK(BM_StartWithFiveEvaluationSetsToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

// The main frame's auto-save tick over the three parameter lists (evaluation,
// search, AI), with an unmodified 13 MB current evaluation set: the tick
// compares each current set with its backup and writes nothing. Also the
// tick right after an edit, which writes the evaluation set once (and
// refreshes its backup).
#include <benchmark/benchmark.h>

#include <string>

#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "bench/param_root.h"

namespace {

using parambench::Root;

void AutoSaveTick(benchmark::State& state, bool edit) {
  Root root("autosave");
  auto& weights = OVV::EvaluationEditManager::GetInstance()->GetCurrentEvaluation()->Record().handWeights[1][0];
  for (auto _ : state) {
    if (edit) {
      state.PauseTiming();
      weights += 1.0f;
      state.ResumeTiming();
    }
    OVV::MainFrame::GetInstance()->AutoSaveParameters();
    if (OVV::EvaluationEditManager::GetInstance()->IsModified()) state.SkipWithError("the tick left the set modified");
  }
}

void BM_AutoSaveTickUnmodified(benchmark::State& state) { AutoSaveTick(state, false); }
void BM_AutoSaveTickAfterAnEdit(benchmark::State& state) { AutoSaveTick(state, true); }

BENCHMARK(BM_AutoSaveTickUnmodified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoSaveTickAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

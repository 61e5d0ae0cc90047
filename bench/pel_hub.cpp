// The main frame's periodic ticks through its timer handler: the auto-save
// tick (timer 104) with an unmodified 13 MB current evaluation set, which
// compares and writes nothing, and the engine-line drain (timer 105) of
// 1,000 queued lines, half of them Japanese, into a debug view that already
// holds its 2,000 lines and so drops as many from the top.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "bench/param_root.h"

namespace {

using parambench::Root;

void BM_AutoSaveTickUnmodified13MB(benchmark::State& state) {
  Root root("hub");
  const auto frame = OVV::MainFrame::GetInstance();
  for (auto _ : state) frame->On_Timer(OVV::MainFrame::TID_AUTOSAVE);
  if (OVV::EvaluationEditManager::GetInstance()->IsModified()) state.SkipWithError("the set counts as modified");
}

// The debug view's text as lines, capped as the view caps it; its layout
// measures every line it keeps.
struct DebugViewText : OVV::EngineLineSink_i {
  std::deque<std::wstring> lines;
  std::size_t laidOutUnits = 0;
  void AppendEngineLines(const std::vector<std::wstring>& added) override {
    for (const std::wstring& l : added) lines.push_back(l);
    while (lines.size() > OVV::kMaxEngineLines) lines.pop_front();
    laidOutUnits = 0;
    for (const std::wstring& l : lines) laidOutUnits += l.size();
  }
};

void BM_DrainThousandLinesIntoAFullDebugView(benchmark::State& state) {
  const auto frame = OVV::MainFrame::GetInstance();
  const auto gm = OVV::GameManager::GetInstance();
  auto view = std::make_shared<DebugViewText>();
  for (std::size_t i = 0; i < OVV::kMaxEngineLines; ++i) view->lines.push_back(L"C0:info depth 1 score cp 0\n");
  frame->SetEngineLineSink(view);
  auto caches =
      std::vector{std::make_shared<OV::USI_MessageCache>(nullptr), std::make_shared<OV::USI_MessageCache>(nullptr)};
  gm->GetPlayer(0).SetMessageCache(caches[0]);
  gm->GetPlayer(1).SetMessageCache(caches[1]);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 500; ++i) {
      caches[0]->Push("C0:info depth 12 seldepth 18 score cp " + std::to_string(i) +
                      " nodes 123456 pv 7g7f 3c3d 2g2f\n");
      caches[1]->Push("C1:info string 評価値は " + std::to_string(i) + " です、先手がやや有利\n");
    }
    state.ResumeTiming();
    frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  }
  if (view->lines.size() != OVV::kMaxEngineLines) state.SkipWithError("the view did not keep its cap");
  frame->SetEngineLineSink(nullptr);
  gm->GetPlayer(0).SetMessageCache(nullptr);
  gm->GetPlayer(1).SetMessageCache(nullptr);
}

BENCHMARK(BM_AutoSaveTickUnmodified13MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainThousandLinesIntoAFullDebugView)->Unit(benchmark::kMillisecond);

}  // namespace

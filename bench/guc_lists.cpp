// The list box with 1,000 rows on a 1280×800 frame:
//  - Layout of the whole list (every row measured and placed, the content
//    and its scroll bars set); must stay within 20 ms;
//  - a width change of the list, whose Layout then resizes every row;
//  - for scale, Layout followed by the repaint that renders the list's
//    content again, and the repaint alone.
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_ScrollBar.h"

namespace {

using gucbench::Scene;
using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

// A list of n text rows in a 300 × 600 box.
std::shared_ptr<GUC::ListBox> MakeList(const std::shared_ptr<GUC::Component>& parent, int n) {
  auto list = Factory<GUC::ListBox>::Create(parent, PointF(100, 50), PointF(300, 600));
  for (int i = 0; i < n; ++i) {
    const std::wstring text = L"エンジン " + std::to_wstring(i) + L" 行目の項目";
    list->Add(VTR::Core::String(text.c_str()), GUC::ListBox::npos, false);
  }
  return list;
}

constexpr int kRows = 1000;

// The frame with a list of kRows rows, laid out; false (the run skipped)
// without a device.
struct ListScene : Scene {
  std::shared_ptr<GUC::ListBox> list;
  bool Make(benchmark::State& state) {
    if (!Scene::Make()) {
      state.SkipWithError("no Direct3D device");
      return false;
    }
    list = MakeList(Level0(), kRows);
    list->Layout();
    return true;
  }
};

void BM_LayoutListOf1000Rows(benchmark::State& state) {
  ListScene scene;
  if (!scene.Make(state)) return;
  const auto& list = scene.list;
  for (auto _ : state) list->Layout();
  if (!list->GetVerticalScrollBar()->IsVisible()) state.SkipWithError("the rows do not scroll");
}
BENCHMARK(BM_LayoutListOf1000Rows)->Apply(gucbench::RealTimeRuns<20>);

void BM_WidthChangeOfListOf1000Rows(benchmark::State& state) {
  ListScene scene;
  if (!scene.Make(state)) return;
  const auto& list = scene.list;
  int step = 0;
  for (auto _ : state) list->SetSize(PointF((step++ % 2 == 0) ? 320.0f : 300.0f, 600));
}
BENCHMARK(BM_WidthChangeOfListOf1000Rows)->Apply(gucbench::RealTimeRuns<20>);

void BM_LayoutAndRepaintListOf1000Rows(benchmark::State& state) {
  ListScene scene;
  if (!scene.Make(state)) return;
  const auto& list = scene.list;
  scene.frame->Render();
  for (auto _ : state) {
    list->Layout();
    scene.frame->Render();
  }
}
BENCHMARK(BM_LayoutAndRepaintListOf1000Rows)->Apply(gucbench::RealTimeRuns<20>);

void BM_RepaintListOf1000Rows(benchmark::State& state) {
  ListScene scene;
  if (!scene.Make(state)) return;
  const auto& list = scene.list;
  scene.frame->Render();
  for (auto _ : state) {
    list->Redraw();
    scene.frame->Render();
  }
}
BENCHMARK(BM_RepaintListOf1000Rows)->Apply(gucbench::RealTimeRuns<20>);

}  // namespace

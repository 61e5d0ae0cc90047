// The toolkit's windows on a 1280×800 frame, painted through the frame's own
// paint pass and waited for by a read-back of the back buffer:
//  - eight windows of 100 children each, one dragged by its caption through
//    the window procedure: one move plus its repaint. A drag moves positions
//    only, so no content texture is rendered again (counted, reported as
//    "renders/move", which must be 0);
//  - one scroll step of a window with 400 children: a value change of its
//    bar plus the repaint that renders its content again;
//  - for scale, the repaint of the empty frame.
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
#include <benchmark/benchmark.h>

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
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_Window.h"
#include "platform/user.h"
#include "bench/guc_bench_scene.h"

namespace {

using gucbench::Scene;
using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

// A window of n framed labels in a grid of 10 columns, its content sized to
// them (the view scrolls when they do not fit).
std::shared_ptr<GUC::Window> MakeWindow(const std::shared_ptr<GUC::Component>& parent, float x, float y, float w,
                                        float h, int n) {
  auto window = Factory<GUC::Window>::Create(parent, PointF(x, y), PointF(w, h));
  window->SetTitle(L"ウィンドウ");
  const auto target = window->GetContentTarget();
  for (int i = 0; i < n; ++i) {
    const float l = static_cast<float>((i % 10) * 50), t = static_cast<float>((i / 10) * 24);
    auto label = Factory<GUC::Label>::Create(target, PointF(l + 2, t + 2), PointF(46, 20),
                                             VTR::Core::String(std::to_wstring(i).c_str()));
    label->SetDrawFlags(true, true, true);
  }
  window->SetView(window->GetClientRect(), PointF(500, static_cast<float>((n + 9) / 10 * 24 + 4)));
  return window;
}

// The floor under both: a repaint of the empty frame (clear, present and the
// read-back that waits for the GPU).
void BM_RepaintEmptyFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  scene.frame->Render();
  for (auto _ : state) scene.frame->Render();
}
BENCHMARK(BM_RepaintEmptyFrame)->Apply(gucbench::RealTimeRuns<20>);

void BM_DragOneOfEightWindowsOf100Children(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  std::vector<std::shared_ptr<GUC::Window>> windows;
  for (int i = 0; i < 8; ++i)
    windows.push_back(MakeWindow(scene.Level0(), static_cast<float>(20 + (i % 4) * 310),
                                 static_cast<float>(20 + (i / 4) * 380), 300, 280, 100));
  scene.frame->Render();
  // Press the last window's caption; the press itself renders every box once.
  const auto& held = windows.back();
  int x = static_cast<int>(held->GetPosition().x) + 60, y = static_cast<int>(held->GetPosition().y) + 10;
  scene.Send(WM_MOUSEMOVE, 0, x, y);
  scene.Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  scene.frame->Render();
  const std::uint64_t rendersAtStart = GUC::RenderBox::GetRenderCount();
  int step = 0;
  std::int64_t moves = 0;
  for (auto _ : state) {
    // Back and forth over 200 pixels.
    const int dx = (step++ / 100) % 2 == 0 ? 2 : -2;
    x += dx;
    y += dx / 2;
    scene.Send(WM_MOUSEMOVE, MK_LBUTTON, x, y);
    scene.frame->Render();
    ++moves;
  }
  scene.Send(WM_LBUTTONUP, 0, x, y);
  state.counters["renders/move"] =
      static_cast<double>(GUC::RenderBox::GetRenderCount() - rendersAtStart) / static_cast<double>(moves);
}
BENCHMARK(BM_DragOneOfEightWindowsOf100Children)->Apply(gucbench::RealTimeRuns<20>);

void BM_ScrollStepOfAWindowOf400Children(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  auto window = MakeWindow(scene.Level0(), 100, 50, 520, 600, 400);
  const auto bar = window->GetVerticalScrollBar();
  if (!bar->IsVisible()) return state.SkipWithError("the content does not scroll");
  bar->SetStep(24);
  scene.frame->Render();
  const std::uint64_t rendersAtStart = GUC::RenderBox::GetRenderCount();
  int step = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    const float range = bar->GetMax() - bar->GetPage();
    const float next = (step++ % 2 == 0) ? bar->GetValue() + 24 : bar->GetValue() - 24;
    bar->SetValue(next < 0 ? 0 : next > range ? range : next, true);
    scene.frame->Render();
    ++steps;
  }
  state.counters["renders/step"] =
      static_cast<double>(GUC::RenderBox::GetRenderCount() - rendersAtStart) / static_cast<double>(steps);
}
BENCHMARK(BM_ScrollStepOfAWindowOf400Children)->Apply(gucbench::RealTimeRuns<20>);

}  // namespace

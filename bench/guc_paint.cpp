// The toolkit's paint layer: one primitive call (a FillRect: one upload and
// one indexed draw), and a full repaint of a 1280×800 frame of 500 framed,
// backgrounded Labels (background gradient, frame gradient, text with its
// shadow), waited for by a read-back, median of 50 repetitions.
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Palette.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Paint.h"
#include "guc/VTR_GUC_State.h"

namespace {

using namespace VTR::DX;
namespace GUC = VTR::GUC;

using gucbench::kHeight;
using gucbench::kWidth;

// A 1280×800 target, paint resources on the device and the shared font.
struct Scene : gucbench::TargetScene {
  std::unique_ptr<GUC::PaintResources> res;

  bool Make() {
    if (!MakeTarget(kWidth, kHeight)) return false;
    res = std::make_unique<GUC::PaintResources>();
    res->device = GetDevice().Get();
    res->fontManager = std::make_shared<FontDrawManager>(context, L"ＭＳ ゴシック", 12);
    return GUC::EnsureRenderResources(*res);
  }
  void Clear() {
    const float grey[4] = {0.75f, 0.75f, 0.75f, 1};
    context->ClearRenderTargetView(rtv.Get(), grey);
  }
  ~Scene() { res.reset(); }
};

// One FillRect: vertices and indices written, uploaded, the pipeline bound
// and one indexed draw issued (the GPU's work is not waited for).
void BM_OneDrawPrimitivesCall(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  int i = 0;
  for (auto _ : state) {
    GUC::Paint::FillRect(*scene.res,
                         GUC::RectF(static_cast<float>(i % 1200), static_cast<float>(i % 700),
                                    static_cast<float>(i % 1200 + 20), static_cast<float>(i % 700 + 16)),
                         VTR::Core::kColorBlue);
    if (++i % 1000 == 0) {
      state.PauseTiming();
      scene.Finish();
      state.ResumeTiming();
    }
  }
  scene.Finish();
}
BENCHMARK(BM_OneDrawPrimitivesCall)->Unit(benchmark::kMicrosecond);

// 500 framed, backgrounded Labels of 61×29 in a 20 × 25 grid, each with its
// own text, under a root Layer the size of the frame: the tree's own Draw,
// as the frame's paint runs it, with every component drawn.
void BM_Repaint500FramedLabels1280x800(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  GUC::SetDevice(GetDevice().Get());
  GUC::SetFontManager(scene.res->fontManager);
  auto root = std::allocate_shared<GUC::Layer>(VTR::Core::zzz_::alloc_ex<GUC::Layer, VTR::Core::Factory<GUC::Layer>>(),
                                               static_cast<GUC::FrameEvent*>(nullptr));
  root->SetThis(root);
  root->SetSize(GUC::PointF(kWidth, kHeight));
  for (int i = 0; i < 500; ++i) {
    const float l = static_cast<float>((i % 20) * 64), t = static_cast<float>((i / 20) * 32);
    auto label = VTR::Core::Factory<GUC::Label>::Create(root, GUC::PointF(l, t), GUC::PointF(60, 28),
                                                        (L"ラベル " + std::to_wstring(i)).c_str());
    if (!label) return state.SkipWithError("no label");
    label->SetDrawFlags(true, true, true);
  }
  auto paint = [&] {
    scene.Clear();
    root->Draw(root, GUC::PointF(0, 0));
    scene.Finish();
  };
  paint();  // glyphs into the atlas
  for (auto _ : state) paint();
  root.reset();
  GUC::SetFontManager(nullptr);
  GUC::SetDevice(nullptr);
}
BENCHMARK(BM_Repaint500FramedLabels1280x800)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(50)
    ->ReportAggregatesOnly(true);

}  // namespace

// The multi-line editor holding a long engine log, on the toolkit benchmarks'
// 1280×800 frame painted through its own paint pass and waited for:
//  - one keystroke in an editor of 20,000 lines of 60 characters: the
//    WM_CHAR through the window procedure (insert, keep the caret in view,
//    which sets the content size from every line's width) plus the repaint.
//    Characters and Back alternate, so the text stays the same size;
//  - one engine line of 200 characters appended at the caret with
//    InsertString, the view brought to the caret, and the repaint; the log
//    grows by one line per iteration, as it does for a whole run;
//  - the same two without the repaint: the editor's own share;
//  - for scale, the repaint alone with the editor's texture rendered again
//    (the floor under both), and measuring all 20,000 lines once, the cost
//    every keystroke paid before the widths were kept per line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Editor.h"
#include "platform/user.h"

namespace {

using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

constexpr int kLines = 20000, kLineLength = 60;

struct Scene : gucbench::Scene {
  std::shared_ptr<GUC::Editor> editor;

  bool Make() {
    if (!gucbench::Scene::Make()) return false;
    editor = Factory<GUC::Editor>::Create(frame->GetLayer(0), PointF(20, 20), PointF(800, 600));
    // Engine-log text: 20,000 lines of 60 characters, inserted as one text.
    std::wstring text;
    text.reserve(static_cast<std::size_t>(kLines) * (kLineLength + 1));
    for (int i = 0; i < kLines; ++i) {
      std::wstring line = L"<1:info depth " + std::to_wstring(i % 30) + L" score cp " + std::to_wstring(i) + L" pv";
      line.resize(kLineLength, L'x');
      text += line;
      if (i + 1 < kLines) text += L'\n';
    }
    editor->InsertString(std::wstring_view(text));
    GUC::Component::SetFocus(editor);
    editor->ScrollToCaret();
    frame->Render();
    return true;
  }
  ~Scene() { editor.reset(); }
};

// One keystroke, with the repaint when paint is set.
void Keystrokes(benchmark::State& state, bool paint) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  // The caret in the middle of the text, in view.
  scene.editor->SetCaret({30, kLines / 2}, {30, kLines / 2});
  scene.editor->ScrollToCaret();
  scene.frame->Render();
  const HWND hwnd = scene.frame->GetHwnd();
  int step = 0;
  const gucbench::ProcessCpu cpu;
  for (auto _ : state) {
    if (step++ % 2 == 0) {
      SendMessageW(hwnd, WM_CHAR, L'a', 1);
    } else {
      SendMessageW(hwnd, WM_KEYDOWN, VK_BACK, 1);
    }
    if (paint) scene.frame->Render();
  }
  cpu.Report(state);
  if (scene.editor->GetLine(kLines / 2).size() != static_cast<std::size_t>(kLineLength))
    state.SkipWithError("the keystrokes did not edit the line");
}
void BM_KeystrokeIn20000Lines(benchmark::State& state) { Keystrokes(state, true); }
void BM_KeystrokeIn20000LinesNoRepaint(benchmark::State& state) { Keystrokes(state, false); }
BENCHMARK(BM_KeystrokeIn20000LinesNoRepaint)->Apply(gucbench::RealTimeRuns<40>);
BENCHMARK(BM_KeystrokeIn20000Lines)->Apply(gucbench::RealTimeRuns<40>);

void Appends(benchmark::State& state, bool paint) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  std::wstring line = L"<1:info depth 12 seldepth 20 score cp 35 nodes 123456 nps 654321 pv ";
  while (line.size() < 200) line += L"7g7f 3c3d 2g2f ";
  line.resize(200);
  line += L'\n';
  const gucbench::ProcessCpu cpu;
  for (auto _ : state) {
    scene.editor->InsertString(std::wstring_view(line));
    scene.editor->ScrollToCaret();
    if (paint) scene.frame->Render();
  }
  cpu.Report(state);
  state.counters["lines"] = scene.editor->GetLineCount();
}
void BM_AppendEngineLineWithRepaint(benchmark::State& state) { Appends(state, true); }
void BM_AppendEngineLineNoRepaint(benchmark::State& state) { Appends(state, false); }
BENCHMARK(BM_AppendEngineLineNoRepaint)->Apply(gucbench::RealTimeRuns<40>);
BENCHMARK(BM_AppendEngineLineWithRepaint)->Apply(gucbench::RealTimeRuns<40>);

// The floor: the same repaint with nothing edited.
void BM_RepaintOnly(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  const gucbench::ProcessCpu cpu;
  for (auto _ : state) {
    scene.editor->Redraw();
    scene.frame->Render();
  }
  cpu.Report(state);
}
BENCHMARK(BM_RepaintOnly)->Apply(gucbench::RealTimeRuns<40>);

// For scale: one measurement of every line, what each keystroke cost while
// no width was kept.
void BM_MeasureAll20000Lines(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  const auto& font = scene.editor->GetFont();
  for (auto _ : state) {
    int widest = 0;
    for (int i = 0; i < scene.editor->GetLineCount(); ++i) {
      const std::wstring text(scene.editor->GetLine(i));
      widest = std::max<int>(widest, font->MeasureLine(text.c_str(), 0, nullptr).first);
    }
    benchmark::DoNotOptimize(widest);
  }
}
BENCHMARK(BM_MeasureAll20000Lines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

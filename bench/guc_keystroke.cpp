// One keystroke in a focused text box among 100 captioned controls (50 text
// boxes, 50 number boxes) on a 1280×800 frame: the WM_CHAR through the
// window procedure, then the frame's repaint, waited for by a read-back of
// the back buffer. The controls lie on the frame's layer, or inside a GUC
// window (whose whole content texture is rendered again on every change). Characters and Back alternate, so the
// text stays short and every step is a real edit. The focused number box
// variant re-reads its value and notifies on every key.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Window.h"
#include "platform/user.h"

namespace {

using gucbench::Scene;
using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

struct Form {
  std::shared_ptr<GUC::Window> window;
  std::vector<std::shared_ptr<GUC::CaptionTextBox>> texts;
  std::vector<std::shared_ptr<GUC::CaptionNumBox>> numbers;
};

// Two columns of 25 rows, each row a text box and a number box; in a GUC
// window or straight on the layer.
Form MakeForm(const std::shared_ptr<GUC::Component>& parent, bool inWindow) {
  Form form;
  std::shared_ptr<GUC::Component> target = parent;
  if (inWindow) {
    form.window = Factory<GUC::Window>::Create(parent, PointF(40, 20), PointF(1100, 760));
    form.window->SetTitle(L"100 個の入力欄");
    target = form.window->GetContentTarget();
  }
  for (int i = 0; i < 50; ++i) {
    const float x = static_cast<float>((i % 2) * 540 + 8), y = static_cast<float>((i / 2) * 28 + 8);
    const std::wstring caption = L"項目 " + std::to_wstring(i + 1);
    form.texts.push_back(
        Factory<GUC::CaptionTextBox>::Create(target, PointF(x, y), caption.c_str(), L"棋譜の名前", 70.0f, 200.0f));
    form.numbers.push_back(
        Factory<GUC::CaptionNumBox>::Create(target, PointF(x + 290, y), L"値", 30.0f, 120.0f, 0.0, 99999.0, 42, 2));
  }
  if (form.window) form.window->SetView(form.window->GetClientRect(), PointF(1080, 720));
  return form;
}

void Keystrokes(benchmark::State& state, const std::shared_ptr<GUC::TextBox>& box, Scene& scene) {
  box->SetSelection(-1, 0);
  GUC::Component::SetFocus(box);
  scene.frame->Render();
  const HWND hwnd = scene.frame->GetHwnd();
  int step = 0;
  for (auto _ : state) {
    if (step++ % 2 == 0) {
      SendMessageW(hwnd, WM_CHAR, L'7', 1);
    } else {
      SendMessageW(hwnd, WM_KEYDOWN, VK_BACK, 1);
      SendMessageW(hwnd, WM_KEYUP, VK_BACK, 1);
    }
    scene.frame->Render();
  }
}

// Argument: 1 inside a GUC window, 0 on the frame's layer.
void KeystrokesAmong100Controls(benchmark::State& state, bool inNumBox) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  const Form form = MakeForm(scene.Level0(), state.range(0) != 0);
  const std::shared_ptr<GUC::TextBox> box =
      inNumBox ? std::shared_ptr<GUC::TextBox>(form.numbers[25]->GetNumBox()) : form.texts[25]->GetTextBox();
  Keystrokes(state, box, scene);
}
void BM_KeystrokeInTextBoxAmong100Controls(benchmark::State& state) { KeystrokesAmong100Controls(state, false); }
void BM_KeystrokeInNumBoxAmong100Controls(benchmark::State& state) { KeystrokesAmong100Controls(state, true); }
BENCHMARK(BM_KeystrokeInTextBoxAmong100Controls)
    ->ArgName("inWindow")
    ->Arg(0)
    ->Arg(1)
    ->Apply(gucbench::RealTimeRuns<40>);
BENCHMARK(BM_KeystrokeInNumBoxAmong100Controls)->ArgName("inWindow")->Arg(0)->Arg(1)->Apply(gucbench::RealTimeRuns<40>);

}  // namespace

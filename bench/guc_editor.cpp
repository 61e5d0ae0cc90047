// The multi-line editor holding a long engine log, on a 1280×800 frame painted
// through the frame's own paint pass and waited for by a read-back of the
// back buffer:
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
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed: the machine may be shared.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "platform/user.h"

namespace {

using VTR::Core::ComPtr;
using VTR::Core::Factory;
namespace GUC = VTR::GUC;
using GUC::PointF;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

const int kContext = [] {
  benchmark::AddCustomContext("load average (1, 5, 15 min) at start", LoadAverage());
  const char* threads = std::getenv("LP_NUM_THREADS");
  benchmark::AddCustomContext("LP_NUM_THREADS", threads != nullptr ? threads : "(llvmpipe default)");
  return 0;
}();

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kLines = 20000, kLineLength = 60;

// A frame that waits for the GPU after each paint by reading its back buffer
// back.
class BenchFrame : public GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnPaint() override {
    const std::int64_t r = FrameEvent::OnPaint();
    Finish();
    return r;
  }

 private:
  void Finish() {
    ComPtr<ID3D11Texture2D> back;
    if (FAILED(
            GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
      return;
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    if (!staging_) {
      D3D11_TEXTURE2D_DESC d;
      back->GetDesc(&d);
      d.Usage = D3D11_USAGE_STAGING;
      d.BindFlags = 0;
      d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      VTR::DX::GetDevice()->CreateTexture2D(&d, nullptr, staging_.ReleaseAndGetAddressOf());
    }
    if (!staging_) return;
    context->CopyResource(staging_.Get(), back.Get());
    D3D11_MAPPED_SUBRESOURCE m{};
    if (SUCCEEDED(context->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &m))) context->Unmap(staging_.Get(), 0);
  }
  ComPtr<ID3D11Texture2D> staging_;
};

struct Scene {
  std::shared_ptr<VTR::DX::Graphics> graphics;
  std::shared_ptr<VTR::DX::FontDrawManager> font;
  std::shared_ptr<BenchFrame> frame;
  std::shared_ptr<GUC::Editor> editor;

  bool Make() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    graphics = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = graphics.get();
      if (!graphics->Create(desc)) return false;
    }
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
    frame = std::make_shared<BenchFrame>(graphics, nullptr);
    if (!frame->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
      return false;
    if (!frame->InitializeLayers(graphics, font, 2)) return false;
    GUC::SetApplicationFrame(frame);
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    Pump();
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
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageW(&m);
  }
  ~Scene() {
    editor.reset();
    if (frame) frame->Destroy();
    frame.reset();
    Pump();
    VTR::DX::GetDeviceContext()->ClearState();
  }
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
  for (auto _ : state) {
    if (step++ % 2 == 0) {
      SendMessageW(hwnd, WM_CHAR, L'a', 1);
    } else {
      SendMessageW(hwnd, WM_KEYDOWN, VK_BACK, 1);
    }
    if (paint) scene.frame->Render();
  }
  if (scene.editor->GetLine(kLines / 2).size() != static_cast<std::size_t>(kLineLength))
    state.SkipWithError("the keystrokes did not edit the line");
}
void BM_KeystrokeIn20000Lines(benchmark::State& state) { Keystrokes(state, true); }
void BM_KeystrokeIn20000LinesNoRepaint(benchmark::State& state) { Keystrokes(state, false); }
BENCHMARK(BM_KeystrokeIn20000LinesNoRepaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeIn20000Lines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void Appends(benchmark::State& state, bool paint) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  std::wstring line = L"<1:info depth 12 seldepth 20 score cp 35 nodes 123456 nps 654321 pv ";
  while (line.size() < 200) line += L"7g7f 3c3d 2g2f ";
  line.resize(200);
  line += L'\n';
  for (auto _ : state) {
    scene.editor->InsertString(std::wstring_view(line));
    scene.editor->ScrollToCaret();
    if (paint) scene.frame->Render();
  }
  state.counters["lines"] = scene.editor->GetLineCount();
}
void BM_AppendEngineLineWithRepaint(benchmark::State& state) { Appends(state, true); }
void BM_AppendEngineLineNoRepaint(benchmark::State& state) { Appends(state, false); }
BENCHMARK(BM_AppendEngineLineNoRepaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendEngineLineWithRepaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the same repaint with nothing edited.
void BM_RepaintOnly(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  for (auto _ : state) {
    scene.editor->Redraw();
    scene.frame->Render();
  }
}
BENCHMARK(BM_RepaintOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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

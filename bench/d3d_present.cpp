// One frame of a Direct3D frame window: bind, clear colour and depth,
// Present (the flipped blit and the swap) of a 1280x800 window, off-screen
// unless a display is chosen. Run with --benchmark_repetitions for a median.
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void BM_ClearAndPresent1280x800(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!VTR::DX::GetDevice() && !graphics->Create(desc)) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  VTR::DX::FrameEvent frame(graphics, nullptr);
  if (!frame.Create(nullptr, {0, 0}, {1280, 800})) {
    state.SkipWithError("no frame window");
    return;
  }
  frame.SetColorBG(RGB(255, 0, 0), false);
  ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
  for (auto _ : state) {
    frame.Render();
    context->Flush();
  }
  state.SetItemsProcessed(state.iterations());
  context->ClearState();
  frame.Destroy();
}
BENCHMARK(BM_ClearAndPresent1280x800)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

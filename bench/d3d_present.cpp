// One frame of a shown 1200x750 Direct3D frame window: bind, clear colour and
// depth, Present (the flipped blit and the swap); beside it, in the same run,
// the floor of the platform: a plain SDL2 + OpenGL window of the same size
// that clears and swaps. Off-screen unless a display is chosen, e.g.
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" d3d_present
// Run with --benchmark_repetitions for a median. The runs of exactly 100
// frames are for counting system calls per frame, e.g. with
//   strace -f -c -e trace=shmget,shmat,shmdt ... --benchmark_filter=iterations

#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 750;

void BM_ClearAndPresent(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!VTR::DX::GetDevice() && !graphics->Create(desc)) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  VTR::DX::FrameEvent frame(graphics, nullptr);
  if (!frame.Create(nullptr, {0, 0}, {kWidth, kHeight})) {
    state.SkipWithError("no frame window");
    return;
  }
  ShowWindow(frame.GetHwnd(), SW_SHOW);
  frame.SetColorBG(RGB(255, 0, 0), false);
  ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
  frame.Render();  // the first frame maps the window
  for (auto _ : state) {
    frame.Render();
    context->Flush();
  }
  state.SetItemsProcessed(state.iterations());
  context->ClearState();
  frame.Destroy();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// What a small program of its own would do: its own window and context, a
// clear and a swap per frame, no framebuffer object. The GL attributes and
// the current context are put back afterwards for the layer.
void BM_PlainGlClearAndSwap(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no SDL video");
    return;
  }
  int flags = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_FLAGS, &flags);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_Window* const layerWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext const layerContext = SDL_GL_GetCurrentContext();
  SDL_Window* window = SDL_CreateWindow("plain", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (gl) {
    SDL_GL_SetSwapInterval(0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);  // the first frame maps the window
    for (auto _ : state) {
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window);
    }
    state.SetItemsProcessed(state.iterations());
    SDL_GL_DeleteContext(gl);
  } else {
    state.SkipWithError("no GL window");
  }
  if (window) SDL_DestroyWindow(window);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, flags);
  if (layerContext) SDL_GL_MakeCurrent(layerWindow, layerContext);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PlainGlClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGlClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

}  // namespace

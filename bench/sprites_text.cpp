// Sprites and text: queueing 10,000 sprites (CPU only); 10,000 blended
// 16×16 quads at 1024×768 queued, flushed and finished; 3,000 distinct CJK
// glyphs rasterised and uploaded at 20 px; a 2,000-character text drawn
// from a warm atlas (queueing alone, and with flush and finish).
// Off-screen unless a display is chosen; llvmpipe's threads follow
// LP_NUM_THREADS. The load average is printed with the context: the
// machine may be shared.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/guc_bench_scene.h"
#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"

namespace {

using VTR::Core::ComPtr;
using namespace VTR::DX;

// A 1024×768 target and a 16×16 white texture with alpha 128 (the target's
// read-back costs BM_FinishByReadBack).
struct Scene : gucbench::TargetScene {
  // Filled by Make(). The view keeps its own reference to the texture, so the texture's local
  // pointer can go when Make() returns.
  ComPtr<ID3D11ShaderResourceView> sprite;

  // Call once before anything is drawn. False means that there is no target or no view, and each
  // benchmark here then skips itself before its timed loop.
  bool Make() {
    if (!MakeTarget(1024, 768)) return false;
    std::vector<std::uint32_t> texels(16 * 16, 0x80FFFFFFu);
    D3D11_TEXTURE2D_DESC t{
        16, 16, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // The row pitch is 64 bytes: 16 texels of 4 bytes each.
    D3D11_SUBRESOURCE_DATA init{texels.data(), 64, 0};
    ComPtr<ID3D11Texture2D> texture;
    GetDevice()->CreateTexture2D(&t, &init, texture.ReleaseAndGetAddressOf());
    GetDevice()->CreateShaderResourceView(texture.Get(), nullptr, sprite.ReleaseAndGetAddressOf());
    return static_cast<bool>(sprite);
  }
};

void BM_FinishByReadBack(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  // The baseline to hold against the benchmarks whose timed part ends in Finish().
  for (auto _ : state) scene.Finish();
}
BENCHMARK(BM_FinishByReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps 37 and 53 scatter the quads, and the moduli keep each one wholly on the target: x is
// at most 1007 and 1007 + 16 = 1023, y at most 751 and 751 + 16 = 767. Quad 100, for example,
// lands at (676, 36). All share one view.
void QueueQuads(SpriteDrawManager& m, ID3D11ShaderResourceView* view, int n) {
  const Color4p white(1.0f);
  for (int i = 0; i < n; ++i)
    DrawSprite(m, view, static_cast<float>((i * 37) % 1008), static_cast<float>((i * 53) % 752), 0, 0, 16, 16, 0, white,
               0, 0, 1, 1, 0);
}

void BM_Queue10000Sprites(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  SpriteDrawManager m;
  for (auto _ : state) {
    QueueQuads(m, scene.sprite.Get(), 10000);
    // Flushing and finishing are done with the clock stopped, so the figure is for queueing alone
    // and no iteration leaves its sprites to the next.
    state.PauseTiming();
    FlushSprites(m, false);
    scene.Finish();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Queue10000Sprites)->Unit(benchmark::kMillisecond);

void BM_Blended10000QuadsFrame1024x768(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  SpriteDrawManager m;
  for (auto _ : state) {
    QueueQuads(m, scene.sprite.Get(), 10000);
    FlushSprites(m, false);
    scene.Finish();
  }
}
// Wall time, because the main thread's processor time would miss rendering done on other threads.
BENCHMARK(BM_Blended10000QuadsFrame1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// Consecutive code points from U+4E00, so no character repeats. Line breaks come on top of count:
// Cjk(2000, 40) has 2,000 characters and 49 breaks, with none at the start or end.
std::wstring Cjk(int count, int lineLength) {
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % lineLength == 0) text += L'\n';
    text += static_cast<wchar_t>(0x4E00 + i);
  }
  return text;
}

void BM_Rasterize3000CjkGlyphs20px(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  // The line length exceeds the count, so the text has no line break.
  const std::wstring text = Cjk(3000, 1000000);
  for (auto _ : state) {
    state.PauseTiming();
    // A new manager for each iteration, since one that had already met these glyphs would have
    // nothing left to rasterise. Its construction and destruction are untimed.
    auto m = std::make_unique<FontDrawManager>(scene.context, L"ＭＳ ゴシック", 20);
    state.ResumeTiming();
    m->EnsureGlyphs(text.c_str());
    scene.Finish();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Rasterize3000CjkGlyphs20px)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 characters in 50 lines of 40 on a 1024×768 page, glyphs cached.
void DrawPage(benchmark::State& state, bool flush) {
  Scene scene;
  if (!scene.Make()) return state.SkipWithError("no Direct3D device");
  FontDrawManager m(scene.context, L"ＭＳ ゴシック", 14);
  const std::wstring text = Cjk(2000, 40);
  const FontDrawManager::TextInfo info(text.c_str(), RectF(0, 0, 1024, 768), 0,
                                       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, {0, 0}, -1, 0, {1, 1});
  // This untimed first pass fills the atlas, so the loop below meets only cached glyphs.
  m.Draw(info);
  FlushText(m);
  scene.Finish();
  for (auto _ : state) {
    m.Draw(info);
    if (flush) {
      FlushText(m);
      scene.Finish();
    } else {
      // The queued text is still drawn in each iteration, but off the clock, which leaves m.Draw()
      // as the timed part.
      state.PauseTiming();
      FlushText(m);
      scene.Finish();
      state.ResumeTiming();
    }
  }
}
void BM_Draw2000CachedCharacters(benchmark::State& state) { DrawPage(state, false); }
void BM_Draw2000CachedCharactersFlushedAndFinished(benchmark::State& state) { DrawPage(state, true); }
BENCHMARK(BM_Draw2000CachedCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw2000CachedCharactersFlushedAndFinished)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

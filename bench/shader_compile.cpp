// Run-time shaders: the sprite pair generated from its fragment lists and
// compiled with D3DCompile (glslang). The first pair pays glslang's start-up;
// later pairs are what every further pipeline costs.
#include "dx/VTR_DX_Shader_Fragments.h"
#include "platform/d3dcompiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace VTR::DX::Shader;

struct Sources {
  std::string vs, ps;
};

Sources SpriteSources() {
  ShaderSource vs, ps;
  using VTR::DX::Layout::Element;
  BuildSource(vs, "VS_Main",
              VSF::VertexLayout(VTR::DX::Layout::Buffer(Element::PositionT + Element::Color + Element::TexCoord)) +
                  VSF::ImmediateInputPositionT(0) + VSF::ImmediateInputColor(0, 0) + VSF::ImmediateTextureCoord(0, 0),
              CodeItem::Semantic(""));
  BuildSource(ps, "PS_Main", PSF::Input_SV_Position(0) + PSF::Texture(1), CodeItem::Semantic(""));
  return {vs.GetText().Str(), ps.GetText().Str()};
}

bool CompilePair(const Sources& s) {
  bool ok = true;
  for (auto [text, entry, target] : {std::tuple{&s.vs, "VS_Main", "vs_4_0"}, {&s.ps, "PS_Main", "ps_4_0"}}) {
    ID3DBlob* code = nullptr;
    ok = ok && SUCCEEDED(D3DCompile(text->data(), text->size(), nullptr, nullptr, nullptr, entry, target,
                                    D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, nullptr));
    if (code) code->Release();
  }
  return ok;
}

// Must run first in the process: it includes glslang's start-up.
void BM_FirstPair(benchmark::State& state) {
  for (auto _ : state) {
    if (!CompilePair(SpriteSources())) state.SkipWithError("compile failed");
  }
}
BENCHMARK(BM_FirstPair)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_LaterPair(benchmark::State& state) {
  for (auto _ : state) {
    if (!CompilePair(SpriteSources())) state.SkipWithError("compile failed");
  }
}
BENCHMARK(BM_LaterPair)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The generator alone, for scale.
void BM_GenerateSources(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteSources());
}
BENCHMARK(BM_GenerateSources)->Unit(benchmark::kMicrosecond);

}  // namespace

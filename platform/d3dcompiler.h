// D3DCompile over glslang: HLSL source to compiled code that this layer's
// CreateVertexShader, CreatePixelShader and CreateInputLayout take.
//
// The code blob holds SPIR-V and its reflection (stage, stage inputs and
// outputs with their semantics, resources by register); it is meaningful to
// this layer only. The error blob is NUL-terminated text: errors and
// warnings alike, so a warning gives an error blob with a success result.
//
// Profiles "vs_4_0" and "ps_4_0" only. D3DCOMPILE_ENABLE_STRICTNESS and the
// optimisation and debug hints are accepted and ignored; any other flag,
// profile, an include handler, or a second flags word other than 0 gives
// E_INVALIDARG and a debug line. Macro definitions become "#define" lines in
// front of the source.
#pragma once

#include "platform/d3d11.h"

struct D3D_SHADER_MACRO {
  LPCSTR Name;
  LPCSTR Definition;
};

// Include handlers are not supported (the sources are generated whole).
struct ID3DInclude;

#define D3DCOMPILE_DEBUG (1u << 0)
#define D3DCOMPILE_SKIP_VALIDATION (1u << 1)
#define D3DCOMPILE_SKIP_OPTIMIZATION (1u << 2)
#define D3DCOMPILE_ENABLE_STRICTNESS (1u << 11)
#define D3DCOMPILE_OPTIMIZATION_LEVEL0 (1u << 14)
#define D3DCOMPILE_OPTIMIZATION_LEVEL1 0u
#define D3DCOMPILE_OPTIMIZATION_LEVEL2 ((1u << 14) | (1u << 15))
#define D3DCOMPILE_OPTIMIZATION_LEVEL3 (1u << 15)

HRESULT D3DCompile(LPCVOID srcData, SIZE_T srcDataSize, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entrypoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code,
                   ID3DBlob** errorMsgs);

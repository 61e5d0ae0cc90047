// The shader half of the device: vertex and pixel shaders, input layouts
// and the draw path. The device and the context forward to these; the
// shader compiler's side of the layer implements them.
#pragma once

#include "platform/d3d11/internal.h"

namespace pel::d3d11 {

// code: what D3DCompile produced for a vertex or pixel shader.
HRESULT CreateVertexShader(const void* code, SIZE_T codeSize, ID3D11VertexShader** shader);
HRESULT CreatePixelShader(const void* code, SIZE_T codeSize, ID3D11PixelShader** shader);
// The elements are checked already (slots below 32, known formats, non-null
// semantic names), and the code is not null.
HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T codeSize,
                          ID3D11InputLayout** layout);

struct DrawCall {
  bool indexed = false;
  UINT count = 0;
  UINT start = 0;      // first vertex, or first index
  INT baseVertex = 0;  // indexed draws only
};
// Applies the context's recorded state (Context::ApplyOutputState for the
// output half) and draws.
void Draw(Context& context, const DrawCall& call);

}  // namespace pel::d3d11

// Until the shader compiler's side is built, shaders, input layouts and
// draws fail loudly.
#include "platform/d3d11/pipeline.h"

namespace pel::d3d11 {

// Each function here clears the caller's out slot if there is one, writes a debug line and returns
// E_NOTIMPL whatever the arguments; pipeline.cpp defines the same functions, so a program can link
// only one of the two.
HRESULT CreateVertexShader(const void*, SIZE_T, ID3D11VertexShader** shader) {
  if (shader) *shader = nullptr;
  DebugLine("CreateVertexShader: shaders are not supported yet");
  return E_NOTIMPL;
}

HRESULT CreatePixelShader(const void*, SIZE_T, ID3D11PixelShader** shader) {
  if (shader) *shader = nullptr;
  DebugLine("CreatePixelShader: shaders are not supported yet");
  return E_NOTIMPL;
}

HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC*, UINT, const void*, SIZE_T, ID3D11InputLayout** layout) {
  if (layout) *layout = nullptr;
  DebugLine("CreateInputLayout: input layouts are not supported yet");
  return E_NOTIMPL;
}

// Returns nothing, so the debug line is the caller's only sign.
void Draw(Context&, const DrawCall&) { DebugLine("Draw: shaders are not supported yet; nothing drawn"); }

}  // namespace pel::d3d11

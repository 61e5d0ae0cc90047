// Compiled shaders as render fragments: the compile step (D3DCompile of a
// generated source, compiler messages to the debugger output), the vertex
// and pixel shaders, and the two source builders.
#pragma once

#include <memory>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_RenderFragment.h"
#include "dx/VTR_DX_Shader_Source.h"
#include "platform/d3dcompiler.h"

namespace VTR::DX::Shader {

class ShaderBase;

// Compiles source's text into shader's compiled code. The error text goes
// to *errors when a slot is given (the caller then owns it) and is released
// here otherwise; whenever there is one (errors and warnings alike) it is
// written to the debugger output after "Vantor shader compile error".
HRESULT Compile(ShaderBase& shader, const ShaderSource& source, const char* entry, const char* target,
                const D3D_SHADER_MACRO* defines, UINT flags1, UINT flags2, ID3DBlob** errors = nullptr);

class ShaderBase : public RenderFragment_i_ {
 public:
  ~ShaderBase() override = default;
  // The compiled code; an input layout is made against a vertex shader's.
  ID3DBlob* GetCode() const { return code_.Get(); }

 private:
  friend HRESULT Compile(ShaderBase&, const ShaderSource&, const char*, const char*, const D3D_SHADER_MACRO*, UINT,
                         UINT, ID3DBlob**);
  Core::ComPtr<ID3DBlob> code_;
};

// The library's arguments: "VS_Main"/"PS_Main" with "vs_4_0"/"ps_4_0", no
// macros, strictness, no second flags, no error slot. A failed compile or
// creation throws ExceptionHR.
class VertexShader : public ShaderBase {
 public:
  explicit VertexShader(const ShaderSource& source, const char* entry = "VS_Main", const char* target = "vs_4_0",
                        const D3D_SHADER_MACRO* defines = nullptr, UINT flags1 = D3DCOMPILE_ENABLE_STRICTNESS,
                        UINT flags2 = 0, ID3DBlob** errors = nullptr);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11VertexShader* Get() const { return shader_.Get(); }

 private:
  Core::ComPtr<ID3D11VertexShader> shader_;
};

class PixelShader : public ShaderBase {
 public:
  explicit PixelShader(const ShaderSource& source, const char* entry = "PS_Main", const char* target = "ps_4_0",
                       const D3D_SHADER_MACRO* defines = nullptr, UINT flags1 = D3DCOMPILE_ENABLE_STRICTNESS,
                       UINT flags2 = 0, ID3DBlob** errors = nullptr);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11PixelShader* Get() const { return shader_.Get(); }

 private:
  Core::ComPtr<ID3D11PixelShader> shader_;
};

// A new source from the fragments, the entry function named entry (and, for
// the pixel builder, given the function semantic when it is not empty).
std::shared_ptr<ShaderSource> BuildVertexShaderSource(const char* entry, const FragmentList& fragments);
std::shared_ptr<ShaderSource> BuildPixelShaderSource(const char* entry, const FragmentList& fragments,
                                                     const CodeItem::Parameter_& semantic);

}  // namespace VTR::DX::Shader

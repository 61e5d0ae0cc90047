/*
 * Turns generated HLSL text into Direct3D 11 vertex and pixel shaders and binds them to a context.
 * Each constructor runs Compile, which leaves the bytecode in the base class, then gives that
 * bytecode to the device to create the shader. Apply later sets the result on its own pipeline
 * stage. A failed step throws, so a finished object holds both bytecode and shader. The builders
 * at the end make the source objects that the constructors read.
 */
#include "dx/VTR_DX_Shader.h"

#include <cstring>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"

namespace VTR::DX::Shader {

HRESULT Compile(ShaderBase& shader, const ShaderSource& source, const char* entry, const char* target,
                const D3D_SHADER_MACRO* defines, UINT flags1, UINT flags2, ID3DBlob** errors) {
  ID3DBlob* text = nullptr;
  const Core::StringBuffer& s = source.GetText();
  // The null include handler means that the source text cannot use #include. Any bytecode shader
  // held before is released first, so a failed compile does not leave the old code in place.
  const HRESULT hr = D3DCompile(s.Data(), s.Length(), nullptr, defines, nullptr, entry, target, flags1, flags2,
                                shader.code_.ReleaseAndGetAddressOf(), &text);
  if (text != nullptr) {
    Core::DebugPrintF("Vantor shader compile error\n%s\n", static_cast<const char*>(text->GetBufferPointer()));
  }
  // With a slot given, *errors is written on every call and becomes null when there were no
  // messages.
  if (errors != nullptr) {
    *errors = text;
  } else if (text != nullptr) {
    text->Release();  // nobody asked for it
  }
  return hr;
}

namespace {

[[noreturn]] void ThrowVertex(HRESULT hr) {
  throw ExceptionHR(hr, "Failed to construct VertexShader.\n", "VTR_DX_Shader_VS", 75);
}

[[noreturn]] void ThrowPixel(HRESULT hr) {
  throw ExceptionHR(hr, "\t - Failed to construct PixelShader.\n\t - VTR::DX::Shader::PixelShader::PixelShader()\n",
                    "VTR_DX_Shader_PS", 79);
}

}  // namespace

VertexShader::VertexShader(const ShaderSource& source, const char* entry, const char* target,
                           const D3D_SHADER_MACRO* defines, UINT flags1, UINT flags2, ID3DBlob** errors) {
  HRESULT hr = Compile(*this, source, entry, target, defines, flags1, flags2, errors);
  // The bytecode may be read only after this check. A caller's error slot is already filled when
  // this throws, so its blob still has to be released.
  if (FAILED(hr)) ThrowVertex(hr);
  ID3D11Device* device = GetDevice().Get();
  // E_POINTER tells a missing device apart from a compile or creation failure, since all three
  // throw the same message.
  if (device == nullptr) ThrowVertex(E_POINTER);
  hr = device->CreateVertexShader(GetCode()->GetBufferPointer(), GetCode()->GetBufferSize(), nullptr,
                                  shader_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    shader_.Reset();
    ThrowVertex(hr);
  }
}

std::int32_t VertexShader::Apply(ID3D11DeviceContext* context) {
  // Replaces only the vertex stage's shader; the pixel stage keeps whatever was set before.
  context->VSSetShader(shader_.Get(), nullptr, 0);
  return 0;
}

PixelShader::PixelShader(const ShaderSource& source, const char* entry, const char* target,
                         const D3D_SHADER_MACRO* defines, UINT flags1, UINT flags2, ID3DBlob** errors) {
  HRESULT hr = Compile(*this, source, entry, target, defines, flags1, flags2, errors);
  if (FAILED(hr)) ThrowPixel(hr);
  ID3D11Device* device = GetDevice().Get();
  if (device == nullptr) ThrowPixel(E_POINTER);
  hr = device->CreatePixelShader(GetCode()->GetBufferPointer(), GetCode()->GetBufferSize(), nullptr,
                                 shader_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    shader_.Reset();
    ThrowPixel(hr);
  }
}

std::int32_t PixelShader::Apply(ID3D11DeviceContext* context) {
  context->PSSetShader(shader_.Get(), nullptr, 0);
  return 0;
}

namespace {
std::shared_ptr<ShaderSource> Build(const char* entry, const FragmentList& fragments,
                                    const CodeItem::Parameter_& semantic) {
  auto source = std::allocate_shared<ShaderSource>(Core::zzz_::alloc_ex<ShaderSource, Core::Factory<ShaderSource>>());
  BuildSource(*source, entry, fragments, semantic);
  return source;
}
}  // namespace

std::shared_ptr<ShaderSource> BuildVertexShaderSource(const char* entry, const FragmentList& fragments) {
  return Build(entry, fragments, CodeItem::Semantic(""));
}

std::shared_ptr<ShaderSource> BuildPixelShaderSource(const char* entry, const FragmentList& fragments,
                                                     const CodeItem::Parameter_& semantic) {
  return Build(entry, fragments, semantic);
}

}  // namespace VTR::DX::Shader

// Pipeline-state fragments: the four Direct3D state objects, the viewport
// and the projection constant.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_Buffer.h"
#include "dx/VTR_DX_RenderFragment.h"

namespace VTR::DX {

// Each state constructor creates its object on the process-wide device and
// throws ExceptionHR on failure (E_POINTER when no device exists yet).

class BlendState : public RenderFragment_i_ {
 public:
  explicit BlendState(const D3D11_BLEND_DESC* desc);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11BlendState* Get() const { return state_.Get(); }

 private:
  Core::ComPtr<ID3D11BlendState> state_;
  float blendFactor_[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // Direct3D's default; no blend here reads it
  std::uint32_t sampleMask_ = 0xFFFFFFFFu;
};

class DepthStencilState : public RenderFragment_i_ {
 public:
  explicit DepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, std::uint32_t stencilRef = 0);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11DepthStencilState* Get() const { return state_.Get(); }

 private:
  Core::ComPtr<ID3D11DepthStencilState> state_;
  std::uint32_t stencilRef_;
};

// While the frame clip is on (SetFrameClip), Apply binds a copy of the state
// that scissors to the context's scissor rectangle.
class RasterizerState : public RenderFragment_i_ {
 public:
  explicit RasterizerState(const D3D11_RASTERIZER_DESC* desc);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11RasterizerState* Get() const { return state_.Get(); }

 private:
  D3D11_RASTERIZER_DESC desc_;
  Core::ComPtr<ID3D11RasterizerState> state_;
  Core::ComPtr<ID3D11RasterizerState> scissored_;  // made on first use
};

// Process-wide: on while a window repaints only its damaged part, so that
// every state drawn with scissors to the rectangle the window set. Drawing
// into an off-screen target turns it off for as long (RenderTargetScope).
void SetFrameClip(bool on);
bool IsFrameClipOn();

// Binds at pixel-shader sampler slot 0 only.
class SamplerState : public RenderFragment_i_ {
 public:
  explicit SamplerState(const D3D11_SAMPLER_DESC* desc);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11SamplerState* Get() const { return state_.Get(); }

 private:
  Core::ComPtr<ID3D11SamplerState> state_;
};

class Viewport : public RenderFragment_i_ {
 public:
  Viewport(float x, float y, float width, float height, float minDepth, float maxDepth);
  void SetSize(float width, float height);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  const D3D11_VIEWPORT& Get() const { return viewport_; }

 private:
  D3D11_VIEWPORT viewport_;
};

// A perspective projection in a vertex-shader constant buffer (slot 0).
class Projection : public RenderFragment_i_ {
 public:
  Projection(float fov, float aspect, float nearZ, float farZ);
  void SetAspect(float width, float height);
  // Writes the matrix of the current parameters into the constant buffer.
  void Update();
  std::int32_t Apply(ID3D11DeviceContext* context) override;

  // Row-major, element [r][c] at index 4r + c.
  void GetMatrix(float (&m)[16]) const;
  float GetAspect() const { return aspect_; }
  const std::shared_ptr<Buffer::Dynamic<4>>& GetBuffer() const { return buffer_; }

 private:
  float fov_;
  float aspect_;
  float near_;
  float far_;
  std::shared_ptr<Buffer::Dynamic<4>> buffer_;
};

}  // namespace VTR::DX

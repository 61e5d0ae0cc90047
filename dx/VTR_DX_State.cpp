/*
 * Wraps Direct3D 11 pipeline state in fragments whose Apply hands it to a given context. The four
 * state objects are all made by one helper, which throws on failure, so a finished fragment holds
 * a real state. A process-wide flag, switched around the passes of a partial repaint, decides
 * which of two states the rasterizer fragment binds. The projection computes its matrix on the
 * CPU, and a changed parameter reaches the constant buffer only through Update.
 */
#include "dx/VTR_DX_State.h"

#include <cmath>
#include <cstring>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"

namespace VTR::DX {

namespace {

// Creates a state on the process-wide device or throws.
template <class Desc, class State>
void MakeState(HRESULT (ID3D11Device::*create)(const Desc*, State**), const Desc* desc, Core::ComPtr<State>& out,
               const char* message, const char* source, int line) {
  ID3D11Device* device = GetDevice().Get();
  // A missing device is turned into E_POINTER, so the one check below handles it together with a
  // refused descriptor.
  const HRESULT hr = device ? (device->*create)(desc, out.ReleaseAndGetAddressOf()) : static_cast<HRESULT>(E_POINTER);
  if (FAILED(hr)) throw ExceptionHR(hr, message, source, line);
}

}  // namespace

BlendState::BlendState(const D3D11_BLEND_DESC* desc) {
  MakeState(&ID3D11Device::CreateBlendState, desc, state_, "Vantor DirectX BlendState error\n", "VTR_DX_BlendState",
            31);
}

std::int32_t BlendState::Apply(ID3D11DeviceContext* context) {
  context->OMSetBlendState(state_.Get(), blendFactor_, sampleMask_);
  return 0;
}

DepthStencilState::DepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, std::uint32_t stencilRef)
    : stencilRef_(stencilRef) {
  MakeState(&ID3D11Device::CreateDepthStencilState, desc, state_, "Vantor DirectX DepthStencilState error\n",
            "VTR_DX_DepthStencilState", 34);
}

std::int32_t DepthStencilState::Apply(ID3D11DeviceContext* context) {
  context->OMSetDepthStencilState(state_.Get(), stencilRef_);
  return 0;
}

namespace {
// A plain bool, so setting it and applying rasterizer states belong on one thread.
bool g_frameClip = false;
}  // namespace

void SetFrameClip(bool on) { g_frameClip = on; }
bool IsFrameClipOn() { return g_frameClip; }

// The descriptor is kept because Apply may later need the same state with only ScissorEnable
// changed.
RasterizerState::RasterizerState(const D3D11_RASTERIZER_DESC* desc) : desc_(desc ? *desc : D3D11_RASTERIZER_DESC{}) {
  MakeState(&ID3D11Device::CreateRasterizerState, desc, state_, "Vantor DirectX RasterizerState error\n",
            "VTR_DX_RasterizerState", 31);
}

std::int32_t RasterizerState::Apply(ID3D11DeviceContext* context) {
  // A state that scissors by itself needs no substitute and is bound as it is.
  if (g_frameClip && !desc_.ScissorEnable) {
    if (!scissored_) {
      D3D11_RASTERIZER_DESC d = desc_;
      d.ScissorEnable = TRUE;
      ID3D11Device* device = GetDevice().Get();
      // A refused state leaves scissored_ empty, so the next clipped Apply tries again.
      if (!device || FAILED(device->CreateRasterizerState(&d, scissored_.ReleaseAndGetAddressOf()))) {
        // Rare (the device refused a state): the draw goes unclipped.
        context->RSSetState(state_.Get());
        return -1;
      }
    }
    context->RSSetState(scissored_.Get());
    return 0;
  }
  context->RSSetState(state_.Get());
  return 0;
}

SamplerState::SamplerState(const D3D11_SAMPLER_DESC* desc) {
  MakeState(&ID3D11Device::CreateSamplerState, desc, state_, "Vantor DirectX SamplerState error\n",
            "VTR_DX_SamplerState", 32);
}

std::int32_t SamplerState::Apply(ID3D11DeviceContext* context) {
  ID3D11SamplerState* s = state_.Get();
  context->PSSetSamplers(0, 1, &s);
  return 0;
}

Viewport::Viewport(float x, float y, float width, float height, float minDepth, float maxDepth)
    : viewport_{x, y, width, height, minDepth, maxDepth} {}

void Viewport::SetSize(float width, float height) {
  viewport_.Width = width;
  viewport_.Height = height;
}

std::int32_t Viewport::Apply(ID3D11DeviceContext* context) {
  context->RSSetViewports(1, &viewport_);
  return 0;
}

namespace {
// The buffer starts from a defined matrix, not from whatever memory held.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

Projection::Projection(float fov, float aspect, float nearZ, float farZ)
    : fov_(fov),
      aspect_(aspect),
      near_(nearZ),
      far_(farZ),
      buffer_(std::allocate_shared<Buffer::Dynamic<4>>(
          Core::zzz_::alloc_ex<Buffer::Dynamic<4>, Core::Factory<Buffer::Dynamic<4>>>(), 64, 1, kIdentity, -1)) {}

// Changes only the CPU side; Update must follow before a draw sees the new aspect.
void Projection::SetAspect(float width, float height) { aspect_ = width / height; }

// The angle is in radians. At 60 degrees c is 1 / tan(30 degrees), about 1.732, and an aspect of 2
// halves it for m[0]. With near 1 and far 1000, m[10] is about 1.001 and m[11] about -1.001, so
// the third row gives 0 for z = 1 and 1000 for z = 1000.
void Projection::GetMatrix(float (&m)[16]) const {
  const float c = 1.0f / std::tan(fov_ * 0.5f);
  const float d = 1.0f / (far_ - near_);
  std::memcpy(m, kIdentity, sizeof m);
  m[0] = c / aspect_;
  m[5] = c;
  m[10] = far_ * d;
  m[11] = -near_ * far_ * d;
}

void Projection::Update() {
  float m[16];
  GetMatrix(m);
  void* mapped = nullptr;
  // When the map fails the copy is skipped without a report, and Unmap runs only after a map that
  // succeeded.
  if (SUCCEEDED(buffer_->MapWrite(&mapped, 0)) && mapped) {
    std::memcpy(mapped, m, sizeof m);
    buffer_->Unmap();
  }
}

std::int32_t Projection::Apply(ID3D11DeviceContext* context) { return buffer_->Apply(context); }

}  // namespace VTR::DX

#include "dx/VTR_DX_RenderTexture.h"

#include <algorithm>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"

namespace VTR::DX {

namespace {

constexpr UINT kMaxSize = 0x4000;

D3D11_TEXTURE2D_DESC TextureDesc(UINT width, UINT height, DXGI_FORMAT format, UINT bind) {
  D3D11_TEXTURE2D_DESC d{};
  d.Width = width;
  d.Height = height;
  d.MipLevels = 1;
  d.ArraySize = 1;
  d.Format = format;
  d.SampleDesc = {1, 0};
  d.Usage = D3D11_USAGE_DEFAULT;
  d.BindFlags = bind;
  return d;
}

void Check(HRESULT hr, const char* message, int line) {
  if (FAILED(hr)) throw ExceptionHR(hr, message, "VTR_DX_RenderTexture", line);
}

}  // namespace

RenderTexture::RenderTexture(UINT width, UINT height, DXGI_FORMAT colorFormat, DXGI_FORMAT depthFormat) {
  if (!Create(width, height, colorFormat, depthFormat))
    throw Core::Exception<std::exception>("Failed to Create RenderTexture.\n", "VTR_DX_RenderTexture", 45);
}

RenderTexture::RenderTexture(const RenderTexture& source) {
  D3D11_TEXTURE2D_DESC c{};
  source.color_->GetDesc(&c);
  D3D11_TEXTURE2D_DESC d{};
  if (source.depth_) source.depth_->GetDesc(&d);
  if (!Create(c.Width, c.Height, c.Format, source.depth_ ? d.Format : DXGI_FORMAT_UNKNOWN)) return;
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  if (!context) return;
  // Both found through their views, as the targets are.
  Core::ComPtr<ID3D11Resource> from, to;
  source.rtv_->GetResource(from.ReleaseAndGetAddressOf());
  rtv_->GetResource(to.ReleaseAndGetAddressOf());
  context->CopyResource(to.Get(), from.Get());
  if (source.depth_ && source.dsv_ && dsv_) {
    source.dsv_->GetResource(from.ReleaseAndGetAddressOf());
    dsv_->GetResource(to.ReleaseAndGetAddressOf());
    context->CopyResource(to.Get(), from.Get());
  }
}

bool RenderTexture::Create(UINT width, UINT height, DXGI_FORMAT colorFormat, DXGI_FORMAT depthFormat) {
  ID3D11Device* device = GetDevice().Get();
  if (!device)
    Check(E_POINTER, "Failed to create a BackBufferTexture.\nVantor :  - VTR::GUC::RenderTexture::Create()\n", 154);
  Core::ComPtr<ID3D11Texture2D> color, depth;
  Core::ComPtr<ID3D11ShaderResourceView> srv;
  Core::ComPtr<ID3D11RenderTargetView> rtv;
  Core::ComPtr<ID3D11DepthStencilView> dsv;
  const D3D11_TEXTURE2D_DESC cd =
      TextureDesc(width, height, colorFormat, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
  Check(device->CreateTexture2D(&cd, nullptr, color.ReleaseAndGetAddressOf()),
        "Failed to create a BackBufferTexture.\nVantor :  - VTR::GUC::RenderTexture::Create()\n", 154);
  // A missing shader-resource view is not reported: the texture then samples as unbound.
  device->CreateShaderResourceView(color.Get(), nullptr, srv.ReleaseAndGetAddressOf());
  Check(device->CreateRenderTargetView(color.Get(), nullptr, rtv.ReleaseAndGetAddressOf()),
        "Failed to create a RenderTargetView.\nVantor :  - VTR::DX::RenderRexture::Create()\n", 172);
  if (depthFormat != DXGI_FORMAT_UNKNOWN) {
    const D3D11_TEXTURE2D_DESC dd = TextureDesc(width, height, depthFormat, D3D11_BIND_DEPTH_STENCIL);
    Check(device->CreateTexture2D(&dd, nullptr, depth.ReleaseAndGetAddressOf()),
          "Failed to create a DepthStencilBuffer.\nVantor :  - VTR::GUC::RenderTexture::Create()\n", 202);
    Check(device->CreateDepthStencilView(depth.Get(), nullptr, dsv.ReleaseAndGetAddressOf()),
          "Failed to create a DepthStencilView.\nVantor :  - VTR::GUC::RenderTexture::Create()\n", 220);
  }
  color_ = color;
  srv_ = srv;
  rtv_ = rtv;
  depth_ = depth;
  dsv_ = dsv;
  return true;
}

bool RenderTexture::Resize(UINT width, UINT height) {
  if (width > kMaxSize || height > kMaxSize) return false;
  D3D11_TEXTURE2D_DESC c{}, d{};
  color_->GetDesc(&c);
  if (depth_) depth_->GetDesc(&d);
  return Create(width, height, c.Format, depth_ ? d.Format : DXGI_FORMAT_UNKNOWN);
}

bool RenderTexture::SetRenderTarget() {
  if (ID3D11DeviceContext* context = GetDeviceContext().Get()) {
    ID3D11RenderTargetView* view = rtv_.Get();
    context->OMSetRenderTargets(1, &view, dsv_.Get());
  }
  return true;
}

void RenderTexture::Clear(const float color[4]) {
  if (ID3D11DeviceContext* context = GetDeviceContext().Get()) context->ClearRenderTargetView(rtv_.Get(), color);
}

void RenderTexture::ClearDepthStencil(float depth, std::uint8_t stencil) {
  if (!dsv_) return;  // made without depth: nothing to clear
  if (ID3D11DeviceContext* context = GetDeviceContext().Get())
    context->ClearDepthStencilView(dsv_.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, depth, stencil);
}

namespace {

// Two rectangles are drawn as one when they overlap (each pass starts on
// the cleared background: an overlap drawn twice would blend twice), or
// when that draws at most this many pixels more than the two (a 64 x 64
// tile): a pass over the tree costs more than that, but the strips left
// beside a covering window must stay strips.
constexpr std::int64_t kDamageJoinWaste = 64 * 64;

RECT Bounds(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
std::int64_t Area(const RECT& r) {
  return static_cast<std::int64_t>(r.right - r.left) * static_cast<std::int64_t>(r.bottom - r.top);
}
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool WorthJoining(const RECT& a, const RECT& b) {
  return Overlap(a, b) || Area(Bounds(a, b)) - Area(a) - Area(b) <= kDamageJoinWaste;
}

}  // namespace

void MergeDamageRect(std::vector<RECT>& list, RECT r, std::size_t limit) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (;;) {
    bool joined = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!WorthJoining(list[i], r)) continue;
      r = Bounds(list[i], r);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      joined = true;
      break;
    }
    if (joined) continue;
    list.push_back(r);
    if (list.size() <= std::max<std::size_t>(limit, 1)) return;
    std::size_t bi = 0, bj = 1;
    std::int64_t best = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        const std::int64_t waste = Area(Bounds(list[i], list[j])) - Area(list[i]) - Area(list[j]);
        if (best < 0 || waste < best) best = waste, bi = i, bj = j;
      }
    r = Bounds(list[bi], list[bj]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(bj));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(bi));
  }
}

bool ClearTargetRect(ID3D11RenderTargetView* target, const RECT& rect, const float color[4]) {
  if (target == nullptr) return false;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  Core::ComPtr<ID3D11DeviceContext1> context1;
  if (context == nullptr ||
      FAILED(context->QueryInterface(IID_ID3D11DeviceContext1,
                                     reinterpret_cast<void**>(context1.ReleaseAndGetAddressOf()))))
    return false;
  context1->ClearView(target, color, &rect, 1);
  return true;
}

RenderTargetScope::RenderTargetScope(ID3D11DeviceContext* context, std::int32_t n)
    : context_(context), count_(std::clamp(n, 0, 6)), frameClip_(IsFrameClipOn()) {
  SetFrameClip(false);
  if (context_) {
    scissorCount_ = 1;
    context_->RSGetScissorRects(&scissorCount_, scissors_);
  }
  ID3D11RenderTargetView* views[6] = {};
  ID3D11DepthStencilView* depth = nullptr;
  if (context_) context_->OMGetRenderTargets(static_cast<UINT>(count_), views, &depth);
  for (int i = 0; i < count_; ++i) views_[i].Attach(views[i]);
  depth_.Attach(depth);
}

RenderTargetScope::~RenderTargetScope() {
  if (context_) {
    ID3D11RenderTargetView* views[6] = {};
    for (int i = 0; i < count_; ++i) views[i] = views_[i].Get();
    context_->OMSetRenderTargets(static_cast<UINT>(count_), views, depth_.Get());
    context_->RSSetScissorRects(scissorCount_, scissors_);
  }
  for (auto& v : views_) v.Reset();
  depth_.Reset();
  context_.Reset();
  SetFrameClip(frameClip_);
}

}  // namespace VTR::DX

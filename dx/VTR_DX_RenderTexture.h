// Off-screen drawing surfaces: a colour texture that can be drawn into and
// sampled, with an optional depth-stencil buffer; and a scope that puts the
// previous render targets back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VTR_Core_ComPtr.h"
#include "platform/d3d11.h"

namespace VTR::DX {

class RenderTexture {
 public:
  // Throws when a texture or view cannot be made.
  RenderTexture(UINT width, UINT height, DXGI_FORMAT colorFormat, DXGI_FORMAT depthFormat);
  // The same size and formats, with the source's contents (depth included).
  RenderTexture(const RenderTexture& source);
  RenderTexture& operator=(const RenderTexture&) = delete;

  // Makes all textures and views, then replaces the old ones; throws
  // ExceptionHR on failure (the old ones stay).
  bool Create(UINT width, UINT height, DXGI_FORMAT colorFormat, DXGI_FORMAT depthFormat);
  // False above 16384 in either direction (the textures stay); the contents
  // are lost.
  bool Resize(UINT width, UINT height);
  // Binds the colour view and the depth view (when there is one), and a
  // viewport over the whole texture.
  bool SetRenderTarget();
  void Clear(const float color[4]);
  void ClearDepthStencil(float depth, std::uint8_t stencil);

  ID3D11Texture2D* GetTexture() const { return color_.Get(); }
  ID3D11ShaderResourceView* GetShaderResourceView() const { return srv_.Get(); }
  ID3D11RenderTargetView* GetRenderTargetView() const { return rtv_.Get(); }
  ID3D11Texture2D* GetDepthTexture() const { return depth_.Get(); }
  ID3D11DepthStencilView* GetDepthStencilView() const { return dsv_.Get(); }

 private:
  Core::ComPtr<ID3D11Texture2D> color_;
  Core::ComPtr<ID3D11ShaderResourceView> srv_;
  Core::ComPtr<ID3D11RenderTargetView> rtv_;
  Core::ComPtr<ID3D11Texture2D> depth_;
  Core::ComPtr<ID3D11DepthStencilView> dsv_;
};

// Adds r to a list of disjoint rectangles (right and bottom exclusive),
// joining it with those it meets or nearly meets; past limit rectangles the
// two whose union wastes least are joined.
void MergeDamageRect(std::vector<RECT>& list, RECT r, std::size_t limit);

// Sets a rectangle (right and bottom exclusive) of a render target to one
// colour inside the pass being drawn (a whole-view clear ignores the
// scissor). False without a device context.
bool ClearTargetRect(ID3D11RenderTargetView* target, const RECT& rect, const float color[4]);

// Sets depth 1 and stencil 0 inside rectangles of the bound depth-stencil
// view (right and bottom exclusive), as a whole clear does there, by a
// draw: Direct3D clears a depth view only whole, and a whole clear costs
// every pixel of the view however little a frame draws. The bound state
// is kept. False when the draw cannot be made (clear whole instead).
bool ResetDepthRects(const std::vector<RECT>& rects);

// Saves up to six render targets and the depth view of a context, and binds
// them again when it ends, with the first scissor rectangle and the first
// viewport (a texture bound meanwhile sets its own). The frame clip
// is off meanwhile: an off-screen target is drawn whole unless its own
// drawing clips it.
class RenderTargetScope {
 public:
  RenderTargetScope(ID3D11DeviceContext* context, std::int32_t n);
  ~RenderTargetScope();
  RenderTargetScope(const RenderTargetScope&) = delete;
  RenderTargetScope& operator=(const RenderTargetScope&) = delete;

 private:
  Core::ComPtr<ID3D11DeviceContext> context_;
  Core::ComPtr<ID3D11RenderTargetView> views_[6];
  std::int32_t count_;
  Core::ComPtr<ID3D11DepthStencilView> depth_;
  bool frameClip_;
  UINT scissorCount_ = 0;
  D3D11_RECT scissors_[1] = {};
  UINT viewportCount_ = 0;
  D3D11_VIEWPORT viewports_[1] = {};
};

}  // namespace VTR::DX

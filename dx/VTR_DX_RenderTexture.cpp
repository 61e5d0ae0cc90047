/*
 * Provides textures to draw into and the means to redraw only parts of a picture. RenderTexture
 * makes its textures and views on the shared device and binds or clears them on the shared
 * context. MergeDamageRect keeps a short list of disjoint rectangles; ClearTargetRect and
 * ResetDepthRects reset colour and depth inside given rectangles, the latter by drawing a quad
 * with a pipeline built on first use. Two scope classes save bound state in their constructors and
 * put it back in their destructors, so a scope must begin before the state changes and last until
 * the final draw.
 */
#include "dx/VTR_DX_RenderTexture.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Buffer.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Layout.h"
#include "dx/VTR_DX_RenderFragment.h"
#include "dx/VTR_DX_Shader.h"
#include "dx/VTR_DX_Shader_Fragments.h"
#include "dx/VTR_DX_State.h"

namespace VTR::DX {

namespace {

constexpr UINT kMaxSize = 0x4000;

// One mip level, one slice and one sample in default memory, so two textures made here with the
// same size and format match each other for CopyResource.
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

// Makes new textures from the source's descriptions, then copies the pixels on the GPU.
// CopyResource needs equal sizes and compatible formats, which holds because both are read from
// the source. Without a device context the textures are made but nothing is copied into them.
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

// Builds everything in local pointers first. Check throws at the first failure it sees, which
// releases the locals and leaves the members as they were.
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
  // From here on the new set replaces the old one. A context that still has the old views bound
  // goes on using them until SetRenderTarget is called again. Without a depth format, depth_ and
  // dsv_ become empty.
  color_ = color;
  srv_ = srv;
  rtv_ = rtv;
  depth_ = depth;
  dsv_ = dsv;
  return true;
}

bool RenderTexture::Resize(UINT width, UINT height) {
  // Too large a size returns false, whereas a failure in the device throws out of Create.
  if (width > kMaxSize || height > kMaxSize) return false;
  D3D11_TEXTURE2D_DESC c{}, d{};
  color_->GetDesc(&c);
  if (depth_) depth_->GetDesc(&d);
  return Create(width, height, c.Format, depth_ ? d.Format : DXGI_FORMAT_UNKNOWN);
}

bool RenderTexture::SetRenderTarget() {
  if (ID3D11DeviceContext* context = GetDeviceContext().Get()) {
    ID3D11RenderTargetView* view = rtv_.Get();
    // A null depth view unbinds the depth buffer bound before, so a texture made without depth is
    // not tested against another target's.
    context->OMSetRenderTargets(1, &view, dsv_.Get());
    // Over the whole texture: the viewport bound before is the window's,
    // and a window smaller than the texture would cut off what lies past
    // its size, in a picture that is kept.
    D3D11_TEXTURE2D_DESC desc{};
    color_->GetDesc(&desc);
    const D3D11_VIEWPORT viewport{0.0f, 0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height),
                                  0.0f, 1.0f};
    context->RSSetViewports(1, &viewport);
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
// Widened before the multiplication: 65536 x 65536 does not fit in 32 bits.
std::int64_t Area(const RECT& r) {
  return static_cast<std::int64_t>(r.right - r.left) * static_cast<std::int64_t>(r.bottom - r.top);
}
// The comparisons are strict because right and bottom are exclusive: rectangles that only share an
// edge do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Two rectangles 100 high, side by side with a gap of 40, waste 100 * 40 = 4000 pixels and are
// joined; with a gap of 41 they waste 4100 and stay apart.
bool WorthJoining(const RECT& a, const RECT& b) {
  return Overlap(a, b) || Area(Bounds(a, b)) - Area(a) - Area(b) <= kDamageJoinWaste;
}

}  // namespace

// Carries r through the list until it joins nothing more, then appends it. Each join removes an
// entry, so the scan comes to an end. An empty rectangle is dropped, and a limit of 0 counts as 1.
void MergeDamageRect(std::vector<RECT>& list, RECT r, std::size_t limit) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (;;) {
    bool joined = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!WorthJoining(list[i], r)) continue;
      // The grown r may now reach entries that were passed over before, so the scan starts again
      // from the front.
      r = Bounds(list[i], r);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      joined = true;
      break;
    }
    if (joined) continue;
    list.push_back(r);
    if (list.size() <= std::max<std::size_t>(limit, 1)) return;
    std::size_t bi = 0, bj = 1;
    // Below zero means that no pair has been tried yet. The entries are disjoint, so the waste of
    // a real pair is not negative.
    std::int64_t best = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        const std::int64_t waste = Area(Bounds(list[i], list[j])) - Area(list[i]) - Area(list[j]);
        if (best < 0 || waste < best) best = waste, bi = i, bj = j;
      }
    // The union goes through the loop again as the new r, because it may now meet other entries
    // and the list has to stay disjoint.
    r = Bounds(list[bi], list[bj]);
    // bj is greater than bi, so erasing it first leaves bi pointing at the right entry.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(bj));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(bi));
  }
}

// ClearView accepts a rectangle but belongs to ID3D11DeviceContext1; where the context does not
// offer that interface the result is false. An empty rectangle succeeds before the context is
// looked at.
bool ClearTargetRect(ID3D11RenderTargetView* target, const RECT& rect, const float color[4]) {
  if (target == nullptr) return false;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  Core::ComPtr<ID3D11DeviceContext1> context1;
  if (context == nullptr || FAILED(context->QueryInterface(
                                IID_ID3D11DeviceContext1, reinterpret_cast<void**>(context1.ReleaseAndGetAddressOf()))))
    return false;
  context1->ClearView(target, color, &rect, 1);
  return true;
}

namespace {

// A quad over the whole viewport at the far plane that writes depth 1 and
// stencil 0 wherever the scissor lets it, and no colour.
struct DepthResetPipeline {
  RenderCollection collection;
  Core::ComPtr<ID3D11Buffer> quad;
  bool usable = false;
};

// Sets usable only as its last step. A failed buffer or an exception leaves it false, and
// ResetDepthRects then returns false so that its caller can clear the whole view.
void BuildDepthReset(DepthResetPipeline& p) {
  try {
    using namespace Shader;
    const Layout::Buffer& layout = ColorVertex::GetLayout();
    auto vs = std::make_shared<VertexShader>(*BuildVertexShaderSource(
        "VS_Main", VSF::VertexLayout(layout) + VSF::ImmediateInputPositionT(0) + VSF::ImmediateInputColor(0, 0)));
    auto ps = std::make_shared<PixelShader>(*BuildPixelShaderSource(
        "PS_Main", PSF::Input_SV_Position(0) + PSF::ImmediateInputColor(), CodeItem::Semantic("")));
    // The input layout is checked against the vertex shader's input signature, so the shader has
    // to be made first.
    auto input = std::make_shared<Layout::Input>(layout, vs->GetCode());
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.DepthClipEnable = TRUE;
    // Without the scissor test each draw would reset the whole viewport, including the space
    // between the rectangles.
    raster.ScissorEnable = TRUE;
    D3D11_BLEND_DESC blend{};
    // No colour channel is written, so the bound render targets keep their picture.
    blend.RenderTarget[0].RenderTargetWriteMask = 0;
    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    // The quad has to replace nearer depths too; a LESS test would reject depth 1 everywhere.
    depth.DepthFunc = D3D11_COMPARISON_ALWAYS;
    depth.StencilEnable = TRUE;
    depth.StencilReadMask = depth.StencilWriteMask = 0xFF;
    // The stencil reference, 0 for this pipeline, is written whatever the outcome of the stencil
    // and depth tests.
    depth.FrontFace = {D3D11_STENCIL_OP_REPLACE, D3D11_STENCIL_OP_REPLACE, D3D11_STENCIL_OP_REPLACE,
                       D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;
    // The corners of clip space in triangle-strip order. With z = w = 1 and a viewport depth range
    // of 0 to 1 the depth written is 1, which lies on the far plane and is not clipped.
    const ColorVertex corners[4] = {{-1, 1, 1, 1, ColorType(0, 0, 0, 0)},
                                    {1, 1, 1, 1, ColorType(0, 0, 0, 0)},
                                    {-1, -1, 1, 1, ColorType(0, 0, 0, 0)},
                                    {1, -1, 1, 1, ColorType(0, 0, 0, 0)}};
    D3D11_BUFFER_DESC bd{};
    bd.ByteWidth = sizeof(corners);
    bd.Usage = D3D11_USAGE_IMMUTABLE;
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    const D3D11_SUBRESOURCE_DATA data{corners, 0, 0};
    ID3D11Device* device = GetDevice().Get();
    if (!device || FAILED(device->CreateBuffer(&bd, &data, p.quad.ReleaseAndGetAddressOf()))) return;
    p.collection.Add(input)
        .Add(vs)
        .Add(ps)
        .Add(std::make_shared<RasterizerState>(&raster))
        .Add(std::make_shared<BlendState>(&blend))
        .Add(std::make_shared<DepthStencilState>(&depth, 0));
    p.usable = true;
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::DX::ResetDepthRects: the depth pipeline cannot be built: %s\n", e.what());
  } catch (...) {
    Core::DebugPrintF("VTR::DX::ResetDepthRects: the depth pipeline cannot be built\n");
  }
}

// Built on first use, never again (as the sprite pipeline).
DepthResetPipeline& DepthReset() {
  static DepthResetPipeline pipeline;
  static std::once_flag once;
  // BuildDepthReset catches the exceptions of the build, so call_once counts a failed build as
  // done and usable stays false for the rest of the process.
  std::call_once(once, [] { BuildDepthReset(pipeline); });
  return pipeline;
}

// What the reset binds, put back when it ends.
constexpr UINT kViewportSlots = 16;

// The Get calls add a reference to each object, so the saved state stays alive while other state
// is bound. Only vertex buffer slot 0 is saved, the slot the quad goes into. What was unbound is
// kept as null, and setting null brings back the unbound or default state.
class DrawStateScope {
 public:
  explicit DrawStateScope(ID3D11DeviceContext* context) : context_(context) {
    context_->IAGetInputLayout(layout_.ReleaseAndGetAddressOf());
    context_->IAGetPrimitiveTopology(&topology_);
    context_->IAGetVertexBuffers(0, 1, vertices_.ReleaseAndGetAddressOf(), &stride_, &offset_);
    context_->VSGetShader(vs_.ReleaseAndGetAddressOf(), nullptr, nullptr);
    context_->PSGetShader(ps_.ReleaseAndGetAddressOf(), nullptr, nullptr);
    context_->RSGetState(raster_.ReleaseAndGetAddressOf());
    // The count holds the room in the array on entry and the number of viewports on return; the
    // scissor count works the same way.
    context_->RSGetViewports(&viewportCount_, viewports_);
    context_->RSGetScissorRects(&scissorCount_, scissors_);
    context_->OMGetBlendState(blend_.ReleaseAndGetAddressOf(), blendFactor_, &sampleMask_);
    context_->OMGetDepthStencilState(depth_.ReleaseAndGetAddressOf(), &stencilRef_);
  }
  ~DrawStateScope() {
    context_->IASetInputLayout(layout_.Get());
    context_->IASetPrimitiveTopology(topology_);
    ID3D11Buffer* vertices = vertices_.Get();
    context_->IASetVertexBuffers(0, 1, &vertices, &stride_, &offset_);
    context_->VSSetShader(vs_.Get(), nullptr, 0);
    context_->PSSetShader(ps_.Get(), nullptr, 0);
    context_->RSSetState(raster_.Get());
    context_->RSSetViewports(viewportCount_, viewports_);
    context_->RSSetScissorRects(scissorCount_, scissors_);
    context_->OMSetBlendState(blend_.Get(), blendFactor_, sampleMask_);
    context_->OMSetDepthStencilState(depth_.Get(), stencilRef_);
  }
  DrawStateScope(const DrawStateScope&) = delete;
  DrawStateScope& operator=(const DrawStateScope&) = delete;

 private:
  // Not owned: the context has to outlive the scope.
  ID3D11DeviceContext* context_;
  Core::ComPtr<ID3D11InputLayout> layout_;
  D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  Core::ComPtr<ID3D11Buffer> vertices_;
  UINT stride_ = 0, offset_ = 0;
  Core::ComPtr<ID3D11VertexShader> vs_;
  Core::ComPtr<ID3D11PixelShader> ps_;
  Core::ComPtr<ID3D11RasterizerState> raster_;
  UINT viewportCount_ = kViewportSlots;
  D3D11_VIEWPORT viewports_[kViewportSlots] = {};
  UINT scissorCount_ = kViewportSlots;
  D3D11_RECT scissors_[kViewportSlots] = {};
  Core::ComPtr<ID3D11BlendState> blend_;
  float blendFactor_[4] = {};
  UINT sampleMask_ = 0xffffffffu;
  Core::ComPtr<ID3D11DepthStencilState> depth_;
  UINT stencilRef_ = 0;
};

}  // namespace

bool ResetDepthRects(const std::vector<RECT>& rects) {
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  if (context == nullptr) return false;
  DepthResetPipeline& p = DepthReset();
  if (!p.usable) return false;
  RECT bounds{};
  bool any = false;
  for (const RECT& r : rects) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    // Starts from the first rectangle that is not empty: joining with the zero rectangle would
    // stretch the bounds to the origin.
    bounds = any ? Bounds(bounds, r) : r;
    any = true;
  }
  // Nothing to reset counts as success, and no state has been touched yet.
  if (!any) return true;
  // Must come before the pipeline is applied, or it would save the reset's own state. Its
  // destructor runs on return, after the last draw.
  const DrawStateScope keep(context);
  p.collection.Apply(context);  // its rasterizer state scissors already
  const UINT stride = sizeof(ColorVertex), offset = 0;
  ID3D11Buffer* quad = p.quad.Get();
  context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  // The viewport spans the rectangles; each is a scissor of its own.
  const D3D11_VIEWPORT viewport{static_cast<float>(bounds.left),
                                static_cast<float>(bounds.top),
                                static_cast<float>(bounds.right - bounds.left),
                                static_cast<float>(bounds.bottom - bounds.top),
                                0.0f,
                                1.0f};
  // The quad fills the viewport exactly. For {0, 0, 10, 10} and {50, 20, 60, 40} the viewport runs
  // from 0, 0 to 60, 40, and the two scissors let through 10 x 10 and 10 x 20 pixels.
  context->RSSetViewports(1, &viewport);
  for (const RECT& r : rects) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    // One draw per rectangle, since a draw uses a single scissor here. Overlapping rectangles do
    // no harm: each draw writes the same depth and stencil.
    context->RSSetScissorRects(1, &r);
    context->Draw(4, 0);
  }
  return true;
}

// count_ is held within the six slots of views_. frameClip_ is read before the body turns the clip
// off, so nested scopes each put back the setting they found.
RenderTargetScope::RenderTargetScope(ID3D11DeviceContext* context, std::int32_t n)
    : context_(context), count_(std::clamp(n, 0, 6)), frameClip_(IsFrameClipOn()) {
  SetFrameClip(false);
  if (context_) {
    scissorCount_ = 1;
    context_->RSGetScissorRects(&scissorCount_, scissors_);
    viewportCount_ = 1;
    context_->RSGetViewports(&viewportCount_, viewports_);
  }
  ID3D11RenderTargetView* views[6] = {};
  ID3D11DepthStencilView* depth = nullptr;
  if (context_) context_->OMGetRenderTargets(static_cast<UINT>(count_), views, &depth);
  // OMGetRenderTargets has added a reference to each view it returned; Attach takes that reference
  // over, and Reset in the destructor gives it up.
  for (int i = 0; i < count_; ++i) views_[i].Attach(views[i]);
  depth_.Attach(depth);
}

// Binds first and releases afterwards, because the local array holds plain pointers that rely on
// the references in views_. The frame clip is put back even without a context.
RenderTargetScope::~RenderTargetScope() {
  if (context_) {
    ID3D11RenderTargetView* views[6] = {};
    for (int i = 0; i < count_; ++i) views[i] = views_[i].Get();
    context_->OMSetRenderTargets(static_cast<UINT>(count_), views, depth_.Get());
    context_->RSSetScissorRects(scissorCount_, scissors_);
    context_->RSSetViewports(viewportCount_, viewports_);
  }
  for (auto& v : views_) v.Reset();
  depth_.Reset();
  context_.Reset();
  SetFrameClip(frameClip_);
}

}  // namespace VTR::DX

// Shared insides of the Direct3D 11 layer: the COM object base, the one GL
// context, the resource, view and state objects, and the immediate context
// with the state it records. Internal to platform/d3d11/.
#pragma once

#include "platform/d3d11.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace pel::d3d11 {

// One debug line (a line feed is added).
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every COM object of the layer is counted while it lives.
std::atomic<long>& LiveObjects();
// Dynamic-buffer uploads (one per Unmap).
std::atomic<long>& BufferUploads();
// GL errors reported by the driver since start.
std::atomic<long>& GlErrors();

// Reference-counted COM object implementing interface I (and its bases,
// listed by Answers).
template <class I>
class ComObject : public I {
 public:
  ComObject() { LiveObjects().fetch_add(1); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!(riid == IID_IUnknown) && !Answers(riid)) return E_NOINTERFACE;
    this->AddRef();
    *object = static_cast<I*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }
  ULONG Release() override {
    const long left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  ~ComObject() override { LiveObjects().fetch_sub(1); }
  // Whether the object has interface riid (IUnknown is always answered).
  virtual bool Answers(REFIID riid) const = 0;

 private:
  std::atomic<long> refs_{1};
};

// An owning reference to a COM object (the layer cannot use core's holder).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // adds a reference
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref& operator=(const Ref& o) {
    Ref copy(o);
    std::swap(p_, copy.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  // Takes over a reference the caller owns.
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands a new reference to an out parameter.
  void CopyTo(T** out) const {
    if (!out) return;
    *out = p_;
    if (p_) p_->AddRef();
  }

 private:
  T* p_ = nullptr;
};

// ---------------------------------------------------------------------------
// The GL context

class Texture2D;
class RenderTargetView;
class DepthStencilView;

class GlCore {
 public:
  // The process-wide core: the hidden window and the GL 4.5 context, made on
  // first use on the video thread. Null with a last error when it cannot be
  // made (no display, another thread, no GL 4.5 core).
  static GlCore* Get();
  // The core when it exists and GL may be called (not after process exit
  // began): releases then free GL objects; otherwise they only free memory.
  static GlCore* IfAlive();

  // Makes the context current on a window's surface (it stays there, as all
  // rendering goes to framebuffer objects), or on the hidden window.
  bool MakeCurrent(SDL_Window* window);
  // Makes it current on the window once more, by way of the hidden window:
  // the driver then reads the window's size anew. A GLX window's buffers
  // learn a new size only at a swap or a change of surface, so a window
  // resized after a present that copied parts (no swap) would still be
  // drawn at its old size.
  bool MakeCurrentAnew(SDL_Window* window);
  void MakeHiddenCurrent();
  // A window is about to be destroyed: the hidden window takes over if the
  // context is current on it.
  void SurfaceGoing(SDL_Window* window);

  const std::string& Renderer() const { return renderer_; }

  // The framebuffer object for this pair of views (either may be null), made
  // on first use and kept until one of the views dies.
  GLuint Framebuffer(RenderTargetView* rtv, DepthStencilView* dsv);
  void ForgetView(const void* view);

  // Swap interval 0 is set once per window surface.
  bool SwapIntervalDone(std::uint32_t windowId);

 private:
  GlCore() = default;
  SDL_Window* hidden_ = nullptr;
  SDL_Window* current_ = nullptr;  // the surface the context is current on
  void* context_ = nullptr;
  std::string renderer_;
  std::map<std::pair<const void*, const void*>, GLuint> fbos_;
  std::vector<std::uint32_t> swapIntervalSet_;
  friend struct CoreMaker;
};

// ---------------------------------------------------------------------------
// Resources

// GL internal format, format and type of a supported texture format; false
// for any other.
struct GlFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
  UINT bytesPerPixel;
};
bool TextureFormat(DXGI_FORMAT format, GlFormat* out);

class Texture2D final : public ComObject<ID3D11Texture2D> {
 public:
  explicit Texture2D(const D3D11_TEXTURE2D_DESC& desc) : desc_(desc) {}
  void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D; }
  void GetDesc(D3D11_TEXTURE2D_DESC* desc) override { *desc = desc_; }

  const D3D11_TEXTURE2D_DESC& Desc() const { return desc_; }
  bool IsStaging() const { return desc_.Usage == D3D11_USAGE_STAGING; }
  std::size_t RowBytes() const;
  // Staging textures live in memory, rows top first, RowBytes() apart; the
  // depth format holds D3D's layout (depth in the low 24 bits, stencil high).
  std::vector<std::uint8_t> cpu;
  GLuint gl = 0;
  bool mapped = false;
  // Stored in the window's channel order (a swap chain's buffer): the same
  // texels to every reader, but glCopyImageSubData pairs it only with its
  // own kind.
  bool windowOrder = false;

 protected:
  ~Texture2D() override;
  bool Answers(REFIID riid) const override {
    return riid == IID_ID3D11Texture2D || riid == IID_ID3D11Resource || riid == IID_ID3D11DeviceChild;
  }

 private:
  D3D11_TEXTURE2D_DESC desc_;
};

class Buffer final : public ComObject<ID3D11Buffer> {
 public:
  explicit Buffer(const D3D11_BUFFER_DESC& desc) : desc_(desc) {}
  void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
  void GetDesc(D3D11_BUFFER_DESC* desc) override { *desc = desc_; }

  const D3D11_BUFFER_DESC& Desc() const { return desc_; }
  // Dynamic buffers: the CPU shadow that Map hands out and Unmap uploads.
  // Staging buffers: their only storage.
  std::vector<std::uint8_t> cpu;
  GLuint gl = 0;
  bool mapped = false;

 protected:
  ~Buffer() override;
  bool Answers(REFIID riid) const override {
    return riid == IID_ID3D11Buffer || riid == IID_ID3D11Resource || riid == IID_ID3D11DeviceChild;
  }

 private:
  D3D11_BUFFER_DESC desc_;
};

// The texture behind a resource pointer of this layer, or null.
Texture2D* AsTexture(ID3D11Resource* resource);
Buffer* AsBuffer(ID3D11Resource* resource);

template <class I, class Desc>
class View : public ComObject<I> {
 public:
  View(Texture2D* texture, const Desc& desc) : texture_(texture), desc_(desc) {}
  void GetResource(ID3D11Resource** resource) override {
    if (!resource) return;
    *resource = texture_.get();
    texture_->AddRef();
  }
  void GetDesc(Desc* desc) override { *desc = desc_; }
  Texture2D* Texture() const { return texture_.get(); }

 protected:
  ~View() override {
    if (GlCore* core = GlCore::IfAlive()) core->ForgetView(this);
  }

 private:
  Ref<Texture2D> texture_;
  Desc desc_;
};

class ShaderResourceView final : public View<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC> {
 public:
  using View::View;

 protected:
  bool Answers(REFIID riid) const override {
    return riid == IID_ID3D11ShaderResourceView || riid == IID_ID3D11View || riid == IID_ID3D11DeviceChild;
  }
};
class RenderTargetView final : public View<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC> {
 public:
  using View::View;

 protected:
  bool Answers(REFIID riid) const override {
    return riid == IID_ID3D11RenderTargetView || riid == IID_ID3D11View || riid == IID_ID3D11DeviceChild;
  }
};
class DepthStencilView final : public View<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC> {
 public:
  using View::View;

 protected:
  bool Answers(REFIID riid) const override {
    return riid == IID_ID3D11DepthStencilView || riid == IID_ID3D11View || riid == IID_ID3D11DeviceChild;
  }
};

// ---------------------------------------------------------------------------
// States: the descriptions are kept and applied at draw time.

template <class I, class Desc, const IID& kIid>
class State : public ComObject<I> {
 public:
  explicit State(const Desc& desc) : desc_(desc) {}
  void GetDesc(Desc* desc) override { *desc = desc_; }
  const Desc& Get() const { return desc_; }

 protected:
  bool Answers(REFIID riid) const override { return riid == kIid || riid == IID_ID3D11DeviceChild; }

 private:
  Desc desc_;
};

using BlendState = State<ID3D11BlendState, D3D11_BLEND_DESC, IID_ID3D11BlendState>;
using DepthStencilState = State<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC, IID_ID3D11DepthStencilState>;
using RasterizerState = State<ID3D11RasterizerState, D3D11_RASTERIZER_DESC, IID_ID3D11RasterizerState>;

class SamplerState final : public State<ID3D11SamplerState, D3D11_SAMPLER_DESC, IID_ID3D11SamplerState> {
 public:
  using State::State;
  GLuint gl = 0;  // the GL sampler object

 protected:
  ~SamplerState() override;
};

// Direct3D's defaults, used where no state object is bound.
const D3D11_BLEND_DESC& DefaultBlend();
const D3D11_DEPTH_STENCIL_DESC& DefaultDepthStencil();
const D3D11_RASTERIZER_DESC& DefaultRasterizer();
const D3D11_SAMPLER_DESC& DefaultSampler();

// Checks a description; false with a debug line naming what is unsupported.
bool ValidBlend(const D3D11_BLEND_DESC& desc);
bool ValidDepthStencil(const D3D11_DEPTH_STENCIL_DESC& desc);
bool ValidRasterizer(const D3D11_RASTERIZER_DESC& desc);
bool ValidSampler(const D3D11_SAMPLER_DESC& desc);
GLuint MakeGlSampler(const D3D11_SAMPLER_DESC& desc);

// ---------------------------------------------------------------------------
// The immediate context

inline constexpr UINT kVertexBufferSlots = 16;
inline constexpr UINT kConstantBufferSlots = 14;
inline constexpr UINT kShaderResourceSlots = 16;
inline constexpr UINT kSamplerSlots = 16;
inline constexpr UINT kViewportSlots = 16;

// GL uniform-buffer binding of a constant-buffer register: stage 0 vertex,
// 1 pixel.
constexpr GLuint UniformBinding(int stage, UINT slot) {
  return static_cast<GLuint>(stage) * kConstantBufferSlots + slot;
}

struct VertexBinding {
  Ref<Buffer> buffer;
  UINT stride = 0;
  UINT offset = 0;
};

// Everything the context has been told; applied at draw time, read back by
// the getters (never glGet).
struct RecordedState {
  Ref<ID3D11InputLayout> layout;
  VertexBinding vertexBuffers[kVertexBufferSlots];
  Ref<Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

  Ref<ID3D11VertexShader> vertexShader;
  Ref<ID3D11PixelShader> pixelShader;
  Ref<Buffer> constantBuffers[2][kConstantBufferSlots];  // [stage][register]
  Ref<ShaderResourceView> psResources[kShaderResourceSlots];
  Ref<SamplerState> psSamplers[kSamplerSlots];

  Ref<RasterizerState> rasterizer;
  D3D11_VIEWPORT viewports[kViewportSlots] = {};
  UINT viewportCount = 0;
  D3D11_RECT scissors[kViewportSlots] = {};
  UINT scissorCount = 0;

  Ref<RenderTargetView> renderTarget;
  Ref<DepthStencilView> depthStencil;
  Ref<BlendState> blend;
  float blendFactor[4] = {1, 1, 1, 1};
  UINT sampleMask = 0xffffffffu;
  Ref<DepthStencilState> depthStencilState;
  UINT stencilRef = 0;
};

class Device;

class Context final : public ID3D11DeviceContext1 {
 public:
  explicit Context(Device* device);
  ~Context() override;

  // Shares its reference count with the device that owns it.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  void IASetInputLayout(ID3D11InputLayout* layout) override;
  void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                          const UINT* offsets) override;
  void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
  void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
  void IAGetInputLayout(ID3D11InputLayout** layout) override;
  void IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets) override;
  void IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) override;
  void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) override;

  void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* instances, UINT count) override;
  void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* instances, UINT count) override;
  void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override;
  void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override;
  void PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) override;
  void PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) override;
  void VSGetShader(ID3D11VertexShader** shader, ID3D11ClassInstance** instances, UINT* count) override;
  void PSGetShader(ID3D11PixelShader** shader, ID3D11ClassInstance** instances, UINT* count) override;
  void VSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) override;
  void PSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) override;
  void PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views) override;
  void PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers) override;

  void RSSetState(ID3D11RasterizerState* state) override;
  void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override;
  void RSSetScissorRects(UINT count, const D3D11_RECT* rects) override;
  void RSGetState(ID3D11RasterizerState** state) override;
  void RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) override;
  void RSGetScissorRects(UINT* count, D3D11_RECT* rects) override;
  void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) override;
  void OMSetBlendState(ID3D11BlendState* state, const float blendFactor[4], UINT sampleMask) override;
  void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
  void OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) override;
  void OMGetBlendState(ID3D11BlendState** state, float blendFactor[4], UINT* sampleMask) override;
  void OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) override;

  void Draw(UINT vertexCount, UINT startVertex) override;
  void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;

  HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
              D3D11_MAPPED_SUBRESOURCE* mapped) override;
  void Unmap(ID3D11Resource* resource, UINT subresource) override;
  void UpdateSubresource(ID3D11Resource* dst, UINT dstSubresource, const D3D11_BOX* box, const void* data,
                         UINT rowPitch, UINT depthPitch) override;
  void CopyResource(ID3D11Resource* dst, ID3D11Resource* src) override;
  void CopySubresourceRegion(ID3D11Resource* dst, UINT dstSubresource, UINT dstX, UINT dstY, UINT dstZ,
                             ID3D11Resource* src, UINT srcSubresource, const D3D11_BOX* srcBox) override;
  void ClearRenderTargetView(ID3D11RenderTargetView* view, const float color[4]) override;
  void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, float depth, std::uint8_t stencil) override;
  void ClearState() override;
  void Flush() override;
  void ClearView(ID3D11View* view, const float color[4], const D3D11_RECT* rects, UINT count) override;

  // For the draw path: binds the framebuffer of the bound views and applies
  // viewports, scissors, blend, depth-stencil and rasterizer states (the
  // defaults where none is bound) and the constant buffers of both stages
  // (UniformBinding). False with a debug line when no target is bound.
  bool ApplyOutputState();

  const RecordedState& State() const { return state_; }

 private:
  // The framebuffer a clear of one view goes through (see the definition).
  GLuint ClearFramebuffer(GlCore& core, RenderTargetView* rtv, DepthStencilView* dsv) const;

  Device* device_;  // owner; the context lives exactly as long as it
  RecordedState state_;
};

// The device; also answers IDXGIDevice.
class Device final : public ID3D11Device, public IDXGIDevice {
 public:
  explicit Device(D3D_FEATURE_LEVEL level);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                       ID3D11Buffer** buffer) override;
  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                          ID3D11Texture2D** texture) override;
  HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                   ID3D11ShaderResourceView** view) override;
  HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                 ID3D11RenderTargetView** view) override;
  HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                 ID3D11DepthStencilView** view) override;
  HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T codeSize,
                            ID3D11InputLayout** layout) override;
  HRESULT CreateVertexShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                             ID3D11VertexShader** shader) override;
  HRESULT CreatePixelShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                            ID3D11PixelShader** shader) override;
  HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
  HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
  HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
  HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
  D3D_FEATURE_LEVEL GetFeatureLevel() override { return level_; }
  void GetImmediateContext(ID3D11DeviceContext** context) override;

  // IDXGIDevice
  HRESULT GetParent(REFIID riid, void** parent) override;
  HRESULT GetAdapter(IDXGIAdapter** adapter) override;

  Context* ImmediateContext() { return &context_; }

 private:
  ~Device() override;
  std::atomic<long> refs_{1};
  D3D_FEATURE_LEVEL level_;
  Context context_;
};

// The device behind an IUnknown of this layer (a device or its IDXGIDevice),
// or null.
Device* AsDevice(IUnknown* unknown);

// DXGI objects (dxgi.cpp).
IDXGIAdapter* NewAdapter();
IDXGIFactory* NewFactory();

// Creates the texture of a description already checked, with optional
// initial data (rows pitch apart); the WIC loader and swap chains use it.
// windowOrder: an R8G8B8A8 target that is presented (see Texture2D).
HRESULT MakeTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data, Texture2D** out,
                    bool windowOrder = false);
// Checks a texture description; false with a debug line.
bool ValidTextureDesc(const D3D11_TEXTURE2D_DESC& desc, bool hasData);

}  // namespace pel::d3d11

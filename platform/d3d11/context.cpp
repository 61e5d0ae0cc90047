// The immediate context: records state, applies it at draw time, maps,
// copies, updates and clears.
#include "platform/d3d11/internal.h"
#include "platform/d3d11/pipeline.h"
#include "platform/d3d11/testing_hooks.h"

#include <algorithm>
#include <cstring>

namespace pel::d3d11 {

// The device is held as a plain pointer without a reference of its own, because AddRef and Release
// below pass straight to it. The setters mostly only write state_, and ApplyOutputState later
// turns the output part of it into GL calls.
Context::Context(Device* device) : device_(device) {}

Context::~Context() = default;

// The out pointer is cleared before the interface is checked, so a refused query leaves null.
// IUnknown, ID3D11DeviceChild and ID3D11DeviceContext all get the same ID3D11DeviceContext
// pointer, which keeps the IUnknown identity that COM callers compare. The static_casts matter
// because a void pointer keeps whatever base address it is given.
HRESULT Context::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IUnknown || riid == IID_ID3D11DeviceContext || riid == IID_ID3D11DeviceContext1 ||
        riid == IID_ID3D11DeviceChild))
    return E_NOINTERFACE;
  AddRef();
  *object = riid == IID_ID3D11DeviceContext1 ? static_cast<ID3D11DeviceContext1*>(this)
                                             : static_cast<ID3D11DeviceContext*>(this);
  return S_OK;
}

// The context has no count of its own: a reference to it is a reference to the device.
ULONG Context::AddRef() { return device_->AddRef(); }
ULONG Context::Release() { return device_->Release(); }

namespace {

// Goes from an interface pointer to this layer's class and passes null through. The cast has no
// run-time check, so the object must have been created by this layer.
template <class Mine, class Theirs>
Mine* Ours(Theirs* p) {
  return p ? static_cast<Mine*>(p) : nullptr;
}

// Stores count references from `from` into `slots` starting at start.
template <class Mine, class Theirs, std::size_t N>
bool SetSlots(const char* what, Ref<Mine> (&slots)[N], UINT start, UINT count, Theirs* const* from) {
  // Written as a subtraction because start + count could wrap around. The first test keeps N -
  // start from going below zero. With 16 slots, start 14 and count 3 give 3 > 2 and are refused,
  // and no slot has changed by then.
  if (start >= N || count > N - start) {
    DebugLine("%s: slots %u..%u outside 0..%zu", what, start, start + count, N - 1);
    return false;
  }
  // A null array empties every slot in the range, and a null entry empties its own slot.
  for (UINT i = 0; i < count; ++i) slots[start + i] = Ref<Mine>(from ? Ours<Mine>(from[i]) : nullptr);
  return true;
}

// Each pointer handed out carries a new reference that the caller must release. Slots past the end
// are reported as null instead of failing the call, so out is filled for all of count.
template <class Mine, class Theirs, std::size_t N>
void GetSlots(const Ref<Mine> (&slots)[N], UINT start, UINT count, Theirs** out) {
  if (!out) return;
  for (UINT i = 0; i < count; ++i) {
    Mine* p = start + i < N ? slots[start + i].get() : nullptr;
    if (p) p->AddRef();
    out[i] = p;
  }
}

}  // namespace

// --- input assembler ------------------------------------------------------

void Context::IASetInputLayout(ID3D11InputLayout* layout) { state_.layout = Ref<ID3D11InputLayout>(layout); }

void Context::IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                 const UINT* offsets) {
  // The same wrap-free range test as in SetSlots; a refused call leaves all bindings as they were.
  if (startSlot >= kVertexBufferSlots || count > kVertexBufferSlots - startSlot) {
    DebugLine("IASetVertexBuffers: slots %u..%u outside 0..15", startSlot, startSlot + count);
    return;
  }
  for (UINT i = 0; i < count; ++i) {
    VertexBinding& b = state_.vertexBuffers[startSlot + i];
    // A null buffers array unbinds the slots, while strides and offsets are still recorded, as 0
    // where their arrays are null.
    b.buffer = Ref<Buffer>(buffers ? Ours<Buffer>(buffers[i]) : nullptr);
    b.stride = strides ? strides[i] : 0;
    b.offset = offsets ? offsets[i] : 0;
  }
}

void Context::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) {
  // The format is checked only when there is a buffer, so a null buffer unbinds with any format. A
  // refused format keeps the previous index buffer.
  if (buffer && format != DXGI_FORMAT_R32_UINT && format != DXGI_FORMAT_R16_UINT) {
    DebugLine("IASetIndexBuffer: index format %d is not 16- or 32-bit", static_cast<int>(format));
    return;
  }
  state_.indexBuffer = Ref<Buffer>(Ours<Buffer>(buffer));
  // Unbinding also resets format and offset, so that IAGetIndexBuffer does not report values left
  // from an earlier buffer.
  state_.indexFormat = buffer ? format : DXGI_FORMAT_UNKNOWN;
  state_.indexOffset = buffer ? offset : 0;
}

void Context::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) {
  // Relies on the order of the enum: points, lines, line strips, triangles and triangle strips lie
  // between these two values, while the adjacency and patch topologies come after them.
  if (topology < D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED || topology > D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP) {
    DebugLine("IASetPrimitiveTopology: topology %d is not supported", static_cast<int>(topology));
    return;
  }
  state_.topology = topology;
}

void Context::IAGetInputLayout(ID3D11InputLayout** layout) { state_.layout.CopyTo(layout); }

void Context::IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets) {
  for (UINT i = 0; i < count; ++i) {
    const bool in = startSlot + i < kVertexBufferSlots;
    // Stands in for slots past the end, so the caller gets a default binding there instead of
    // unwritten memory.
    const VertexBinding none;
    const VertexBinding& b = in ? state_.vertexBuffers[startSlot + i] : none;
    if (buffers) {
      buffers[i] = b.buffer.get();
      if (buffers[i]) buffers[i]->AddRef();
    }
    if (strides) strides[i] = b.stride;
    if (offsets) offsets[i] = b.offset;
  }
}

void Context::IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) {
  if (buffer) {
    *buffer = state_.indexBuffer.get();
    if (*buffer) (*buffer)->AddRef();
  }
  if (format) *format = state_.indexFormat;
  if (offset) *offset = state_.indexOffset;
}

void Context::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) {
  if (topology) *topology = state_.topology;
}

// --- shader stages ---------------------------------------------------------

void Context::VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const*, UINT count) {
  // Only the class instances are dropped; the shader itself is still bound. VSGetShader matches
  // this by always reporting 0 instances.
  if (count != 0) DebugLine("VSSetShader: class instances are not supported; ignored");
  state_.vertexShader = Ref<ID3D11VertexShader>(shader);
}

void Context::PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*, UINT count) {
  if (count != 0) DebugLine("PSSetShader: class instances are not supported; ignored");
  state_.pixelShader = Ref<ID3D11PixelShader>(shader);
}

void Context::VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) {
  // Index 0 of constantBuffers is the vertex stage and index 1 the pixel stage. ApplyOutputState
  // passes the same numbers to UniformBinding, so the two must agree.
  SetSlots("VSSetConstantBuffers", state_.constantBuffers[0], startSlot, count, buffers);
}

void Context::PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) {
  SetSlots("PSSetConstantBuffers", state_.constantBuffers[1], startSlot, count, buffers);
}

void Context::PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) {
  SetSlots("PSSetShaderResources", state_.psResources, startSlot, count, views);
}

void Context::PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) {
  SetSlots("PSSetSamplers", state_.psSamplers, startSlot, count, samplers);
}

void Context::VSGetShader(ID3D11VertexShader** shader, ID3D11ClassInstance**, UINT* count) {
  state_.vertexShader.CopyTo(shader);
  if (count) *count = 0;
}

void Context::PSGetShader(ID3D11PixelShader** shader, ID3D11ClassInstance**, UINT* count) {
  state_.pixelShader.CopyTo(shader);
  if (count) *count = 0;
}

void Context::VSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) {
  GetSlots(state_.constantBuffers[0], startSlot, count, buffers);
}

void Context::PSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) {
  GetSlots(state_.constantBuffers[1], startSlot, count, buffers);
}

void Context::PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views) {
  GetSlots(state_.psResources, startSlot, count, views);
}

void Context::PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers) {
  GetSlots(state_.psSamplers, startSlot, count, samplers);
}

// --- rasterizer and output merger -------------------------------------------

void Context::RSSetState(ID3D11RasterizerState* state) {
  state_.rasterizer = Ref<RasterizerState>(Ours<RasterizerState>(state));
}

void Context::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) {
  // A null array is accepted with count 0. That clears the viewports, after which ApplyOutputState
  // refuses to draw until new ones are set.
  if (count > kViewportSlots || (count > 0 && !viewports)) {
    DebugLine("RSSetViewports: %u viewports (at most 16)", count);
    return;
  }
  std::copy(viewports, viewports + count, state_.viewports);
  state_.viewportCount = count;
}

void Context::RSSetScissorRects(UINT count, const D3D11_RECT* rects) {
  if (count > kViewportSlots || (count > 0 && !rects)) {
    DebugLine("RSSetScissorRects: %u rectangles (at most 16)", count);
    return;
  }
  std::copy(rects, rects + count, state_.scissors);
  // Entries past the count keep old values in the array; readers must go by scissorCount.
  // ApplyOutputState uses an empty rectangle for those slots.
  state_.scissorCount = count;
}

void Context::RSGetState(ID3D11RasterizerState** state) {
  if (!state) return;
  *state = state_.rasterizer.get();
  if (*state) (*state)->AddRef();
}

void Context::RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) {
  if (!count) return;
  // Without an array the call only asks how many viewports are bound.
  if (!viewports) {
    *count = state_.viewportCount;
    return;
  }
  const UINT n = std::min(*count, state_.viewportCount);
  std::copy(state_.viewports, state_.viewports + n, viewports);
  // The rest of the caller's array is zeroed, up to the number of slots. With 1 viewport bound and
  // room for 4, one is copied, three are zeroed and the count becomes 1. The count is written last
  // because this loop still needs the caller's value.
  for (UINT i = n; i < *count && i < kViewportSlots; ++i) viewports[i] = D3D11_VIEWPORT{};
  *count = n;
}

void Context::RSGetScissorRects(UINT* count, D3D11_RECT* rects) {
  if (!count) return;
  if (!rects) {
    *count = state_.scissorCount;
    return;
  }
  // Copies as many as are bound and fit. Unlike RSGetViewports, it leaves the entries after them
  // untouched.
  const UINT n = std::min(*count, state_.scissorCount);
  std::copy(state_.scissors, state_.scissors + n, rects);
  *count = n;
}

void Context::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) {
  if (count > 8) {
    DebugLine("OMSetRenderTargets: %u targets (at most 8)", count);
    return;
  }
  // All targets are checked before anything is stored, so a refused call keeps both the old colour
  // and the old depth view. Extra entries are accepted as long as they are null.
  for (UINT i = 1; i < count; ++i) {
    if (views && views[i]) {
      DebugLine("OMSetRenderTargets: only target 0 is supported; target %u must be null", i);
      return;
    }
  }
  // Count 0 or a null array unbinds the colour target, while the depth view is still replaced.
  // This is how a depth-only pass is set up.
  state_.renderTarget = Ref<RenderTargetView>(count > 0 && views ? Ours<RenderTargetView>(views[0]) : nullptr);
  state_.depthStencil = Ref<DepthStencilView>(Ours<DepthStencilView>(depth));
}

void Context::OMSetBlendState(ID3D11BlendState* state, const float blendFactor[4], UINT sampleMask) {
  state_.blend = Ref<BlendState>(Ours<BlendState>(state));
  // A null factor stands for 1 in all four channels, as in Direct3D.
  for (int i = 0; i < 4; ++i) state_.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
  state_.sampleMask = sampleMask;
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) {
  state_.depthStencilState = Ref<DepthStencilState>(Ours<DepthStencilState>(state));
  state_.stencilRef = stencilRef;
}

void Context::OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) {
  if (views) {
    // Entries after the first are always null, because OMSetRenderTargets accepts a view only for
    // target 0. The view in entry 0 comes with a reference for the caller.
    for (UINT i = 0; i < count; ++i) views[i] = nullptr;
    if (count > 0) {
      views[0] = state_.renderTarget.get();
      if (views[0]) views[0]->AddRef();
    }
  }
  if (depth) {
    *depth = state_.depthStencil.get();
    if (*depth) (*depth)->AddRef();
  }
}

void Context::OMGetBlendState(ID3D11BlendState** state, float blendFactor[4], UINT* sampleMask) {
  if (state) {
    *state = state_.blend.get();
    if (*state) (*state)->AddRef();
  }
  if (blendFactor) std::copy(state_.blendFactor, state_.blendFactor + 4, blendFactor);
  if (sampleMask) *sampleMask = state_.sampleMask;
}

void Context::OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) {
  if (state) {
    *state = state_.depthStencilState.get();
    if (*state) (*state)->AddRef();
  }
  if (stencilRef) *stencilRef = state_.stencilRef;
}

// --- applying the state ------------------------------------------------------

namespace {

// The constant colour used by the blend-factor cases is the one recorded by OMSetBlendState, which
// ApplyOutputState hands to glBlendColor. D3D11_BLEND_INV_BLEND_FACTOR takes the default branch.
GLenum BlendFactor(D3D11_BLEND b) {
  switch (b) {
    case D3D11_BLEND_ZERO:
      return GL_ZERO;
    case D3D11_BLEND_ONE:
      return GL_ONE;
    case D3D11_BLEND_SRC_COLOR:
      return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA:
      return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA:
      return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR:
      return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3D11_BLEND_BLEND_FACTOR:
      return GL_CONSTANT_COLOR;
    default:
      return GL_ONE_MINUS_CONSTANT_COLOR;
  }
}

GLenum BlendOp(D3D11_BLEND_OP op) {
  switch (op) {
    case D3D11_BLEND_OP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN:
      return GL_MIN;
    case D3D11_BLEND_OP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// Direct3D's comparison functions run in GL's order, from GL_NEVER.
GLenum Compare(D3D11_COMPARISON_FUNC f) { return GL_NEVER + static_cast<GLenum>(f - D3D11_COMPARISON_NEVER); }

GLenum StencilOp(D3D11_STENCIL_OP op) {
  switch (op) {
    case D3D11_STENCIL_OP_ZERO:
      return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE:
      return GL_REPLACE;
    // The names cross over here: GL_INCR and GL_DECR stop at the ends of the range, like
    // Direct3D's SAT forms, while Direct3D's plain INCR and DECR wrap around and need GL's WRAP
    // forms.
    case D3D11_STENCIL_OP_INCR_SAT:
      return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT:
      return GL_DECR;
    case D3D11_STENCIL_OP_INVERT:
      return GL_INVERT;
    case D3D11_STENCIL_OP_INCR:
      return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// Direct3D keeps one read mask and one write mask for both faces, so they come from the whole
// description d, while the function and operations come from the face f. Only the low 8 bits of
// the reference count: 0x1ff is used as 0xff.
void ApplyStencilFace(GLenum face, const D3D11_DEPTH_STENCILOP_DESC& f, const D3D11_DEPTH_STENCIL_DESC& d, UINT ref) {
  glStencilFuncSeparate(face, Compare(f.StencilFunc), static_cast<GLint>(ref & 0xff), d.StencilReadMask);
  glStencilOpSeparate(face, StencilOp(f.StencilFailOp), StencilOp(f.StencilDepthFailOp), StencilOp(f.StencilPassOp));
  glStencilMaskSeparate(face, d.StencilWriteMask);
}

}  // namespace

// Writes the recorded targets, viewports, fixed-function state and constant buffers to GL, and
// returns false when nothing can be drawn. Each switch is set in both directions, never assumed,
// because the clears and CopyTexels change the scissor test and the colour and depth masks without
// restoring them. Vertex buffers, shaders and textures are not handled here.
bool Context::ApplyOutputState() {
  GlCore* core = GlCore::IfAlive();
  if (!core) {
    DebugLine("Direct3D: no GL context on this thread; nothing drawn");
    return false;
  }
  RenderTargetView* rtv = state_.renderTarget.get();
  DepthStencilView* dsv = state_.depthStencil.get();
  if (!rtv && !dsv) {
    DebugLine("Direct3D: no render target bound; nothing drawn");
    return false;
  }
  if (state_.viewportCount == 0) {
    DebugLine("Direct3D: no viewport set; nothing drawn");
    return false;
  }
  // One of the two views may be null, for a colour-only or a depth-only pass.
  const GLuint fbo = core->Framebuffer(rtv, dsv);
  if (fbo == 0) return false;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);

  // Target rows run top first (clip control), so Direct3D's top-left
  // viewports and scissors need no flip.
  for (UINT i = 0; i < state_.viewportCount; ++i) {
    const D3D11_VIEWPORT& v = state_.viewports[i];
    glViewportIndexedf(i, v.TopLeftX, v.TopLeftY, v.Width, v.Height);
    glDepthRangeIndexed(i, v.MinDepth, v.MaxDepth);
  }

  // No bound state object means the default description; blend and depth-stencil below follow the
  // same rule.
  const D3D11_RASTERIZER_DESC& rs = state_.rasterizer ? state_.rasterizer->Get() : DefaultRasterizer();
  glPolygonMode(GL_FRONT_AND_BACK, rs.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
  if (rs.CullMode == D3D11_CULL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(rs.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
  }
  glFrontFace(rs.FrontCounterClockwise ? GL_CCW : GL_CW);
  // Smoothing touches line primitives only, as Direct3D's antialiased lines.
  if (rs.AntialiasedLineEnable) {
    glEnable(GL_LINE_SMOOTH);
  } else {
    glDisable(GL_LINE_SMOOTH);
  }
  // The two switches are opposites: GL clips at the near and far planes unless depth clamping is
  // on.
  if (rs.DepthClipEnable) {
    glDisable(GL_DEPTH_CLAMP);
  } else {
    glEnable(GL_DEPTH_CLAMP);
  }
  if (rs.ScissorEnable) {
    glEnable(GL_SCISSOR_TEST);
    // The scissor test is switched on for all viewports together, so every slot is written. This
    // also replaces the rectangle that ClearView leaves in slot 0.
    for (UINT i = 0; i < kViewportSlots; ++i) {
      // A viewport without a rectangle scissors everything away, as Direct3D.
      const D3D11_RECT r = i < state_.scissorCount ? state_.scissors[i] : D3D11_RECT{0, 0, 0, 0};
      // GL takes a size where Direct3D gives edges, and it rejects a negative size and keeps the
      // old rectangle. A rectangle from left 30 to right 10 therefore becomes width 0, which lets
      // nothing through.
      glScissorIndexed(i, r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    }
  } else {
    glDisable(GL_SCISSOR_TEST);
  }

  // Only entry 0 is used, since OMSetRenderTargets accepts a single target.
  const D3D11_RENDER_TARGET_BLEND_DESC& bl = (state_.blend ? state_.blend->Get() : DefaultBlend()).RenderTarget[0];
  if (bl.BlendEnable) {
    glEnablei(GL_BLEND, 0);
    glBlendFuncSeparatei(0, BlendFactor(bl.SrcBlend), BlendFactor(bl.DestBlend), BlendFactor(bl.SrcBlendAlpha),
                         BlendFactor(bl.DestBlendAlpha));
    glBlendEquationSeparatei(0, BlendOp(bl.BlendOp), BlendOp(bl.BlendOpAlpha));
  } else {
    glDisablei(GL_BLEND, 0);
  }
  // The bits are red 1, green 2, blue 4 and alpha 8. A mask of 7 writes the colour and keeps the
  // alpha already in the target.
  const std::uint8_t mask = bl.RenderTargetWriteMask;
  glColorMaski(0, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  glBlendColor(state_.blendFactor[0], state_.blendFactor[1], state_.blendFactor[2], state_.blendFactor[3]);
  glEnable(GL_SAMPLE_MASK);
  glSampleMaski(0, state_.sampleMask);

  const D3D11_DEPTH_STENCIL_DESC& ds =
      state_.depthStencilState ? state_.depthStencilState->Get() : DefaultDepthStencil();
  if (ds.DepthEnable) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Compare(ds.DepthFunc));
    glDepthMask(ds.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  if (ds.StencilEnable) {
    glEnable(GL_STENCIL_TEST);
    ApplyStencilFace(GL_FRONT, ds.FrontFace, ds, state_.stencilRef);
    ApplyStencilFace(GL_BACK, ds.BackFace, ds, state_.stencilRef);
  } else {
    glDisable(GL_STENCIL_TEST);
  }

  for (int stage = 0; stage < 2; ++stage) {
    for (UINT slot = 0; slot < kConstantBufferSlots; ++slot) {
      Buffer* b = state_.constantBuffers[stage][slot].get();
      // Empty slots are bound to 0, so that a buffer from an earlier draw does not stay visible to
      // the shader.
      glBindBufferBase(GL_UNIFORM_BUFFER, UniformBinding(stage, slot), b ? b->gl : 0);
    }
  }
  return true;
}

void Context::Draw(UINT vertexCount, UINT startVertex) {
  DrawCall call;
  call.count = vertexCount;
  call.start = startVertex;
  // Recorded before the draw is attempted, so a draw that ApplyOutputState turns down is recorded
  // too.
  pel::d3d11::RecordDraw(false, vertexCount, static_cast<ID3D11ShaderResourceView*>(state_.psResources[0].get()));
  // The namespace is needed: inside this class a plain Draw would name the member function.
  pel::d3d11::Draw(*this, call);
}

void Context::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
  DrawCall call;
  call.indexed = true;
  call.count = indexCount;
  call.start = startIndex;
  call.baseVertex = baseVertex;
  pel::d3d11::RecordDraw(true, indexCount, static_cast<ID3D11ShaderResourceView*>(state_.psResources[0].get()));
  pel::d3d11::Draw(*this, call);
}

// --- resources -----------------------------------------------------------------

namespace {

// Used for staging resources, so the discard and no-overwrite types fall to the default and are
// refused. Read-write needs both access flags.
bool CpuAllows(UINT cpu, D3D11_MAP type) {
  const bool read = (cpu & D3D11_CPU_ACCESS_READ) != 0;
  const bool write = (cpu & D3D11_CPU_ACCESS_WRITE) != 0;
  switch (type) {
    case D3D11_MAP_READ:
      return read;
    case D3D11_MAP_WRITE:
      return write;
    case D3D11_MAP_READ_WRITE:
      return read && write;
    default:
      return false;
  }
}

// D24S8 between GL (depth in the high 24 bits) and Direct3D (depth in the
// low 24 bits, stencil in the high byte).
void DepthGlToD3d(std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t v;
    std::memcpy(&v, &bytes[i], 4);
    // Example: GL's 0xABCDEF12, with depth ABCDEF and stencil 12, becomes 0x12ABCDEF.
    v = (v >> 8) | (v << 24);
    std::memcpy(&bytes[i], &v, 4);
  }
}
// The inverse of DepthGlToD3d: 0x12ABCDEF becomes 0xABCDEF12. It returns a new vector because its
// input is the memory of a staging texture, which must stay in Direct3D's order for later maps.
std::vector<std::uint8_t> DepthD3dToGl(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out(bytes.size());
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t v;
    std::memcpy(&v, &bytes[i], 4);
    v = (v << 8) | (v >> 24);
    std::memcpy(&out[i], &v, 4);
  }
  return out;
}

// Copies a rectangle between two GPU textures of one format. Texels in the
// window's channel order and RGBA8 storage cannot meet in
// glCopyImageSubData; an unscaled blit between them copies them exactly.
void CopyTexels(const Texture2D& src, GLint srcX, GLint srcY, const Texture2D& dst, GLint dstX, GLint dstY, GLsizei w,
                GLsizei h) {
  if (src.windowOrder == dst.windowOrder) {
    glCopyImageSubData(src.gl, GL_TEXTURE_2D, 0, srcX, srcY, 0, dst.gl, GL_TEXTURE_2D, 0, dstX, dstY, 0, w, h, 1);
    return;
  }
  static GLuint fbos[2] = {0, 0};  // never destroyed, as the context
  // Both framebuffers are made the first time such a copy is needed and are used again afterwards.
  if (fbos[0] == 0) glCreateFramebuffers(2, fbos);
  glNamedFramebufferTexture(fbos[0], GL_COLOR_ATTACHMENT0, src.gl, 0);
  glNamedFramebufferReadBuffer(fbos[0], GL_COLOR_ATTACHMENT0);
  glNamedFramebufferTexture(fbos[1], GL_COLOR_ATTACHMENT0, dst.gl, 0);
  glNamedFramebufferDrawBuffer(fbos[1], GL_COLOR_ATTACHMENT0);
  // A blit obeys the scissor test and the colour mask, so state left from a draw could cut the
  // copy short. ApplyOutputState sets both again.
  glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitNamedFramebuffer(fbos[0], fbos[1], srcX, srcY, srcX + w, srcY + h, dstX, dstY, dstX + w, dstY + h,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Detached, so that no texture is kept alive in GL by these.
  glNamedFramebufferTexture(fbos[0], GL_COLOR_ATTACHMENT0, 0, 0);
  glNamedFramebufferTexture(fbos[1], GL_COLOR_ATTACHMENT0, 0, 0);
}

}  // namespace

// Gives the caller a pointer into the resource's own memory, cpu, and makes no GL call. For a
// dynamic buffer the bytes reach GL only in Unmap. The result is cleared first, so a failed call
// leaves a null pData.
HRESULT Context::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                     D3D11_MAPPED_SUBRESOURCE* mapped) {
  if (mapped) *mapped = D3D11_MAPPED_SUBRESOURCE{};
  // Only the first subresource can be mapped. The one flag bit let through has no effect below.
  if (!resource || !mapped || subresource != 0 || (flags & ~0x100000u) != 0) {
    DebugLine("Map: no resource or out pointer, subresource %u or flags 0x%x not supported", subresource, flags);
    return E_INVALIDARG;
  }
  if (Buffer* b = AsBuffer(resource)) {
    const D3D11_BUFFER_DESC& d = b->Desc();
    bool ok = false;
    if (d.Usage == D3D11_USAGE_DYNAMIC) {
      // Discard does not clear the memory: the caller gets the same shadow copy each time, with
      // its earlier contents. No-overwrite is refused for constant buffers. Default and immutable
      // buffers match neither branch and stay refused.
      ok = type == D3D11_MAP_WRITE_DISCARD ||
           (type == D3D11_MAP_WRITE_NO_OVERWRITE && (d.BindFlags & D3D11_BIND_CONSTANT_BUFFER) == 0);
    } else if (d.Usage == D3D11_USAGE_STAGING) {
      ok = CpuAllows(d.CPUAccessFlags, type);
    }
    if (!ok) {
      DebugLine("Map: map type %d not allowed on a buffer of usage %d, CPU access 0x%x", static_cast<int>(type),
                static_cast<int>(d.Usage), d.CPUAccessFlags);
      return E_INVALIDARG;
    }
    // One map at a time: a second call fails until Unmap clears the flag, and the first pointer
    // stays valid.
    if (b->mapped) {
      DebugLine("Map: the buffer is mapped already");
      return DXGI_ERROR_INVALID_CALL;
    }
    b->mapped = true;
    mapped->pData = b->cpu.data();
    mapped->RowPitch = d.ByteWidth;
    mapped->DepthPitch = d.ByteWidth;
    return S_OK;
  }
  if (Texture2D* t = AsTexture(resource)) {
    if (!t->IsStaging() || !CpuAllows(t->Desc().CPUAccessFlags, type)) {
      DebugLine("Map: only staging textures map, with the CPU access they were made with");
      return E_INVALIDARG;
    }
    if (t->mapped) {
      DebugLine("Map: the texture is mapped already");
      return DXGI_ERROR_INVALID_CALL;
    }
    t->mapped = true;
    mapped->pData = t->cpu.data();
    // Rows lie RowBytes apart in cpu, and callers must step by this pitch. CopySubresourceRegion
    // finds its rows with the same value.
    mapped->RowPitch = static_cast<UINT>(t->RowBytes());
    mapped->DepthPitch = static_cast<UINT>(t->cpu.size());
    return S_OK;
  }
  DebugLine("Map: not a resource of this device");
  return E_INVALIDARG;
}

void Context::Unmap(ID3D11Resource* resource, UINT subresource) {
  if (Buffer* b = AsBuffer(resource)) {
    if (!b->mapped || subresource != 0) {
      DebugLine("Unmap: the buffer is not mapped");
      return;
    }
    b->mapped = false;
    // Only dynamic buffers are uploaded. A staging buffer keeps its bytes in cpu, where
    // CopyResource picks them up.
    if (b->Desc().Usage == D3D11_USAGE_DYNAMIC && GlCore::IfAlive()) {
      // One upload of the whole shadow into the same storage. GL keeps the
      // order of uploads and draws; orphaning the storage first would make
      // llvmpipe allocate and fault in fresh pages on every map.
      const auto size = static_cast<GLsizeiptr>(b->cpu.size());
      glNamedBufferSubData(b->gl, 0, size, b->cpu.data());
      BufferUploads().fetch_add(1);
    }
    return;
  }
  if (Texture2D* t = AsTexture(resource)) {
    if (!t->mapped || subresource != 0) DebugLine("Unmap: the texture is not mapped");
    t->mapped = false;
    return;
  }
  DebugLine("Unmap: not a resource of this device");
}

void Context::UpdateSubresource(ID3D11Resource* dst, UINT dstSubresource, const D3D11_BOX* box, const void* data,
                                UINT rowPitch, UINT) {
  if (!dst || !data || dstSubresource != 0 || !GlCore::IfAlive()) {
    DebugLine("UpdateSubresource: no resource or data, or subresource %u", dstSubresource);
    return;
  }
  if (Buffer* b = AsBuffer(dst)) {
    const D3D11_BUFFER_DESC& d = b->Desc();
    if (d.Usage != D3D11_USAGE_DEFAULT) {
      DebugLine("UpdateSubresource: only DEFAULT buffers are updated this way");
      return;
    }
    UINT left = 0, right = d.ByteWidth;
    if (box) {
      // For a buffer only left and right count, and they are byte offsets. With 64 bytes, a box
      // from 16 to 32 writes 16 bytes at offset 16, taken from the start of data. Constant buffers
      // can only be replaced whole.
      if ((d.BindFlags & D3D11_BIND_CONSTANT_BUFFER) || box->left > box->right || box->right > d.ByteWidth) {
        DebugLine("UpdateSubresource: box outside the buffer, or a part of a constant buffer");
        return;
      }
      left = box->left;
      right = box->right;
    }
    // An empty box is valid and writes nothing.
    if (right > left) glNamedBufferSubData(b->gl, left, right - left, data);
    return;
  }
  Texture2D* t = AsTexture(dst);
  if (!t || t->Desc().Usage != D3D11_USAGE_DEFAULT || t->Desc().Format != DXGI_FORMAT_R8G8B8A8_UNORM) {
    DebugLine("UpdateSubresource: only DEFAULT colour textures are updated this way");
    return;
  }
  const D3D11_TEXTURE2D_DESC& d = t->Desc();
  D3D11_BOX whole{0, 0, 0, d.Width, d.Height, 1};
  const D3D11_BOX& bx = box ? *box : whole;
  // The edges are unsigned, so this has to come before the subtractions below, which would
  // otherwise wrap to huge sizes.
  if (bx.left > bx.right || bx.top > bx.bottom || bx.right > d.Width || bx.bottom > d.Height) {
    DebugLine("UpdateSubresource: box outside the texture");
    return;
  }
  const UINT w = bx.right - bx.left, h = bx.bottom - bx.top;
  if (w == 0 || h == 0) return;
  // A pixel is 4 bytes and GL takes the row length in whole pixels. A box 10 pixels wide needs a
  // pitch of at least 40, and 42 is refused. With a single row the pitch only has to be a multiple
  // of 4.
  if (rowPitch % 4 != 0 || (h > 1 && rowPitch < w * 4)) {
    DebugLine("UpdateSubresource: row pitch %u is not whole pixels covering the box", rowPitch);
    return;
  }
  // Converted from bytes to pixels: a pitch of 256 gives 64. For a single row 0 tells GL to use
  // the width of the box.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, h > 1 ? static_cast<GLint>(rowPitch / 4) : 0);
  glTextureSubImage2D(t->gl, 0, static_cast<GLint>(bx.left), static_cast<GLint>(bx.top), static_cast<GLsizei>(w),
                      static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, data);
  // This setting is global to the GL context. The uploads in CopySubresourceRegion and
  // CopyResource expect packed rows and would read from the wrong places if it stayed.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Context::CopySubresourceRegion(ID3D11Resource* dst, UINT dstSubresource, UINT dstX, UINT dstY, UINT dstZ,
                                    ID3D11Resource* src, UINT srcSubresource, const D3D11_BOX* srcBox) {
  Texture2D* td = AsTexture(dst);
  Texture2D* ts = AsTexture(src);
  // Copying a texture onto itself is refused, even between parts that do not overlap.
  if (!td || !ts || td == ts || dstSubresource != 0 || srcSubresource != 0 || dstZ != 0 || !GlCore::IfAlive()) {
    DebugLine("CopySubresourceRegion: two different textures of this device, subresource 0 and z 0 are needed");
    return;
  }
  const D3D11_TEXTURE2D_DESC& a = td->Desc();
  const D3D11_TEXTURE2D_DESC& b = ts->Desc();
  const D3D11_BOX box = srcBox ? *srcBox : D3D11_BOX{0, 0, 0, b.Width, b.Height, 1};
  GlFormat f{};
  // The order of the tests matters. The box is known not to be empty or reversed before its size
  // is taken, and dstX is known to be within the width before it is subtracted. With width 100 and
  // dstX 90, a box 20 wide gives 20 > 10 and is refused. TextureFormat also fills f, which the row
  // size below needs.
  if (a.Format != b.Format || a.Usage == D3D11_USAGE_IMMUTABLE || a.Format == DXGI_FORMAT_D24_UNORM_S8_UINT ||
      !TextureFormat(a.Format, &f) || box.left >= box.right || box.top >= box.bottom || box.front != 0 ||
      box.back != 1 || box.right > b.Width || box.bottom > b.Height || dstX > a.Width ||
      box.right - box.left > a.Width - dstX || dstY > a.Height || box.bottom - box.top > a.Height - dstY) {
    DebugLine("CopySubresourceRegion: formats differ, a depth or immutable target, or the box leaves a texture");
    return;
  }
  const auto w = static_cast<GLsizei>(box.right - box.left), h = static_cast<GLsizei>(box.bottom - box.top);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * f.bytesPerPixel;
  // Rows of the box, top first and packed, for the copies through memory.
  std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(h));
  // Two GPU textures are copied directly and return early. Otherwise the box passes through rows:
  // it is filled here from staging memory or read back from GL, then written below to staging
  // memory or uploaded.
  if (ts->IsStaging()) {
    // A box starting at row 2 and column 3 with 4 bytes per pixel begins at 2 * RowBytes() + 12.
    for (GLsizei y = 0; y < h; ++y)
      std::memcpy(rows.data() + y * rowBytes,
                  ts->cpu.data() + (box.top + y) * ts->RowBytes() + box.left * f.bytesPerPixel, rowBytes);
  } else if (td->IsStaging()) {
    glGetTextureSubImage(ts->gl, 0, static_cast<GLint>(box.left), static_cast<GLint>(box.top), 0, w, h, 1, f.format,
                         f.type, static_cast<GLsizei>(rows.size()), rows.data());
  } else {
    CopyTexels(*ts, static_cast<GLint>(box.left), static_cast<GLint>(box.top), *td, static_cast<GLint>(dstX),
               static_cast<GLint>(dstY), w, h);
    return;
  }
  if (td->IsStaging()) {
    for (GLsizei y = 0; y < h; ++y)
      std::memcpy(td->cpu.data() + (dstY + y) * td->RowBytes() + dstX * f.bytesPerPixel, rows.data() + y * rowBytes,
                  rowBytes);
  } else {
    glTextureSubImage2D(td->gl, 0, static_cast<GLint>(dstX), static_cast<GLint>(dstY), w, h, f.format, f.type,
                        rows.data());
  }
}

void Context::CopyResource(ID3D11Resource* dst, ID3D11Resource* src) {
  if (!dst || !src || dst == src || !GlCore::IfAlive()) {
    DebugLine("CopyResource: two different resources are needed");
    return;
  }
  Texture2D* td = AsTexture(dst);
  Texture2D* ts = AsTexture(src);
  if (td && ts) {
    const D3D11_TEXTURE2D_DESC& a = td->Desc();
    const D3D11_TEXTURE2D_DESC& b = ts->Desc();
    // The whole texture is copied with no scaling or conversion, so size and format must be equal.
    if (a.Width != b.Width || a.Height != b.Height || a.Format != b.Format || a.Usage == D3D11_USAGE_IMMUTABLE) {
      DebugLine("CopyResource: textures differ in size or format, or the target is immutable");
      return;
    }
    GlFormat f;
    TextureFormat(a.Format, &f);
    const bool depth = a.Format == DXGI_FORMAT_D24_UNORM_S8_UINT;
    // Staging memory holds depth in Direct3D's bit order and GL textures in GL's. Only the two
    // branches that cross between them convert; GPU to GPU and staging to staging copy the bits
    // unchanged.
    if (!td->IsStaging() && !ts->IsStaging()) {
      CopyTexels(*ts, 0, 0, *td, 0, 0, static_cast<GLsizei>(a.Width), static_cast<GLsizei>(a.Height));
    } else if (td->IsStaging() && ts->IsStaging()) {
      td->cpu = ts->cpu;
    } else if (td->IsStaging()) {
      // The size passed is the room in the staging memory, so GL will not write past its end.
      glGetTextureImage(ts->gl, 0, f.format, f.type, static_cast<GLsizei>(td->cpu.size()), td->cpu.data());
      if (depth) DepthGlToD3d(td->cpu);
    } else {
      // Converts into a temporary, so the source texture's memory is not changed. For colour the
      // temporary stays empty and the source is uploaded directly.
      const std::vector<std::uint8_t> converted = depth ? DepthD3dToGl(ts->cpu) : std::vector<std::uint8_t>{};
      glTextureSubImage2D(td->gl, 0, 0, 0, static_cast<GLsizei>(a.Width), static_cast<GLsizei>(a.Height), f.format,
                          f.type, depth ? converted.data() : ts->cpu.data());
    }
    return;
  }
  Buffer* bd = AsBuffer(dst);
  Buffer* bs = AsBuffer(src);
  if (bd && bs) {
    const UINT size = bd->Desc().ByteWidth;
    if (size != bs->Desc().ByteWidth || bd->Desc().Usage == D3D11_USAGE_IMMUTABLE) {
      DebugLine("CopyResource: buffers differ in size, or the target is immutable");
      return;
    }
    // A buffer whose gl is 0 has no GL storage, and its contents are in cpu alone.
    const bool dstGpu = bd->gl != 0, srcGpu = bs->gl != 0;
    if (dstGpu && srcGpu) {
      glCopyNamedBufferSubData(bs->gl, bd->gl, 0, 0, size);
      // If the target has a shadow copy it must follow the GL copy. Unmap uploads the whole shadow
      // of a dynamic buffer, and a stale one would put the old bytes back.
      if (!bd->cpu.empty()) glGetNamedBufferSubData(bd->gl, 0, size, bd->cpu.data());
    } else if (srcGpu) {
      glGetNamedBufferSubData(bs->gl, 0, size, bd->cpu.data());
    } else {
      // The source exists only in cpu here. Both the target's shadow and its GL storage are
      // updated, whichever of them it has.
      if (!bd->cpu.empty()) bd->cpu = bs->cpu;
      if (dstGpu) glNamedBufferSubData(bd->gl, 0, size, bs->cpu.data());
    }
    return;
  }
  DebugLine("CopyResource: a texture and a buffer, or a resource of another device");
}

// Callers pass the one view to clear and null for the other. The framebuffer returned may carry
// both bound views, so callers must clear only their own attachment.
GLuint Context::ClearFramebuffer(GlCore& core, RenderTargetView* rtv, DepthStencilView* dsv) const {
  // A view cleared while bound is cleared through the framebuffer the draws
  // use: a software driver then records the colour and depth clears and the
  // draws after them as one pass instead of finishing a pass per
  // framebuffer. Only when both views are the same size: GL clears the
  // intersection of the attachments, Direct3D the whole view.
  RenderTargetView* boundRtv = state_.renderTarget.get();
  DepthStencilView* boundDsv = state_.depthStencil.get();
  if (boundRtv && boundDsv && (rtv == boundRtv || dsv == boundDsv)) {
    const D3D11_TEXTURE2D_DESC& c = boundRtv->Texture()->Desc();
    const D3D11_TEXTURE2D_DESC& d = boundDsv->Texture()->Desc();
    if (c.Width == d.Width && c.Height == d.Height) {
      // If the pair gives no framebuffer, the one for the single view below is used.
      if (const GLuint pair = core.Framebuffer(boundRtv, boundDsv); pair != 0) return pair;
    }
  }
  return core.Framebuffer(rtv, dsv);
}

void Context::ClearRenderTargetView(ID3D11RenderTargetView* view, const float color[4]) {
  GlCore* core = GlCore::IfAlive();
  if (!view || !color || !core) {
    DebugLine("ClearRenderTargetView: no view or colour");
    return;
  }
  const GLuint fbo = ClearFramebuffer(*core, static_cast<RenderTargetView*>(view), nullptr);
  if (fbo == 0) return;
  // Direct3D's clears ignore write masks and the scissor; GL's do not.
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  // Clears by framebuffer name, so the current draw framebuffer binding stays as it is.
  glClearNamedFramebufferfv(fbo, GL_COLOR, 0, color);
}

void Context::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, float depth, std::uint8_t stencil) {
  GlCore* core = GlCore::IfAlive();
  // Only the depth and stencil bits are accepted. With flags 0 the call passes this test and
  // clears nothing.
  if (!view || !core || (flags & ~3u) != 0) {
    DebugLine("ClearDepthStencilView: no view, or flags 0x%x", flags);
    return;
  }
  const GLuint fbo = ClearFramebuffer(*core, nullptr, static_cast<DepthStencilView*>(view));
  if (fbo == 0) return;
  // GL's clears obey the depth and stencil write masks, and an earlier draw may have left them
  // closed. ApplyOutputState sets the depth mask for each draw, and the stencil mask whenever
  // stencil is enabled.
  glDepthMask(GL_TRUE);
  glStencilMaskSeparate(GL_FRONT_AND_BACK, 0xff);
  glDisable(GL_SCISSOR_TEST);
  const float d = std::clamp(depth, 0.0f, 1.0f);
  const GLint s = stencil;
  // Both parts go in one call, since they share one packed attachment; the branches below leave
  // the other part unchanged.
  if ((flags & 3u) == 3u) {
    glClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, d, s);
  } else if (flags & D3D11_CLEAR_DEPTH) {
    glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &d);
  } else if (flags & D3D11_CLEAR_STENCIL) {
    glClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &s);
  }
}

void Context::ClearView(ID3D11View* view, const float color[4], const D3D11_RECT* rects, UINT count) {
  GlCore* core = GlCore::IfAlive();
  // The caller may pass any kind of view, so this cast is checked at run time. It gives null both
  // for other kinds and for a null view.
  auto* rtv = dynamic_cast<RenderTargetView*>(view);
  if (!rtv || !color || !core || (count > 0 && !rects)) {
    DebugLine("ClearView: a render target view and a colour are needed (other views are not supported)");
    return;
  }
  // No rectangles means the whole view.
  if (count == 0) {
    ClearRenderTargetView(rtv, color);
    return;
  }
  const GLuint fbo = ClearFramebuffer(*core, rtv, nullptr);
  if (fbo == 0) return;
  // Scissored clears of the framebuffer the draws use: the driver draws
  // them in the pass instead of finishing the pass to write the texture.
  const D3D11_TEXTURE2D_DESC& d = rtv->Texture()->Desc();
  // glClearBufferfv works on the bound draw framebuffer, not on a named one. The binding is left
  // changed, and ApplyOutputState binds its own before a draw.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  for (UINT i = 0; i < count; ++i) {
    // Each rectangle is cut to the texture. On a width of 100, one from -10 to 20 becomes left 0
    // and width 20. The sizes are cast to LONG so that negative edges compare as negative.
    const LONG left = std::max<LONG>(rects[i].left, 0), top = std::max<LONG>(rects[i].top, 0);
    const LONG right = std::min<LONG>(rects[i].right, static_cast<LONG>(d.Width));
    const LONG bottom = std::min<LONG>(rects[i].bottom, static_cast<LONG>(d.Height));
    // Rectangles that are empty, reversed or wholly outside are skipped, which also keeps negative
    // sizes away from glScissorIndexed.
    if (right <= left || bottom <= top) continue;
    // Clears are cut by the scissor rectangle of slot 0, whatever the number of viewports.
    glScissorIndexed(0, left, top, right - left, bottom - top);
    glClearBufferfv(GL_COLOR, 0, color);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Replaces the whole record with a fresh one, which also lets go of the references it held. GL
// itself changes only when the state is next applied.
void Context::ClearState() { state_ = RecordedState{}; }

void Context::Flush() {
  // Hands the queued commands to the driver without waiting for them to finish.
  if (GlCore::IfAlive()) glFlush();
}

}  // namespace pel::d3d11

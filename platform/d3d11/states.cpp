// Blend, depth-stencil, rasterizer and sampler states: Direct3D's defaults,
// the checks of what GL can do exactly, and GL sampler objects.
#include "platform/d3d11/internal.h"

namespace pel::d3d11 {

// Built once on first use; the reference stays valid until exit. Each render target is filled in
// because zeroed memory would not do: D3D11_BLEND_ZERO is 1, not 0, and a zero write mask would
// write no channel. The two switches outside the array stay FALSE from the zero initialisation.
const D3D11_BLEND_DESC& DefaultBlend() {
  static const D3D11_BLEND_DESC d = [] {
    D3D11_BLEND_DESC b{};
    for (auto& rt : b.RenderTarget) {
      rt = {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
            D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    }
    return b;
  }();
  return d;
}

// Depth testing is on and stencil off. The stencil values still matter to a caller who copies this
// and only enables stencil: always passing and keeping leaves the buffer unchanged.
const D3D11_DEPTH_STENCIL_DESC& DefaultDepthStencil() {
  static const D3D11_DEPTH_STENCIL_DESC d = {
      TRUE,
      D3D11_DEPTH_WRITE_MASK_ALL,
      D3D11_COMPARISON_LESS,
      FALSE,
      0xff,
      0xff,
      {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS},
      {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS}};
  return d;
}

// The TRUE is depth clipping; the bias fields before it and the multisample flag after it are
// zero, so this description passes ValidRasterizer.
const D3D11_RASTERIZER_DESC& DefaultRasterizer() {
  static const D3D11_RASTERIZER_DESC d = {
      D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  return d;
}

// The extreme LOD bounds leave the mip level unclamped, and an anisotropy of 1 has no effect under
// this linear filter.
const D3D11_SAMPLER_DESC& DefaultSampler() {
  static const D3D11_SAMPLER_DESC d = {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       0.0f,
                                       1,
                                       D3D11_COMPARISON_NEVER,
                                       {1.0f, 1.0f, 1.0f, 1.0f},
                                       -D3D11_FLOAT32_MAX,
                                       D3D11_FLOAT32_MAX};
  return d;
}

namespace {

// Both bounds are inclusive.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The named run covers 1 to 11, and 14 and 15 are taken beside it. So 0, 12, 13 and anything above
// 15 are refused.
bool BlendFactorOk(D3D11_BLEND b) {
  return InRange(b, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_ALPHA_SAT) || b == 14 || b == 15;
}

bool Fail(const char* what, const char* fault) {
  DebugLine("%s: %s", what, fault);
  return false;
}

}  // namespace

// The write mask is checked even with blending off, because it applies to unblended drawing too.
// The factors and operations are checked only when blending is on, so a disabled description may
// leave them zero.
bool ValidBlend(const D3D11_BLEND_DESC& d) {
  const char* what = "CreateBlendState";
  if (d.AlphaToCoverageEnable) return Fail(what, "alpha to coverage is not supported");
  // Only render target 0 is ever bound; its description is the one used.
  const D3D11_RENDER_TARGET_BLEND_DESC& rt = d.RenderTarget[0];
  if (rt.RenderTargetWriteMask > 15) return Fail(what, "write mask beyond RGBA");
  if (!rt.BlendEnable) return true;
  if (!BlendFactorOk(rt.SrcBlend) || !BlendFactorOk(rt.DestBlend) || !BlendFactorOk(rt.SrcBlendAlpha) ||
      !BlendFactorOk(rt.DestBlendAlpha))
    return Fail(what, "unsupported blend factor");
  // Alpha has no colour to multiply by, so the four colour factors are refused in the alpha slots,
  // though BlendFactorOk lets them through for colour.
  if (rt.SrcBlendAlpha == D3D11_BLEND_SRC_COLOR || rt.SrcBlendAlpha == D3D11_BLEND_INV_SRC_COLOR ||
      rt.DestBlendAlpha == D3D11_BLEND_SRC_COLOR || rt.DestBlendAlpha == D3D11_BLEND_INV_SRC_COLOR ||
      rt.SrcBlendAlpha == D3D11_BLEND_DEST_COLOR || rt.SrcBlendAlpha == D3D11_BLEND_INV_DEST_COLOR ||
      rt.DestBlendAlpha == D3D11_BLEND_DEST_COLOR || rt.DestBlendAlpha == D3D11_BLEND_INV_DEST_COLOR)
    return Fail(what, "colour factors in the alpha blend");
  if (!InRange(rt.BlendOp, 1, 5) || !InRange(rt.BlendOpAlpha, 1, 5)) return Fail(what, "unknown blend operation");
  return true;
}

// The enable switches are not consulted: a zeroed description is refused even though depth and
// stencil are off, because its DepthFunc of 0 lies outside 1..8.
bool ValidDepthStencil(const D3D11_DEPTH_STENCIL_DESC& d) {
  const char* what = "CreateDepthStencilState";
  if (!InRange(d.DepthWriteMask, 0, 1) || !InRange(d.DepthFunc, 1, 8)) return Fail(what, "unknown depth settings");
  for (const D3D11_DEPTH_STENCILOP_DESC* f : {&d.FrontFace, &d.BackFace}) {
    if (!InRange(f->StencilFailOp, 1, 8) || !InRange(f->StencilDepthFailOp, 1, 8) || !InRange(f->StencilPassOp, 1, 8) ||
        !InRange(f->StencilFunc, 1, 8))
      return Fail(what, "unknown stencil settings");
  }
  return true;
}

bool ValidRasterizer(const D3D11_RASTERIZER_DESC& d) {
  const char* what = "CreateRasterizerState";
  if (!InRange(d.FillMode, 2, 3) || !InRange(d.CullMode, 1, 3)) return Fail(what, "unknown fill or cull mode");
  // Antialiased lines need no multisampling: GL's line smoothing draws them.
  if (d.MultisampleEnable) return Fail(what, "multisampling is not supported");
  // The comparisons are exact, so even a tiny bias is refused instead of being dropped silently.
  if (d.DepthBias != 0 || d.DepthBiasClamp != 0.0f || d.SlopeScaledDepthBias != 0.0f)
    return Fail(what, "depth bias is not supported");
  return true;
}

bool ValidSampler(const D3D11_SAMPLER_DESC& d) {
  const char* what = "CreateSamplerState";
  // The filters are listed by name because their values have gaps. Comparison filters must stop
  // here: their low bits match those of ordinary filters, and MakeGlSampler would read them as
  // such.
  switch (d.Filter) {
    case D3D11_FILTER_MIN_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR:
    case D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_MIP_LINEAR:
    case D3D11_FILTER_ANISOTROPIC:
      break;
    default:
      return Fail(what, "comparison and other filters are not supported");
  }
  if (!InRange(d.AddressU, 1, 5) || !InRange(d.AddressV, 1, 5) || !InRange(d.AddressW, 1, 5))
    return Fail(what, "unknown address mode");
  // A value above INT_MAX turns negative in the cast and fails the lower bound. Other filters skip
  // this check, so they may carry an anisotropy of 0.
  if (d.Filter == D3D11_FILTER_ANISOTROPIC && !InRange(static_cast<int>(d.MaxAnisotropy), 1, 16))
    return Fail(what, "anisotropy outside 1..16");
  return true;
}

namespace {

// The default branch serves CLAMP, and any value outside the enumeration would land there too;
// ValidSampler is what refuses those.
GLenum AddressMode(D3D11_TEXTURE_ADDRESS_MODE m) {
  switch (m) {
    case D3D11_TEXTURE_ADDRESS_WRAP:
      return GL_REPEAT;
    case D3D11_TEXTURE_ADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3D11_TEXTURE_ADDRESS_MIRROR_ONCE:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_CLAMP_TO_EDGE;
  }
}

}  // namespace

// Returns a new sampler name that the caller must delete. It needs a current GL context and a
// description that ValidSampler accepts, since nothing is checked again here.
GLuint MakeGlSampler(const D3D11_SAMPLER_DESC& d) {
  GLuint s = 0;
  // The create call makes a complete object at once, so the parameters below are set by name and
  // no texture unit's binding is disturbed.
  glCreateSamplers(1, &s);
  // One bit of the filter value stands for linear filtering in each role.
  // D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT is 0x14: the 0x10 and 0x04 bits are set and 0x01 is not,
  // giving GL_LINEAR_MIPMAP_NEAREST for minification and GL_LINEAR for magnification.
  const bool minLinear = (d.Filter & 0x10) != 0 || d.Filter == D3D11_FILTER_ANISOTROPIC;
  const bool magLinear = (d.Filter & 0x04) != 0 || d.Filter == D3D11_FILTER_ANISOTROPIC;
  const bool mipLinear = (d.Filter & 0x01) != 0 || d.Filter == D3D11_FILTER_ANISOTROPIC;
  const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                     : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(d.AddressU)));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(d.AddressV)));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(d.AddressW)));
  glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
  glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, d.MinLOD);
  glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, d.MaxLOD);
  glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
  // Set only for this filter because the value was range-checked only for it; GL rejects an
  // anisotropy below 1.
  if (d.Filter == D3D11_FILTER_ANISOTROPIC)
    glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(d.MaxAnisotropy));
  return s;
}

SamplerState::~SamplerState() {
  // The destructor may run after the GL side is gone, when there is nothing left to call; a zero
  // name means no sampler was made.
  if (gl != 0 && GlCore::IfAlive()) glDeleteSamplers(1, &gl);
}

}  // namespace pel::d3d11

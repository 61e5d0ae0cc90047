// Textures, buffers and their views.
#include "platform/d3d11/internal.h"
#include "platform/d3d11/testing_hooks.h"

#include <cstring>
#include <new>

namespace pel::d3d11 {

namespace {
// Makes textures, buffers and views, and refuses unsupported descriptions with a debug line that
// gives the reason. A create call clears the out slot, checks its arguments, returns S_FALSE if
// there is no out slot, and only then makes an object. Storage follows usage: staging resources
// live in a cpu copy with no GL object, dynamic buffers have both, and the others have a GL object
// alone. View creation goes through two shared helpers that check the texture's bind flags and
// format.
constexpr UINT kMaxTextureSize = 16384;
constexpr UINT kMaxBufferBytes = 512u << 20;  // well past any vertex batch
}  // namespace

// Gives the GL storage format, the format and type for uploads, and the bytes per pixel. Both
// supported formats take 4 bytes, a number that RowBytes has built in, so a format of another size
// has to be added in both places.
bool TextureFormat(DXGI_FORMAT format, GlFormat* out) {
  switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
      *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
      return true;
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
      *out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4};
      return true;
    default:
      return false;
  }
}

std::size_t Texture2D::RowBytes() const { return static_cast<std::size_t>(desc_.Width) * 4; }

Texture2D::~Texture2D() {
  // A staging texture keeps gl at 0, so there is nothing to delete for it.
  if (gl != 0 && GlCore::IfAlive()) glDeleteTextures(1, &gl);
}

Buffer::~Buffer() {
  if (gl != 0 && GlCore::IfAlive()) glDeleteBuffers(1, &gl);
}

// The cast checks the real type: null, or a resource of another kind, gives null. ViewTexture
// relies on this to refuse both.
Texture2D* AsTexture(ID3D11Resource* resource) { return dynamic_cast<Texture2D*>(resource); }
Buffer* AsBuffer(ID3D11Resource* resource) { return dynamic_cast<Buffer*>(resource); }

// Reports the first broken rule in the chain and skips the rest. hasData says only that initial
// data was passed; its pointer and row pitch are checked later, in MakeTexture.
bool ValidTextureDesc(const D3D11_TEXTURE2D_DESC& d, bool hasData) {
  GlFormat f;
  const char* fault = nullptr;
  const UINT srvRt = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  if (d.Width == 0 || d.Height == 0 || d.Width > kMaxTextureSize || d.Height > kMaxTextureSize) {
    fault = "size outside 1..16384";
  } else if (d.MipLevels != 1 || d.ArraySize != 1) {
    fault = "only one mip level and one array slice are supported";
  } else if (d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0) {
    fault = "multisampling is not supported";
  } else if (!TextureFormat(d.Format, &f)) {
    fault = "only formats 28 (R8G8B8A8_UNORM) and 45 (D24_UNORM_S8_UINT) are supported";
  } else if (d.MiscFlags != 0) {
    fault = "misc flags are not supported";
  } else if (d.Usage == D3D11_USAGE_STAGING) {
    // Read, write or both are accepted, but at least one of them is required.
    if (d.BindFlags != 0 || d.CPUAccessFlags == 0 ||
        (d.CPUAccessFlags & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) != 0)
      fault = "a staging texture binds nothing and needs CPU access";
  } else if (d.Usage == D3D11_USAGE_DEFAULT || d.Usage == D3D11_USAGE_IMMUTABLE) {
    // A depth format binds only as depth-stencil, an immutable color texture only as a shader
    // resource, and a default color texture as resource, target or both.
    const UINT allowed = d.Format == DXGI_FORMAT_D24_UNORM_S8_UINT ? D3D11_BIND_DEPTH_STENCIL
                         : d.Usage == D3D11_USAGE_IMMUTABLE        ? D3D11_BIND_SHADER_RESOURCE
                                                                   : srvRt;
    if (d.CPUAccessFlags != 0) {
      fault = "CPU access needs a staging texture";
    } else if (d.BindFlags == 0 || (d.BindFlags & ~allowed) != 0) {
      fault = "bind flags not supported for this format and usage";
    } else if (d.Usage == D3D11_USAGE_IMMUTABLE && !hasData) {
      fault = "an immutable texture needs initial data";
    }
  } else {
    fault = "only DEFAULT, IMMUTABLE and STAGING usage are supported";
  }
  // Stands after the chain so that it covers each usage, staging included. It also means that no
  // immutable depth texture can be made: without data it fails above, with data it fails here.
  if (!fault && hasData && d.Format == DXGI_FORMAT_D24_UNORM_S8_UINT) fault = "initial data for a depth texture";
  if (fault) {
    DebugLine("CreateTexture2D: %ux%u format %d usage %d bind 0x%x cpu 0x%x: %s", d.Width, d.Height,
              static_cast<int>(d.Format), static_cast<int>(d.Usage), d.BindFlags, d.CPUAccessFlags, fault);
    return false;
  }
  return true;
}

// Expects a description that ValidTextureDesc has passed, which is why the result of the format
// lookup is not tested. *out stays null on failure. windowOrder matters only for R8G8B8A8_UNORM
// textures that are not staging.
HRESULT MakeTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* data, Texture2D** out,
                    bool windowOrder) {
  *out = nullptr;
  GlFormat f;
  TextureFormat(desc.Format, &f);
  const std::size_t row = static_cast<std::size_t>(desc.Width) * f.bytesPerPixel;
  if (data) {
    // GL is given the pitch as a count of whole pixels below, hence the second rule. At a width of
    // 100, row is 400: a pitch of 512 passes, 396 is too short, and 402 is not a multiple of 4.
    if (!data->pSysMem || data->SysMemPitch < row || data->SysMemPitch % f.bytesPerPixel != 0) {
      DebugLine("CreateTexture2D: initial data needs rows of at least %zu bytes, whole pixels apart", row);
      return E_INVALIDARG;
    }
  }
  if (!GlCore::IfAlive()) {
    DebugLine("CreateTexture2D: no GL context on this thread");
    return DXGI_ERROR_INVALID_CALL;
  }
  auto* t = new Texture2D(desc);
  if (desc.Usage == D3D11_USAGE_STAGING) {
    // The exception is turned into a result code here, since callers of a COM method expect an
    // HRESULT, and the unfinished texture is released.
    try {
      // Rows are stored one after another without padding. The source can have a wider pitch, so
      // its data is copied row by row.
      t->cpu.assign(row * desc.Height, 0);
    } catch (const std::bad_alloc&) {
      t->Release();
      return E_OUTOFMEMORY;
    }
    if (data) {
      const auto* src = static_cast<const std::uint8_t*>(data->pSysMem);
      for (UINT y = 0; y < desc.Height; ++y) std::memcpy(&t->cpu[y * row], src + y * data->SysMemPitch, row);
    }
  } else {
    glCreateTextures(GL_TEXTURE_2D, 1, &t->gl);
    // Earlier errors went to the debug callback already: only this
    // allocation's outcome is read below.
    while (glGetError() != GL_NO_ERROR) {}
    t->windowOrder = windowOrder && desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM;
    if (t->windowOrder) {
      // An unsized RGBA with BGRA data lets the driver keep the texels in
      // a window's own channel order (only immutable storage has to be
      // sized), so that presenting is a plain copy, not a per-pixel
      // conversion. One level: complete for any filter.
      glBindTexture(GL_TEXTURE_2D, t->gl);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height), 0,
                   GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
      // glTexImage2D has no form that takes a texture name, hence the binding around it. It goes
      // back to 0 and not to its earlier value; Draw binds the units it samples on each call.
      glBindTexture(GL_TEXTURE_2D, 0);
      // The highest level is 1000 by default. With a mipmap filter GL would then count the texture
      // as incomplete, because the smaller levels do not exist.
      glTextureParameteri(t->gl, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
      // Immutable storage of one level: complete for any filter.
      glTextureStorage2D(t->gl, 1, f.internal, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
    }
    if (glGetError() == GL_OUT_OF_MEMORY) {
      DebugLine("CreateTexture2D: %ux%u: the driver is out of memory", desc.Width, desc.Height);
      t->Release();
      return E_OUTOFMEMORY;
    }
    if (data) {
      // Counted in pixels, not bytes: a pitch of 512 at 4 bytes per pixel gives 128. GL then skips
      // the padding itself, and the rows need no repacking.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(data->SysMemPitch / f.bytesPerPixel));
      glTextureSubImage2D(t->gl, 0, 0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height), f.format,
                          f.type, data->pSysMem);
      // This setting belongs to the context and not to the texture, so a value left behind would
      // make later uploads step through their rows wrongly.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else if (desc.BindFlags == D3D11_BIND_SHADER_RESOURCE) {
      // Sampled-only textures start at zero (atlas pages are never fully
      // written and are sampled with a linear filter); targets are cleared
      // by their owners.
      glClearTexImage(t->gl, 0, f.format, f.type, nullptr);
    }
  }
  *out = t;
  return S_OK;
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                ID3D11Texture2D** texture) {
  if (texture) *texture = nullptr;
  if (!desc) {
    DebugLine("CreateTexture2D: no description");
    return E_INVALIDARG;
  }
  if (!ValidTextureDesc(*desc, data != nullptr)) return E_INVALIDARG;
  // The description is good and the caller wanted only the check. No context is needed to get this
  // far.
  if (!texture) return S_FALSE;
  // Asked only when a texture is about to be made, so refused descriptions and check-only calls do
  // not reach the test hook.
  if (TakeTextureFailure()) {
    DebugLine("CreateTexture2D: %ux%u: out of memory (made to fail by a test)", desc->Width, desc->Height);
    return E_OUTOFMEMORY;
  }
  // Still null if MakeTexture fails, so the caller gets a null texture along with the error code.
  Texture2D* t = nullptr;
  HRESULT hr = MakeTexture(*desc, data, &t);
  *texture = t;
  return hr;
}

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data, ID3D11Buffer** buffer) {
  if (buffer) *buffer = nullptr;
  if (!desc) {
    DebugLine("CreateBuffer: no description");
    return E_INVALIDARG;
  }
  const D3D11_BUFFER_DESC& d = *desc;
  const UINT kinds = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER;
  const char* fault = nullptr;
  if (d.ByteWidth == 0) {
    fault = "byte width 0";
  } else if (d.ByteWidth > kMaxBufferBytes) {
    fault = "larger than 512 MiB";
  } else if (d.MiscFlags != 0) {
    fault = "misc flags are not supported";
  } else if (d.Usage == D3D11_USAGE_STAGING) {
    if (d.BindFlags != 0 || d.CPUAccessFlags == 0 ||
        (d.CPUAccessFlags & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) != 0)
      fault = "a staging buffer binds nothing and needs CPU access";
  } else if (d.BindFlags == 0 || (d.BindFlags & ~kinds) != 0) {
    fault = "only vertex, index and constant buffers are supported";
  } else if ((d.BindFlags & D3D11_BIND_CONSTANT_BUFFER) && d.BindFlags != D3D11_BIND_CONSTANT_BUFFER) {
    fault = "a constant buffer binds as nothing else";
  } else if ((d.BindFlags & D3D11_BIND_CONSTANT_BUFFER) && d.ByteWidth % 16 != 0) {
    // A shader constant register is 16 bytes, four 32-bit values. A width of 64 passes, 72 does
    // not.
    fault = "a constant buffer's byte width is a multiple of 16";
  } else if (d.Usage == D3D11_USAGE_DYNAMIC) {
    if (d.CPUAccessFlags != D3D11_CPU_ACCESS_WRITE) fault = "a dynamic buffer has CPU write access only";
  } else if (d.Usage == D3D11_USAGE_DEFAULT || d.Usage == D3D11_USAGE_IMMUTABLE) {
    if (d.CPUAccessFlags != 0) fault = "CPU access needs a dynamic or staging buffer";
    // Data without memory counts as no data here, and this reason replaces one set by the check
    // before it.
    if (d.Usage == D3D11_USAGE_IMMUTABLE && (!data || !data->pSysMem)) fault = "an immutable buffer needs data";
  } else {
    fault = "unknown usage";
  }
  // Catches the usages for which data is optional: it may be left out, but if given it has to
  // point at something.
  if (!fault && data && !data->pSysMem) fault = "initial data without memory";
  if (fault) {
    DebugLine("CreateBuffer: %u bytes usage %d bind 0x%x cpu 0x%x: %s", d.ByteWidth, static_cast<int>(d.Usage),
              d.BindFlags, d.CPUAccessFlags, fault);
    return E_INVALIDARG;
  }
  // Placed before the context check, so a description can be tried without a GL context.
  if (!buffer) return S_FALSE;
  if (!GlCore::IfAlive()) {
    DebugLine("CreateBuffer: no GL context on this thread");
    return DXGI_ERROR_INVALID_CALL;
  }
  auto* b = new Buffer(d);
  const void* initial = data ? data->pSysMem : nullptr;
  // These two usages get a copy in ordinary memory, filled with zeros first and then with the
  // initial data if there is any.
  if (d.Usage == D3D11_USAGE_STAGING || d.Usage == D3D11_USAGE_DYNAMIC) {
    try {
      b->cpu.assign(d.ByteWidth, 0);
    } catch (const std::bad_alloc&) {
      b->Release();
      return E_OUTOFMEMORY;
    }
    if (initial) std::memcpy(b->cpu.data(), initial, d.ByteWidth);
  }
  // A staging buffer keeps gl at 0. For the others a null initial pointer reserves the full size
  // without filling it, and the usage flag is only a hint to the driver.
  if (d.Usage != D3D11_USAGE_STAGING) {
    glCreateBuffers(1, &b->gl);
    glNamedBufferData(b->gl, d.ByteWidth, initial, d.Usage == D3D11_USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  }
  *buffer = b;
  return S_OK;
}

namespace {

// The texture behind a view's resource when its bind flags allow the view.
Texture2D* ViewTexture(const char* what, ID3D11Resource* resource, UINT bind) {
  // A null resource is refused here as well, since the cast gives null for it.
  Texture2D* t = AsTexture(resource);
  if (!t) {
    DebugLine("%s: only 2D textures have views", what);
    return nullptr;
  }
  // bind is a single flag, so a texture made as both shader resource and render target passes for
  // either kind of view.
  if ((t->Desc().BindFlags & bind) == 0) {
    DebugLine("%s: the texture was not made with bind flag 0x%x", what, bind);
    return nullptr;
  }
  return t;
}

// UNKNOWN asks for the texture's own format. A view that would read the texels as another format
// is refused.
bool SameFormat(const char* what, DXGI_FORMAT asked, const Texture2D* t) {
  if (asked == DXGI_FORMAT_UNKNOWN || asked == t->Desc().Format) return true;
  DebugLine("%s: view format %d differs from the texture's %d", what, static_cast<int>(asked),
            static_cast<int>(t->Desc().Format));
  return false;
}

}  // namespace

HRESULT Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         ID3D11ShaderResourceView** view) {
  const char* what = "CreateShaderResourceView";
  if (view) *view = nullptr;
  Texture2D* t = ViewTexture(what, resource, D3D11_BIND_SHADER_RESOURCE);
  if (!t) return E_INVALIDARG;
  // Built from the texture alone; desc is only checked against it and never copied. A format of
  // UNKNOWN thus becomes the real one, and a MipLevels of -1, meaning all levels, becomes 1.
  D3D11_SHADER_RESOURCE_VIEW_DESC d{};
  d.Format = t->Desc().Format;
  d.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  d.Texture2D = {0, 1};
  if (desc) {
    if (desc->ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D || desc->Texture2D.MostDetailedMip != 0 ||
        (desc->Texture2D.MipLevels != 1 && desc->Texture2D.MipLevels != UINT(-1)) ||
        !SameFormat(what, desc->Format, t)) {
      DebugLine("%s: only a whole 2D texture view is supported", what);
      return E_INVALIDARG;
    }
  }
  if (!view) return S_FALSE;
  *view = new ShaderResourceView(t, d);
  return S_OK;
}

HRESULT Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                       ID3D11RenderTargetView** view) {
  const char* what = "CreateRenderTargetView";
  if (view) *view = nullptr;
  Texture2D* t = ViewTexture(what, resource, D3D11_BIND_RENDER_TARGET);
  if (!t) return E_INVALIDARG;
  // As with shader resource views, the description is filled in from the texture, and desc can
  // only confirm it.
  D3D11_RENDER_TARGET_VIEW_DESC d{};
  d.Format = t->Desc().Format;
  d.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  d.Texture2D = {0};
  if (desc) {
    if (desc->ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D || desc->Texture2D.MipSlice != 0 ||
        !SameFormat(what, desc->Format, t)) {
      DebugLine("%s: only a 2D texture's level 0 is supported", what);
      return E_INVALIDARG;
    }
  }
  if (!view) return S_FALSE;
  *view = new RenderTargetView(t, d);
  return S_OK;
}

HRESULT Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                       ID3D11DepthStencilView** view) {
  const char* what = "CreateDepthStencilView";
  if (view) *view = nullptr;
  // CreateTexture2D allows this bind flag on D24_UNORM_S8_UINT alone, so views of its textures
  // have that format.
  Texture2D* t = ViewTexture(what, resource, D3D11_BIND_DEPTH_STENCIL);
  if (!t) return E_INVALIDARG;
  D3D11_DEPTH_STENCIL_VIEW_DESC d{};
  d.Format = t->Desc().Format;
  d.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  d.Texture2D = {0};
  if (desc) {
    // Nonzero flags ask for read-only depth or stencil, so they are refused along with other
    // levels and dimensions.
    if (desc->ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D || desc->Flags != 0 || desc->Texture2D.MipSlice != 0 ||
        !SameFormat(what, desc->Format, t)) {
      DebugLine("%s: only a writable 2D texture's level 0 is supported", what);
      return E_INVALIDARG;
    }
  }
  if (!view) return S_FALSE;
  *view = new DepthStencilView(t, d);
  return S_OK;
}

}  // namespace pel::d3d11

// DXGI: the factory, the one adapter and the swap chain.
#include "platform/d3d11/internal.h"
#include "platform/d3d11/surface.h"
#include "platform/d3d11/testing_hooks.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/user/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pel::d3d11 {

namespace {

// Whether a space-separated list (of extensions) holds the word.
bool HasWord(const char* list, const char* word) {
  const std::size_t n = std::strlen(word);
  for (const char* p = std::strstr(list, word); p; p = std::strstr(p + n, word))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

class Factory final : public ComObject<IDXGIFactory> {
 public:
  HRESULT GetParent(REFIID, void** parent) override {
    if (parent) *parent = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) override {
    if (!adapter) return DXGI_ERROR_INVALID_CALL;
    *adapter = nullptr;
    if (index != 0) return DXGI_ERROR_NOT_FOUND;
    *adapter = NewAdapter();
    return S_OK;
  }
  HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override;

 protected:
  bool Answers(REFIID riid) const override { return riid == IID_IDXGIFactory || riid == IID_IDXGIObject; }
};

class Adapter final : public ComObject<IDXGIAdapter> {
 public:
  HRESULT GetParent(REFIID riid, void** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!(riid == IID_IDXGIFactory)) return E_NOINTERFACE;
    *parent = static_cast<IDXGIFactory*>(NewFactory());
    return S_OK;
  }
  HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override {
    if (!desc) return E_INVALIDARG;
    *desc = DXGI_ADAPTER_DESC{};
    GlCore* core = GlCore::Get();
    if (!core) return DXGI_ERROR_UNSUPPORTED;
    const std::wstring name = Utf8ToUtf16(core->Renderer());
    const std::size_t n = std::min<std::size_t>(name.size(), 127);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), desc->Description);
    desc->Description[n] = 0;
    return S_OK;
  }

 protected:
  bool Answers(REFIID riid) const override { return riid == IID_IDXGIAdapter || riid == IID_IDXGIObject; }
};

class SwapChain final : public ComObject<IDXGISwapChain1> {
 public:
  explicit SwapChain(const DXGI_SWAP_CHAIN_DESC& desc) : desc_(desc) {}

  // Makes the back buffer of the described size; false keeps the old one.
  HRESULT MakeBackBuffer(UINT width, UINT height) {
    D3D11_TEXTURE2D_DESC t{};
    t.Width = width;
    t.Height = height;
    t.MipLevels = 1;
    t.ArraySize = 1;
    t.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    t.SampleDesc = {1, 0};
    t.Usage = D3D11_USAGE_DEFAULT;
    t.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    if (!ValidTextureDesc(t, false)) return E_INVALIDARG;
    Texture2D* made = nullptr;
    HRESULT hr = MakeTexture(t, nullptr, &made, true);
    if (FAILED(hr)) return hr;
    back_ = Ref<Texture2D>::Adopt(made);
    if (readFbo_ == 0) glCreateFramebuffers(1, &readFbo_);
    glNamedFramebufferTexture(readFbo_, GL_COLOR_ATTACHMENT0, made->gl, 0);
    glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
    desc_.BufferDesc.Width = width;
    desc_.BufferDesc.Height = height;
    return S_OK;
  }

  HRESULT GetParent(REFIID riid, void** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!(riid == IID_IDXGIFactory)) return E_NOINTERFACE;
    *parent = static_cast<IDXGIFactory*>(NewFactory());
    return S_OK;
  }

  HRESULT GetBuffer(UINT index, REFIID riid, void** surface) override {
    if (!surface) return E_POINTER;
    *surface = nullptr;
    if (index != 0) {
      DebugLine("IDXGISwapChain::GetBuffer: buffer %u (one buffer only)", index);
      return DXGI_ERROR_INVALID_CALL;
    }
    return back_->QueryInterface(riid, surface);
  }

  HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override {
    if (!desc) return E_POINTER;
    *desc = desc_;
    return S_OK;
  }

  HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override {
    const char* what = "IDXGISwapChain::ResizeBuffers";
    if ((count != 0 && count != 1) || (format != DXGI_FORMAT_UNKNOWN && format != DXGI_FORMAT_R8G8B8A8_UNORM) ||
        flags != 0) {
      DebugLine("%s: %u buffers, format %d, flags 0x%x not supported", what, count, static_cast<int>(format), flags);
      return DXGI_ERROR_INVALID_CALL;
    }
    if (!GlCore::IfAlive()) return DXGI_ERROR_INVALID_CALL;
    if ((width == 0 || height == 0) && !WindowSize(what, &width, &height)) return DXGI_ERROR_INVALID_CALL;
    return MakeBackBuffer(width, height);
  }

  HRESULT Present(UINT syncInterval, UINT flags) override {
    return Show("IDXGISwapChain::Present", syncInterval, flags, nullptr);
  }

  HRESULT Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) override {
    const char* what = "IDXGISwapChain1::Present1";
    if (parameters && (parameters->pScrollRect || parameters->pScrollOffset)) {
      DebugLine("%s: scrolling is not supported", what);
      return DXGI_ERROR_INVALID_CALL;
    }
    if (parameters && parameters->DirtyRectsCount > 0 && !parameters->pDirtyRects) {
      DebugLine("%s: %u dirty rectangles without a list", what, parameters->DirtyRectsCount);
      return DXGI_ERROR_INVALID_CALL;
    }
    return Show(what, syncInterval, flags, parameters && parameters->DirtyRectsCount > 0 ? parameters : nullptr);
  }

  HWND Window() const { return desc_.OutputWindow; }

  bool WindowSize(const char* what, UINT* width, UINT* height) {
    SDL_Window* window = WindowSurface(desc_.OutputWindow, what);
    if (!window) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (*width == 0) *width = static_cast<UINT>(std::max(w, 0));
    if (*height == 0) *height = static_cast<UINT>(std::max(h, 0));
    return true;
  }

 protected:
  ~SwapChain() override {
    if (readFbo_ != 0 && GlCore::IfAlive()) glDeleteFramebuffers(1, &readFbo_);
  }
  bool Answers(REFIID riid) const override {
    return riid == IID_IDXGISwapChain1 || riid == IID_IDXGISwapChain || riid == IID_IDXGIObject;
  }

 private:
  // The whole back buffer, or only the dirty rectangles where the window
  // keeps what this chain put on it last.
  HRESULT Show(const char* what, UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS* dirty) {
    if (syncInterval != 0 || flags != 0) {
      DebugLine("%s: sync interval %u, flags 0x%x not supported", what, syncInterval, flags);
      return DXGI_ERROR_INVALID_CALL;
    }
    GlCore* core = GlCore::IfAlive();
    if (!core) return DXGI_ERROR_INVALID_CALL;
    SDL_Window* window = WindowSurface(desc_.OutputWindow, what);
    if (!window) return DXGI_ERROR_INVALID_CALL;
    if (!(takeAnew_ ? core->MakeCurrentAnew(window) : core->MakeCurrent(window))) return DXGI_ERROR_INVALID_CALL;
    takeAnew_ = false;
    if (!core->SwapIntervalDone(SDL_GetWindowID(window))) SDL_GL_SetSwapInterval(0);  // per drawable
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // A size beyond the largest one is another client's, read but not yet
    // brought back: nothing is shown at it.
    const SIZE largest = pel::video::LargestWindowSize();
    if (dw > largest.cx || dh > largest.cy) return ShowLater(window);
    const auto bw = static_cast<GLint>(desc_.BufferDesc.Width), bh = static_cast<GLint>(desc_.BufferDesc.Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Shown now{SDL_GetWindowID(window), dw, dh};
    if (keepsFor_ != now.window) {
      keeps_ = Keeps();
      keepsFor_ = now.window;
    }
    const WindowKeeps keeps = dirty && bw == dw && bh == dh && now == shown_ ? keeps_ : WindowKeeps::kNothing;
    // Parts copied since the last swap leave the driver with the size the
    // window had then: a whole frame at a new size would be drawn into, and
    // shown from, buffers of the old one.
    if (keeps == WindowKeeps::kNothing && partsSinceSwap_ && !(now == shown_) && !core->MakeCurrentAnew(window))
      return DXGI_ERROR_INVALID_CALL;
    if (keeps != WindowKeeps::kNothing) {
      // Target rows run top first; the window's run bottom first.
      std::vector<RECT> rects;
      for (UINT i = 0; i < dirty->DirtyRectsCount; ++i) {
        const RECT& d = dirty->pDirtyRects[i];
        const RECT r{std::max<LONG>(d.left, 0), std::max<LONG>(d.top, 0), std::min<LONG>(d.right, bw),
                     std::min<LONG>(d.bottom, bh)};
        if (r.right <= r.left || r.bottom <= r.top) continue;
        glBlitNamedFramebuffer(readFbo_, 0, r.left, r.top, r.right, r.bottom, r.left, dh - r.top, r.right,
                               dh - r.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        rects.push_back(r);
      }
      if (!DriverSurfaceIs(dw, dh)) return ShowLater(window);
      if (keeps == WindowKeeps::kCopiedParts) {
        for (const RECT& r : rects)
          glx_.copySubBuffer(glx_.display, glx_.drawable, r.left, dh - r.bottom, r.right - r.left, r.bottom - r.top);
        partsSinceSwap_ = true;
        if (KeepPresentedFrames()) StoreShown(dw, dh, GL_FRONT);
      } else {
        if (KeepPresentedFrames()) StoreShown(dw, dh, GL_BACK);
        SDL_GL_SwapWindow(window);  // leaves a pbuffer as it is; still how a frame ends
      }
      return S_OK;
    }
    // DXGI stretches a back buffer of another size over the window.
    glBlitNamedFramebuffer(readFbo_, 0, 0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                           (bw == dw && bh == dh) ? GL_NEAREST : GL_LINEAR);
    if (!DriverSurfaceIs(dw, dh)) return ShowLater(window);
    if (KeepPresentedFrames()) StoreShown(dw, dh, GL_BACK);
    // The context stays current on this window until another presents or
    // it is destroyed (GlCore::SurfaceGoing).
    SDL_GL_SwapWindow(window);
    shown_ = now;
    partsSinceSwap_ = false;
    return S_OK;
  }

  // Whether the surface the driver draws the window into is w x h. The
  // software GL on X takes the window's size from the server when it first
  // draws after a swap, whatever SDL has read of it by then; it puts the
  // parts copied, and the whole frame, from a surface of that size, and the
  // server refuses a part beyond it (the program's end). A read is clipped
  // to that surface and leaves the rest of the buffer as it was, so of a
  // 2 x 2 block at the far corner only the corner pixel comes back. Taken
  // from what the driver holds, with no request to the server: other
  // drivers' surfaces follow the window by themselves.
  bool DriverSurfaceIs(int w, int h) {
    if (keeps_ != WindowKeeps::kCopiedParts) return true;
    glNamedFramebufferReadBuffer(0, GL_BACK);
    // A pixel is read when it differs from either mark.
    std::uint32_t first[4], second[4];
    const auto readInto = [&](std::uint32_t(&block)[4], std::uint32_t mark) {
      std::fill(std::begin(block), std::end(block), mark);
      glReadnPixels(w - 1, h - 1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, sizeof block, block);
    };
    constexpr std::uint32_t kMarkA = 0x00000000u, kMarkB = 0xFFFFFFFFu;
    readInto(first, kMarkA);
    bool read[4];
    bool unsure = false;
    for (int i = 0; i < 4; ++i) unsure |= first[i] == kMarkA;
    if (unsure) readInto(second, kMarkB);
    for (int i = 0; i < 4; ++i) read[i] = first[i] != kMarkA || (unsure && second[i] != kMarkB);
    return read[0] && !read[1] && !read[2] && !read[3];
  }

  // The sizes of this present did not agree: nothing is shown now, the
  // driver takes the window's size anew before the next one, and the window
  // is drawn whole again.
  HRESULT ShowLater(SDL_Window* window) {
    DebugLine("IDXGISwapChain::Present: the window's size changed meanwhile: it is drawn whole again");
    takeAnew_ = true;
    pel::video::MendWindowSize(window);
    InvalidateRect(desc_.OutputWindow, nullptr, FALSE);
    return S_OK;
  }

  // What the window shows, as read back, for tests.
  void StoreShown(int dw, int dh, GLenum buffer) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
    glNamedFramebufferReadBuffer(0, buffer);
    glReadnPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size() * 4), pixels.data());
    for (int y = 0; y < dh / 2; ++y)
      std::swap_ranges(pixels.begin() + y * dw, pixels.begin() + (y + 1) * dw, pixels.begin() + (dh - 1 - y) * dw);
    StorePresentedFrame(desc_.OutputWindow, std::move(pixels), static_cast<UINT>(dw), static_cast<UINT>(dh));
  }

  // How the current window's surface keeps what was put on it: a GLX
  // window copies parts of its back buffer to the screen and keeps the
  // rest; an EGL pbuffer is one buffer that a swap leaves as it is. Any
  // other surface may lose it at a swap and is shown whole.
  enum class WindowKeeps { kNothing, kCopiedParts, kOneBuffer };
  WindowKeeps Keeps();

  struct Shown {
    Uint32 window = 0;
    int width = 0, height = 0;
    bool operator==(const Shown& o) const { return window == o.window && width == o.width && height == o.height; }
  };

  struct Glx {
    void* display = nullptr;
    unsigned long drawable = 0;
    void (*copySubBuffer)(void*, unsigned long, int, int, int, int) = nullptr;
  };

  DXGI_SWAP_CHAIN_DESC desc_;
  Ref<Texture2D> back_;
  GLuint readFbo_ = 0;
  // Where and at which size the last whole present put the back buffer.
  Shown shown_;
  // Whether the driver is to take the window's size anew at the next
  // present.
  bool takeAnew_ = false;
  // How the window last presented to keeps its picture (found once).
  Uint32 keepsFor_ = 0;
  WindowKeeps keeps_ = WindowKeeps::kNothing;
  // Whether parts were copied to the window since its last swap.
  bool partsSinceSwap_ = false;
  Glx glx_;
};

SwapChain::WindowKeeps SwapChain::Keeps() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    using GetDisplay = void* (*)();
    using GetContext = void* (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using QueryExtensions = const char* (*)(void*, int);
    using GetDrawable = unsigned long (*)();
    auto display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto context = reinterpret_cast<GetContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto query = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
    auto extensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto drawable = reinterpret_cast<GetDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    auto copy = reinterpret_cast<decltype(Glx::copySubBuffer)>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!display || !context || !query || !extensions || !drawable || !copy) return WindowKeeps::kNothing;
    void* dpy = display();
    int screen = 0;
    constexpr int kGlxScreen = 0x800C;
    if (!dpy || !context() || query(dpy, context(), kGlxScreen, &screen) != 0) return WindowKeeps::kNothing;
    const char* list = extensions(dpy, screen);
    if (!list || !HasWord(list, "GLX_MESA_copy_sub_buffer")) return WindowKeeps::kNothing;
    glx_ = Glx{dpy, drawable(), copy};
    return glx_.drawable != 0 ? WindowKeeps::kCopiedParts : WindowKeeps::kNothing;
  }
  using GetDisplay = void* (*)();
  using GetSurface = void* (*)(int);
  using QuerySurface = unsigned (*)(void*, void*, int, int*);
  auto display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  auto surface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
  auto query = reinterpret_cast<QuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
  if (!display || !surface || !query) return WindowKeeps::kNothing;
  constexpr int kEglDraw = 0x3059, kEglLargestPbuffer = 0x3058;
  // Only a pbuffer answers this attribute; other surfaces leave it.
  int largest = -1;
  void* dpy = display();
  void* drawn = surface(kEglDraw);
  if (!dpy || !drawn || !query(dpy, drawn, kEglLargestPbuffer, &largest) || largest == -1) return WindowKeeps::kNothing;
  return WindowKeeps::kOneBuffer;
}

HRESULT Factory::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) {
  const char* what = "IDXGIFactory::CreateSwapChain";
  if (swapChain) *swapChain = nullptr;
  if (!device || !desc || !swapChain) {
    DebugLine("%s: no device, description or out pointer", what);
    return DXGI_ERROR_INVALID_CALL;
  }
  if (!AsDevice(device) || !GlCore::IfAlive()) {
    DebugLine("%s: not a device of this layer, or not on its thread", what);
    return DXGI_ERROR_INVALID_CALL;
  }
  const DXGI_SWAP_CHAIN_DESC& d = *desc;
  if (d.BufferDesc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || d.BufferCount != 1 ||
      d.SwapEffect != DXGI_SWAP_EFFECT_DISCARD || d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0 || !d.Windowed ||
      d.Flags != 0 || (d.BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT) == 0) {
    DebugLine("%s: only one windowed R8G8B8A8_UNORM render-target buffer, discarded, is supported", what);
    return DXGI_ERROR_INVALID_CALL;
  }
  Ref<SwapChain> chain = Ref<SwapChain>::Adopt(new SwapChain(d));
  UINT width = d.BufferDesc.Width, height = d.BufferDesc.Height;
  if (!chain->WindowSize(what, &width, &height)) return DXGI_ERROR_INVALID_CALL;
  HRESULT hr = chain->MakeBackBuffer(width, height);
  if (FAILED(hr)) return hr;
  *swapChain = chain.get();
  chain->AddRef();
  return S_OK;
}

}  // namespace

IDXGIAdapter* NewAdapter() { return new Adapter; }
IDXGIFactory* NewFactory() { return new Factory; }

}  // namespace pel::d3d11

HRESULT CreateDXGIFactory(REFIID riid, void** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  if (!(riid == IID_IDXGIFactory || riid == IID_IDXGIObject || riid == IID_IUnknown)) {
    pel::d3d11::DebugLine("CreateDXGIFactory: only IDXGIFactory is supported");
    return E_NOINTERFACE;
  }
  *factory = static_cast<IDXGIFactory*>(pel::d3d11::NewFactory());
  return S_OK;
}

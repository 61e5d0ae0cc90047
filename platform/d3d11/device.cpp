// The GL context every device shares, D3D11CreateDevice and the device's
// creation functions.
#include "platform/d3d11/compile.h"
#include "platform/d3d11/internal.h"
#include "platform/d3d11/pipeline.h"
#include "platform/kernel.h"
#include "platform/user/video.h"
#include "platform/user/x_window_loss.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pel::d3d11 {

// Answers Direct3D 11 calls with OpenGL 4.5. D3D11CreateDevice checks its arguments, has
// GlCore::Get make the one GL context on first demand, and then builds a reference-counted Device
// over it. The context rests on a hidden window and moves to another to present, while current_
// records where it is. Get may create the core and reports failure through the last error; IfAlive
// only looks, and answers null at exit or off the owner thread. The device's creation functions
// check descriptions first and then hand them to the shader, layout and state makers.
void DebugLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text - 1, format, args);
  va_end(args);
  std::string line(text);
  line += '\n';
  OutputDebugStringA(line.c_str());
}

// The counter is a local static, so it is ready at the first call, even one from another file's
// static constructor.
std::atomic<long>& LiveObjects() {
  static std::atomic<long> n{0};
  return n;
}
std::atomic<long>& BufferUploads() {
  static std::atomic<long> n{0};
  return n;
}
std::atomic<long>& GlErrors() {
  static std::atomic<long> n{0};
  return n;
}

// ---------------------------------------------------------------------------
// GlCore

namespace {

// Set by the exit handler that Make registers and read by IfAlive, which answers null from then
// on.
std::atomic<bool> exiting{false};

// Errors are counted and logged whatever their severity; other messages are logged only at high
// severity and leave the count alone.
void APIENTRY OnGlMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                          const void*) {
  if (type == GL_DEBUG_TYPE_ERROR) {
    GlErrors().fetch_add(1);
    DebugLine("GL error %u: %s", id, message);
  } else if (severity == GL_DEBUG_SEVERITY_HIGH) {
    DebugLine("GL: %s", message);
  }
}

}  // namespace

struct CoreMaker {
  static GlCore* Make() {
    if (!pel::video::Acquire("D3D11CreateDevice")) return nullptr;
    SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A display without GL 4.5 core is told apart from none (Acquire).
    if (!hidden) {
      DebugLine("D3D11CreateDevice: no GL window: %s", SDL_GetError());
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    // Another client may destroy it as any window of ours, and nothing of
    // the device can go on then: the program ends as for its main window.
    // Watched before the context uses it.
    pel::video::WatchForLoss(hidden);
    // Shared by the failure paths below. Watching stops before the window is destroyed, so that
    // our own destruction is not taken for a loss.
    const auto dropHidden = [hidden] {
      pel::video::StopWatchingForLoss(hidden);
      SDL_DestroyWindow(hidden);
    };
    SDL_GLContext context = SDL_GL_CreateContext(hidden);
    if (!context) {
      DebugLine("D3D11CreateDevice: no GL 4.5 core context: %s", SDL_GetError());
      dropHidden();
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Both parts go into one number for the comparison: 4.5 gives 45 and passes, 4.6 gives 46 and
    // passes, 3.3 gives 33 and is refused.
    if (major * 10 + minor < 45) {
      DebugLine("D3D11CreateDevice: GL %d.%d, 4.5 needed", major, minor);
      SDL_GL_DeleteContext(context);
      dropHidden();
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    auto* core = new GlCore;  // never destroyed: objects may be released at exit
    core->hidden_ = hidden;
    // SDL makes a new context current on the window it was created with, so current_ starts out as
    // the hidden window.
    core->current_ = hidden;
    core->context_ = context;
    // The handler looks the core up through IfAlive at each call instead of holding a pointer, so
    // it does nothing before Get has stored the core and nothing once the process is exiting.
    pel::video::SetSurfaceGoingHandler([](SDL_Window* window) {
      if (GlCore* alive = GlCore::IfAlive()) alive->SurfaceGoing(window);
    });
    // No window is drawn larger than the driver's largest surface.
    GLint renderbuffer = 0, texture = 0, viewport[2] = {};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The tightest of the four limits counts: with 16384 for renderbuffers and textures and a
    // 32768 x 32768 viewport, 16384 is noted.
    pel::video::NoteLargestSurface(std::min({renderbuffer, texture, viewport[0], viewport[1]}));
    const GLubyte* renderer = glGetString(GL_RENDERER);
    core->renderer_ = renderer ? reinterpret_cast<const char*>(renderer) : "OpenGL";
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs OnGlMessage inside the GL call that caused the message, so GlErrors
    // is up to date as soon as that call returns.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnGlMessage, nullptr);
    // Direct3D's conventions: depth 0..1, row 0 at the top of every target.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows of pixels are packed without padding. With GL's default alignment of 4, a row of 3
    // bytes would take 4 and tightly packed data would be read askew.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Process exit may release static holders after the driver is gone.
    std::atexit([] { exiting = true; });
    return core;
  }
};

namespace {
std::mutex coreLock;
GlCore* core = nullptr;
}  // namespace

// Creates the core at the first call. The lock keeps two first calls from making two contexts.
// Once the core exists, only the thread that owns video gets it; others get null with
// ERROR_ACCESS_DENIED.
GlCore* GlCore::Get() {
  std::lock_guard<std::mutex> guard(coreLock);
  if (!core) {
    // A failed attempt leaves core null, so the next call tries again from the start.
    core = CoreMaker::Make();
  } else if (!pel::video::OnOwnerThread()) {
    DebugLine("Direct3D: the device belongs to the thread that started video");
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return core;
}

// For code that must not create a context, such as destructors and the window handler. Unlike Get
// it sets no last error and logs nothing.
GlCore* GlCore::IfAlive() {
  if (exiting || !core || !pel::video::OnOwnerThread()) return nullptr;
  return core;
}

bool GlCore::MakeCurrent(SDL_Window* window) {
  // Every switch costs the driver the window's image (on X a shared-memory
  // segment made anew), so the context stays where it is while it can.
  if (window == current_) return true;
  if (SDL_GL_MakeCurrent(window, context_) != 0) {
    DebugLine("Direct3D: cannot use the window's surface: %s", SDL_GetError());
    // After a failed switch the context goes back to the hidden window, so that current_ is not
    // left naming the window that failed and later GL work has a surface.
    MakeHiddenCurrent();
    return false;
  }
  current_ = window;
  return true;
}

// Makes the driver take the window's surface afresh, for instance after a change of size. Without
// the detour over the hidden window, MakeCurrent would return at once for a window that is already
// current.
bool GlCore::MakeCurrentAnew(SDL_Window* window) {
  if (window != hidden_) MakeHiddenCurrent();
  return MakeCurrent(window);
}

void GlCore::MakeHiddenCurrent() {
  SDL_GL_MakeCurrent(hidden_, context_);
  current_ = hidden_;
}

// Must run before the window is destroyed, so that the context is not left on a dead surface.
// Windows other than the current one need nothing, and the hidden window has no other to give way
// to.
void GlCore::SurfaceGoing(SDL_Window* window) {
  if (window == current_ && window != hidden_) MakeHiddenCurrent();
}

// Framebuffers are made once for each pair of views and found again by the views' addresses. The
// map holds no reference to them, so ForgetView has to run when a view dies; otherwise a new view
// at the same address would get the old framebuffer. The result is 0 if GL rejects the pair, and
// callers must test for it, because 0 names the window's own framebuffer in GL.
GLuint GlCore::Framebuffer(RenderTargetView* rtv, DepthStencilView* dsv) {
  const auto key = std::make_pair(static_cast<const void*>(rtv), static_cast<const void*>(dsv));
  auto it = fbos_.find(key);
  if (it != fbos_.end()) return it->second;
  GLuint fbo = 0;
  glCreateFramebuffers(1, &fbo);
  if (rtv) {
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, rtv->Texture()->gl, 0);
    glNamedFramebufferDrawBuffer(fbo, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferReadBuffer(fbo, GL_COLOR_ATTACHMENT0);
  } else {
    // With depth alone there is no colour attachment, so colour drawing and reading are turned
    // off.
    glNamedFramebufferDrawBuffer(fbo, GL_NONE);
    glNamedFramebufferReadBuffer(fbo, GL_NONE);
  }
  if (dsv) glNamedFramebufferTexture(fbo, GL_DEPTH_STENCIL_ATTACHMENT, dsv->Texture()->gl, 0);
  const GLenum status = glCheckNamedFramebufferStatus(fbo, GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    DebugLine("Direct3D: the render target and depth buffer cannot be used together (GL status 0x%x)", status);
    // A rejected pair is not stored, so asking for it again repeats the attempt and the message.
    glDeleteFramebuffers(1, &fbo);
    return 0;
  }
  fbos_.emplace(key, fbo);
  return fbo;
}

// One view can be part of several pairs, so the whole map is searched. The view must not be null:
// null stands for the empty half of a pair and would match all pairs that lack one.
void GlCore::ForgetView(const void* view) {
  for (auto it = fbos_.begin(); it != fbos_.end();) {
    if (it->first.first == view || it->first.second == view) {
      glDeleteFramebuffers(1, &it->second);
      // erase returns the entry after the removed one, so the loop advances only in the other
      // branch.
      it = fbos_.erase(it);
    } else {
      ++it;
    }
  }
}

// Asks and records in one step: the first call for window 7 returns false and the caller must then
// set the interval; later calls for 7 return true.
bool GlCore::SwapIntervalDone(std::uint32_t windowId) {
  if (std::find(swapIntervalSet_.begin(), swapIntervalSet_.end(), windowId) != swapIntervalSet_.end()) return true;
  swapIntervalSet_.push_back(windowId);
  return false;
}

// ---------------------------------------------------------------------------
// Device

Device::Device(D3D_FEATURE_LEVEL level) : level_(level), context_(this) { LiveObjects().fetch_add(1); }

Device::~Device() { LiveObjects().fetch_sub(1); }

// IUnknown is answered with the ID3D11Device pointer whichever interface was asked, since COM
// compares IUnknown pointers for identity. Each cast comes before the store into void*, because
// the two interfaces may lie at different addresses within the object.
HRESULT Device::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_ID3D11Device) {
    *object = static_cast<ID3D11Device*>(this);
  } else if (riid == IID_IDXGIDevice || riid == IID_IDXGIObject) {
    *object = static_cast<IDXGIDevice*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Device::AddRef() { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }

// The count is kept in a local because the member is gone after the delete.
ULONG Device::Release() {
  const long left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Finds the Device behind any of its interfaces, or null for other objects. The reference that
// QueryInterface added is given back, so the result is borrowed and lasts only as long as the
// caller's own.
Device* AsDevice(IUnknown* unknown) {
  if (!unknown) return nullptr;
  void* p = nullptr;
  if (FAILED(unknown->QueryInterface(IID_ID3D11Device, &p))) return nullptr;
  // The pointer was stored as ID3D11Device, so it must go back through that type before the step
  // down to Device.
  auto* device = static_cast<Device*>(static_cast<ID3D11Device*>(p));
  device->Release();
  return device;
}

void Device::GetImmediateContext(ID3D11DeviceContext** context) {
  if (!context) return;
  // The context is a member of the device, so the reference is taken on the device, which keeps
  // both alive.
  AddRef();
  *context = &context_;
}

// Each successful call makes a new adapter object that the caller must release, so two calls give
// different pointers.
HRESULT Device::GetParent(REFIID riid, void** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!(riid == IID_IDXGIAdapter)) {
    DebugLine("IDXGIDevice::GetParent: only the adapter is the parent");
    return E_NOINTERFACE;
  }
  *parent = NewAdapter();
  return S_OK;
}

HRESULT Device::GetAdapter(IDXGIAdapter** adapter) {
  if (!adapter) return E_POINTER;
  *adapter = NewAdapter();
  return S_OK;
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code,
                                  SIZE_T codeSize, ID3D11InputLayout** layout) {
  if (layout) *layout = nullptr;
  // A count of 0 passes even with a null element list; 32 elements is the most accepted.
  if (!code || codeSize == 0 || (count > 0 && !elements) || count > 32) {
    DebugLine("CreateInputLayout: no shader code or no elements");
    return E_INVALIDARG;
  }
  // All elements are checked before anything is made, so one bad element refuses the whole layout.
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& e = elements[i];
    const bool vertexFormat = e.Format == DXGI_FORMAT_R32G32B32A32_FLOAT || e.Format == DXGI_FORMAT_R32G32B32_FLOAT ||
                              e.Format == DXGI_FORMAT_R32G32_FLOAT || e.Format == DXGI_FORMAT_R32_FLOAT ||
                              e.Format == DXGI_FORMAT_R8G8B8A8_UNORM || e.Format == DXGI_FORMAT_R32_UINT;
    if (!e.SemanticName || e.InputSlot >= 32 || !vertexFormat || e.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA) {
      DebugLine("CreateInputLayout: element %u (%s): slot %u, format %d or class %d not supported", i,
                e.SemanticName ? e.SemanticName : "(null)", e.InputSlot, static_cast<int>(e.Format),
                static_cast<int>(e.InputSlotClass));
      return E_INVALIDARG;
    }
  }
  // The qualified name picks the namespace's function; unqualified, it would find this member
  // instead.
  return pel::d3d11::CreateInputLayout(elements, count, code, codeSize, layout);
}

HRESULT Device::CreateVertexShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                                   ID3D11VertexShader** shader) {
  // Cleared before the checks, so a refused call leaves the caller a null pointer.
  if (shader) *shader = nullptr;
  if (!code || codeSize == 0 || linkage) {
    DebugLine("CreateVertexShader: no code, or class linkage (not supported)");
    return E_INVALIDARG;
  }
  return pel::d3d11::CreateVertexShader(code, codeSize, shader);
}

HRESULT Device::CreatePixelShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                                  ID3D11PixelShader** shader) {
  if (shader) *shader = nullptr;
  if (!code || codeSize == 0 || linkage) {
    DebugLine("CreatePixelShader: no code, or class linkage (not supported)");
    return E_INVALIDARG;
  }
  return pel::d3d11::CreatePixelShader(code, codeSize, shader);
}

namespace {

// The common path of the four state creators; only Obj is named by the caller, the other types
// follow from the arguments. The description is judged before the out pointer, so a bad one gives
// E_INVALIDARG even when no object is wanted, while a valid one then gives S_FALSE.
template <class Obj, class I, class Desc>
HRESULT MakeState(const char* what, const Desc* desc, I** out, bool (*valid)(const Desc&)) {
  if (out) *out = nullptr;
  if (!desc) {
    DebugLine("%s: no description", what);
    return E_INVALIDARG;
  }
  if (!valid(*desc)) return E_INVALIDARG;
  if (!out) return S_FALSE;  // a check only, as Direct3D answers
  *out = new Obj(*desc);
  return S_OK;
}

}  // namespace

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) {
  return MakeState<BlendState>("CreateBlendState", desc, state, &ValidBlend);
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) {
  return MakeState<DepthStencilState>("CreateDepthStencilState", desc, state, &ValidDepthStencil);
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) {
  return MakeState<RasterizerState>("CreateRasterizerState", desc, state, &ValidRasterizer);
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) {
  HRESULT hr = MakeState<SamplerState>("CreateSamplerState", desc, state, &ValidSampler);
  // S_FALSE also counts as success but comes with a null state, so the test is for S_OK exactly.
  // The cast holds because MakeState has just built this type.
  if (hr == S_OK) static_cast<SamplerState*>(*state)->gl = MakeGlSampler(*desc);
  return hr;
}

}  // namespace pel::d3d11

using namespace pel::d3d11;

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT featureLevelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context) {
  if (device) *device = nullptr;
  if (context) *context = nullptr;
  if (sdkVersion != D3D11_SDK_VERSION) {
    DebugLine("D3D11CreateDevice: SDK version %u, 7 expected", sdkVersion);
    return E_INVALIDARG;
  }
  if (flags != 0) {
    DebugLine("D3D11CreateDevice: creation flags 0x%x are not supported", flags);
    return E_INVALIDARG;
  }
  // An adapter goes only with UNKNOWN, and the switch below refuses UNKNOWN without an adapter, so
  // the two must come together.
  if (adapter != nullptr && driverType != D3D_DRIVER_TYPE_UNKNOWN) {
    DebugLine("D3D11CreateDevice: an adapter needs the driver type UNKNOWN");
    return E_INVALIDARG;
  }
  switch (driverType) {
    // Hardware and WARP are treated alike: both end up on the same GL context.
    case D3D_DRIVER_TYPE_HARDWARE:
    case D3D_DRIVER_TYPE_WARP:
      break;
    case D3D_DRIVER_TYPE_UNKNOWN:
      if (adapter) break;
      DebugLine("D3D11CreateDevice: the driver type UNKNOWN needs an adapter");
      return E_INVALIDARG;
    case D3D_DRIVER_TYPE_SOFTWARE:
      DebugLine("D3D11CreateDevice: software rasterizer modules are not supported");
      return E_INVALIDARG;
    default:
      DebugLine("D3D11CreateDevice: driver type %d is not supported (GL only)", static_cast<int>(driverType));
      return DXGI_ERROR_UNSUPPORTED;
  }
  (void)software;

  static const D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                     D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,
                                                     D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};
  if (featureLevels == nullptr) {
    featureLevels = kDefaultLevels;
    // Must match the length of kDefaultLevels. The caller's count is ignored when the list is
    // null.
    featureLevelCount = 6;
  } else if (featureLevelCount == 0) {
    DebugLine("D3D11CreateDevice: an empty list of feature levels");
    return E_INVALIDARG;
  }
  // The first level asked for that GL 4.5 covers: up to 11_0.
  const D3D_FEATURE_LEVEL* level = std::find_if(featureLevels, featureLevels + featureLevelCount,
                                                [](D3D_FEATURE_LEVEL l) { return l <= D3D_FEATURE_LEVEL_11_0; });
  // The caller's order decides, not the highest level: {11_1, 11_0, 10_0} gives 11_0, {10_0, 11_0}
  // gives 10_0, and {11_1} alone ends here.
  if (level == featureLevels + featureLevelCount) {
    DebugLine("D3D11CreateDevice: no feature level up to 11_0 asked for");
    return E_INVALIDARG;
  }

  // Aside while the GL context is made.
  WarmUpHlslCompiler();
  if (!GlCore::Get()) {
    // Read at once, before another call can overwrite it. It tells a call from the wrong thread
    // apart from a display without usable GL.
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : DXGI_ERROR_UNSUPPORTED;
  }
  // Written even when neither device nor context is wanted, so a caller can ask for the level
  // alone and get S_FALSE.
  if (featureLevel) *featureLevel = *level;
  if (!device && !context) return S_FALSE;
  // The device starts with one reference. With both pointers wanted it ends at 2, one for each;
  // with the device alone at 1; with the context alone it goes to 2 and back to 1.
  auto* made = new Device(*level);
  if (context) made->GetImmediateContext(context);
  if (device) {
    *device = made;
  } else {
    made->Release();  // the context keeps it
  }
  return S_OK;
}

/*
 * Carries a window's Direct3D output from creation through resizing to drawn and presented frames.
 * Damage gathers between frames as a list of rectangles plus their bounds; Render takes both and
 * chooses between a whole frame and a series of scissored OnPaint passes. A partial frame builds
 * on the picture already in the back buffer, so a new size or background colour forces a whole
 * one. WM_SIZE adapts viewport, projection and buffers and marks everything damaged, while
 * WM_PAINT draws.
 */
#include "dx/VTR_DX_Window.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_RenderTexture.h"
#include "dx/VTR_DX_State.h"

namespace VTR::DX {

namespace {

RECT ClientRect(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  return r;
}

}  // namespace

// The window is registered by raw pointer, and the shared pointer held here keeps the graphics
// object alive until the destructor has taken the window out again.
Window::Window(std::shared_ptr<Graphics> graphics, std::shared_ptr<void> attachment)
    : graphics_(std::move(graphics)), attachment_(std::move(attachment)) {
  if (graphics_) graphics_->AddWindow(this);
}

Window::~Window() {
  if (graphics_) graphics_->RemoveWindow(this);
}

std::int64_t Window::OnCreate() {
  const RECT r = ClientRect(GetHwnd());
  const float w = static_cast<float>(r.right - r.left);
  const float h = static_cast<float>(r.bottom - r.top);
  viewport_ = std::make_shared<Viewport>(0.0f, 0.0f, w, h, 0.0f, 1.0f);
  // The projection's constant buffer needs the device; without one the
  // window only validates its paints (Create refuses before this anyway).
  if (!GetDevice()) return 0;
  try {
    // The angle is passed in radians: 60 * 3.141592 / 180 is about 1.047.
    projection_ = std::make_shared<Projection>(60.0f * 3.141592f / 180.0f, w / h, 1.0f, 1000.0f);
  } catch (const std::exception&) {
    // An exception must not cross the window procedure: creation fails.
    Core::DebugOutput(L" - VTR::DX::Window::OnCreate()\n");
    return -1;
  }
  // The constant buffer starts as the identity matrix, so without this first Update it would hold
  // no projection until a resize.
  projection_->Update();
  return 0;
}

bool Window::Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) {
  return Create(parent, position, size, false, WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0));
}

bool Window::Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size, bool resizeToClient,
                    WIN::WindowStyle style) {
  ID3D11Device* device = GetDevice().Get();
  if (!device) return false;
  try {
    // The window has to come first: the swap chain needs its handle, and the client size below can
    // only be read from an existing window.
    if (!WIN::Window::Create(parent, position, size, resizeToClient, style)) return false;
    const RECT r = ClientRect(GetHwnd());
    const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    // Render applies the collection in each frame it draws. WM_SIZE changes these same two objects
    // in place, so a resize needs no second Add.
    if (viewport_) collection_.Add(viewport_);
    if (projection_) collection_.Add(projection_);
    swapChain_ = CreateDefaultSwapChain(device, w, h);
    renderTarget_ = CreateDefaultRenderTargetView(device, swapChain_.Get());
    depthStencil_ = CreateDefaultDepthStencilView(device, w, h);
    return true;
  } catch (...) {
    Core::DebugOutput(L" - VTR::DX::Window::Create()\n");
    return false;
  }
}

Core::ComPtr<IDXGISwapChain> Window::CreateDefaultSwapChain(ID3D11Device* device, UINT width, UINT height) {
  Core::ComPtr<IDXGIFactory> factory;
  CreateFactory(factory, device);
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Width = width;
  desc.BufferDesc.Height = height;
  desc.BufferDesc.RefreshRate = {60, 1};
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  // One sample per pixel. The depth texture uses the same value, because Direct3D binds a target
  // and a depth view together only when their sample counts agree.
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = GetHwnd();
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  Core::ComPtr<IDXGISwapChain> chain;
  const HRESULT hr = factory->CreateSwapChain(device, &desc, chain.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    Core::DebugOutput("Failed to create a SwapChain.\n");
    PrintDxgiError(hr);
    throw ExceptionHR(hr, "  - VTR::DX::Window::CreateDefaultSwapChain()\n", "VTR_DX_Window", __LINE__);
  }
  return chain;
}

// The view holds its own reference to the buffer, so the local pointer may go when the method
// returns.
Core::ComPtr<ID3D11RenderTargetView> Window::CreateDefaultRenderTargetView(ID3D11Device* device,
                                                                           IDXGISwapChain* chain) {
  Core::ComPtr<ID3D11Texture2D> buffer;
  HRESULT hr = chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(buffer.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) {
    throw ExceptionHR(hr,
                      "Failed to get the SwapChain buffer.\nVantor :  - "
                      "VTR::DX::Window::CreateDefaultRenderTargetView()\n",
                      "VTR_DX_Window", __LINE__);
  }
  Core::ComPtr<ID3D11RenderTargetView> view;
  hr = device->CreateRenderTargetView(buffer.Get(), nullptr, view.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    throw ExceptionHR(hr,
                      "Failed to create a RenderTargetView.\nVantor :  - "
                      "VTR::DX::Window::CreateDefaultRenderTargetView()\n",
                      "VTR_DX_Window", __LINE__);
  }
  return view;
}

// Width and height must be those of the swap chain's buffer, since a depth view can only be bound
// beside a target of equal size. The returned view keeps the texture alive, so the texture is not
// stored anywhere else.
Core::ComPtr<ID3D11DepthStencilView> Window::CreateDefaultDepthStencilView(ID3D11Device* device, UINT width,
                                                                           UINT height) {
  D3D11_TEXTURE2D_DESC td{};
  td.Width = width;
  td.Height = height;
  td.MipLevels = 1;
  td.ArraySize = 1;
  td.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  td.SampleDesc = {1, 0};
  td.Usage = D3D11_USAGE_DEFAULT;
  td.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  Core::ComPtr<ID3D11Texture2D> texture;
  HRESULT hr = device->CreateTexture2D(&td, nullptr, texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    throw ExceptionHR(hr,
                      "Failed to create a DepthStencilBuffer.\nVantor :  - "
                      "VTR::DX::Window::CreateDefaultDepthStencilView()\n",
                      "VTR_DX_Window", __LINE__);
  }
  D3D11_DEPTH_STENCIL_VIEW_DESC vd{};
  vd.Format = td.Format;
  vd.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  vd.Texture2D.MipSlice = 0;
  Core::ComPtr<ID3D11DepthStencilView> view;
  hr = device->CreateDepthStencilView(texture.Get(), &vd, view.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    throw ExceptionHR(hr,
                      "Failed to create a DepthStencilView.\nVantor :  - "
                      "VTR::DX::Window::CreateDefaultDepthStencilView()\n",
                      "VTR_DX_Window", __LINE__);
  }
  return view;
}

Core::Point2<std::uint16_t> Window::GetBackBufferSize() const {
  DXGI_SWAP_CHAIN_DESC desc{};
  if (!swapChain_ || FAILED(swapChain_->GetDesc(&desc))) return {0, 0};
  // Direct3D 11 allows at most 16384 texels a side, so 16 bits hold any buffer size.
  return {static_cast<std::uint16_t>(desc.BufferDesc.Width), static_cast<std::uint16_t>(desc.BufferDesc.Height)};
}

bool Window::IsBackBufferAtLeast(Core::Point2<std::uint32_t> size) const {
  const Core::Point2<std::uint16_t> have = GetBackBufferSize();
  // Without a swap chain the size reads as (0, 0), so only a request for zero by zero passes.
  return have.x >= size.x && have.y >= size.y;
}

// Errors are thrown and caught inside the method, so its own checks and the throwing view creators
// leave by the same path: a debug line and an HRESULT.
HRESULT Window::RemakeBackBuffer(Core::Point2<std::uint32_t> size) {
  try {
    if (!swapChain_) throw ExceptionHR(E_POINTER, "The SwapChain is invalid.\n", "VTR_DX_Window", __LINE__);
    // Zero is refused here because ResizeBuffers would read it as the window's current client
    // size.
    if (size.x == 0 || size.y == 0) throw ExceptionHR(E_INVALIDARG, "Invalid argument.\n", "VTR_DX_Window", __LINE__);
    DXGI_SWAP_CHAIN_DESC desc{};
    HRESULT hr = swapChain_->GetDesc(&desc);
    if (FAILED(hr)) throw ExceptionHR(hr, "Failed to get the SwapChain description.\n", "VTR_DX_Window", __LINE__);
    if (desc.BufferDesc.Width == size.x && desc.BufferDesc.Height == size.y) return S_OK;
    // The old views stay until the buffers really have the new size.
    hr = swapChain_->ResizeBuffers(desc.BufferCount, size.x, size.y, desc.BufferDesc.Format, desc.Flags);
    if (FAILED(hr)) throw ExceptionHR(hr, "Failed to resize the SwapChain buffers.\n", "VTR_DX_Window", __LINE__);
    renderTarget_.Reset();
    depthStencil_.Reset();
    ID3D11Device* device = GetDevice().Get();
    renderTarget_ = CreateDefaultRenderTargetView(device, swapChain_.Get());
    depthStencil_ = CreateDefaultDepthStencilView(device, size.x, size.y);
    return S_OK;
  } catch (const ExceptionHR& e) {
    Core::DebugOutput(L" - VTR::DX::Window::RemakeBackBuffer()\n");
    return e.GetResult();
  } catch (const std::exception&) {
    Core::DebugOutput(L" - VTR::DX::Window::RemakeBackBuffer()\n");
    return E_FAIL;
  } catch (...) {
    Core::DebugOutput("Some errors occurred : - VTR::DX::Window::RemakeBackBuffer()\n");
    return E_FAIL;
  }
}

namespace {

// More rectangles cost more passes over the tree than their spare area.
constexpr std::size_t kMaxDamageRects = 6;

bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The box around both, gaps included: (0, 0, 10, 10) and (20, 0, 30, 10) give (0, 0, 30, 10).
RECT UnionRect(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

void Window::AddDamage(const RECT& rect, bool invalidate) {
  if (EmptyRect(rect)) return;
  // When a whole frame is already due, the list is of no use and is left alone; the bounds and the
  // paint request below are still needed.
  if (!damageWhole_) MergeDamageRect(damage_, rect, kMaxDamageRects);
  AddCoveredDamage(rect, invalidate);
}

void Window::AddCoveredDamage(const RECT& rect, bool invalidate) {
  if (EmptyRect(rect)) return;
  // The bounds grow by the same rectangle that is invalidated, so TakeDamage can tell this request
  // from one made elsewhere. Leaving them out would turn the next frame into a whole one.
  damageBounds_ = EmptyRect(damageBounds_) ? rect : UnionRect(damageBounds_, rect);
  if (invalidate) ::InvalidateRect(GetHwnd(), &rect, FALSE);
}

void Window::Redraw(bool erase) {
  // Set before the base call, so that a paint it sets off already sees the flag.
  damageWhole_ = true;
  WIN::Window::Redraw(erase);
}

// Empties the pending damage and decides the kind of frame. An empty result means a whole frame,
// not an idle one; a partial frame with nothing to draw returns a single empty rectangle instead.
std::vector<RECT> Window::TakeDamage(Core::Point2<std::uint16_t> size, COLORREF color) {
  std::vector<RECT> list;
  list.swap(damage_);
  const RECT bounds = std::exchange(damageBounds_, RECT{});
  // Empty bounds mean that a frame was asked for without any damage on record, so nothing tells
  // which part is stale. The first frame is whole because damageWhole_ starts out true.
  const bool whole = damageWhole_ || EmptyRect(bounds) || color != paintedColor_ || size.x != paintedSize_.x ||
                     size.y != paintedSize_.y;
  damageWhole_ = false;
  if (whole) return {};
  // An invalidation made past AddDamage (an expose, a test) is not known
  // in detail: the frame is drawn whole.
  RECT update{};
  // The update region is still intact here, as Render validates the window only at its end. With
  // bounds (10, 10, 50, 50), an update rectangle (0, 0, 20, 20) reaches outside them, so the frame
  // is drawn whole.
  if (::GetUpdateRect(GetHwnd(), &update, FALSE) && !EmptyRect(update)) {
    if (update.left < bounds.left || update.top < bounds.top || update.right > bounds.right ||
        update.bottom > bounds.bottom)
      return {};
  }
  std::vector<RECT> clipped;
  // Cuts each rectangle to the buffer: (-5, 10, 20, 30) becomes (0, 10, 20, 30), and one lying
  // wholly outside turns empty and is dropped.
  for (RECT r : list) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, size.x);
    r.bottom = std::min<LONG>(r.bottom, size.y);
    if (!EmptyRect(r)) clipped.push_back(r);
  }
  // Damage wholly outside the buffer or covered: one empty pass keeps the
  // frame partial.
  if (clipped.empty()) clipped.push_back(RECT{0, 0, 0, 0});
  return clipped;
}

void Window::Present(const std::vector<RECT>& passes) {
  // A partial frame puts only what it drew on the window, where the window
  // keeps the rest.
  Core::ComPtr<IDXGISwapChain1> chain;
  if (!passes.empty() && SUCCEEDED(swapChain_->QueryInterface(
                             IID_IDXGISwapChain1, reinterpret_cast<void**>(chain.ReleaseAndGetAddressOf())))) {
    std::vector<RECT> dirty;
    for (const RECT& r : passes)
      if (!EmptyRect(r)) dirty.push_back(r);
    // A count of zero would tell DXGI that the whole frame changed. Render avoids that by not
    // presenting when every pass is empty.
    DXGI_PRESENT_PARAMETERS parameters{static_cast<UINT>(dirty.size()), dirty.data(), nullptr, nullptr};
    chain->Present1(0, 0, &parameters);
    return;
  }
  // Reached for a whole frame, and also for a partial one when the swap chain lacks the newer
  // interface; the entire buffer is then presented. The interval of 0 does not wait for the
  // vertical blank.
  swapChain_->Present(0, 0);
}

std::int64_t Window::Render() {
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  // Nothing to draw into: also after a failed resize left no target view.
  if (!swapChain_ || !GetDevice() || !context || !renderTarget_) return 0;
  // Must come before TakeDamage below, or what derived windows report here would miss this frame.
  OnCollectDamage();
  ID3D11RenderTargetView* target = renderTarget_.Get();
  context->OMSetRenderTargets(1, &target, depthStencil_.Get());
  OnPreRender();
  collection_.Apply(context);
  const COLORREF c = GetColorBG();
  // A COLORREF keeps red in its lowest byte: 0x000080FF gives red 1.0, green about 0.502 and blue
  // 0.
  const float color[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f};
  const Core::Point2<std::uint16_t> size = GetBackBufferSize();
  std::vector<RECT> passes = TakeDamage(size, c);
  for (const RECT& r : passes) {
    // If one rectangle can't be cleared by itself, the frame falls back to a whole one. Rectangles
    // cleared before that do no harm, because the full clear below covers them.
    if (!ClearTargetRect(target, r, color)) {
      passes.clear();
      break;
    }
  }
  // Stencil too: no pass keeps stencil across frames, and a whole clear is
  // cheaper than one that must keep the stencil bits of every pixel. A
  // partial frame resets depth and stencil only where its passes draw:
  // each pass then starts on the depth a whole frame starts on.
  if (depthStencil_ && (passes.empty() || !ResetDepthRects(passes)))
    context->ClearDepthStencilView(depthStencil_.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
  std::int64_t result = 0;
  painting_ = true;
  if (passes.empty()) {
    context->ClearRenderTargetView(target, color);
    paintClip_ = RECT{0, 0, size.x, size.y};
    result = OnPaint();
  } else {
    for (const RECT& r : passes) {
      // The placeholder for fully covered damage is skipped, so OnPaint doesn't run and the result
      // stays 0.
      if (EmptyRect(r)) continue;
      paintClip_ = r;
      const D3D11_RECT scissor = r;
      // OnPaint may draw anywhere, and the scissor rectangle confines it to this pass. It only
      // works with a rasterizer state that scissors, so the frame clip is on during the call and
      // off right after it, before anything else applies a state. With several passes the result
      // of the last one is returned.
      context->RSSetScissorRects(1, &scissor);
      SetFrameClip(true);
      result = OnPaint();
      SetFrameClip(false);
    }
  }
  painting_ = false;
  // Placeholders stay in the list, so a partial frame that drew nothing still counts as partial in
  // WasPartialPaint.
  lastRects_ = passes;
  // Colour and size are recorded for TakeDamage, which compares them with the next frame's to see
  // whether the kept picture can still be built on.
  paintedColor_ = c;
  paintedSize_ = size;
  // A partial frame whose damage was all covered drew nothing: the window
  // shows that picture already.
  if (passes.empty() || !std::all_of(passes.begin(), passes.end(), EmptyRect)) Present(passes);
  ::ValidateRect(GetHwnd(), nullptr);
  // What was asked for while drawing is as good as drawn, as the
  // validation above says.
  damage_.clear();
  // damageWhole_ is left alone here: TakeDamage cleared it before drawing, so a DamageWhole call
  // made during OnPaint still holds for the next frame.
  damageBounds_ = RECT{};
  return result;
}

std::int64_t Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // A minimised window has an empty client area. Leaving early keeps the buffers at their last
      // size and spares the projection an aspect of zero by zero.
      if (wParam == SIZE_MINIMIZED) return Render();
      const RECT r = ClientRect(GetHwnd());
      const auto w = static_cast<std::uint32_t>(r.right - r.left), h = static_cast<std::uint32_t>(r.bottom - r.top);
      if (viewport_) viewport_->SetSize(static_cast<float>(w), static_cast<float>(h));
      if (projection_) {
        projection_->SetAspect(static_cast<float>(w), static_cast<float>(h));
        projection_->Update();
      }
      // A WM_SIZE that arrives before Create has made the swap chain changes only the viewport and
      // projection.
      if (GetDevice() && swapChain_) RemakeBackBuffer({w, h});
      // Set even when the buffer size did not change, so the frame after a WM_SIZE doesn't rely on
      // the old picture.
      DamageWhole();
      return WIN::Window::WndProc(message, wParam, lParam);
    }
    case WM_PAINT:
      // Windows repeats WM_PAINT while the update region is not empty; the ValidateRect at the end
      // of a drawn frame is what settles the request, in place of BeginPaint.
      return Render();
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // With an attachment, these input messages are answered here and never reach the base class.
      if (attachment_) return 0;
      break;
    default:
      break;
  }
  return WIN::Window::WndProc(message, wParam, lParam);
}

// WIN::Window is a virtual base, so the most derived class constructs it; the explicit call here
// decides its argument when that class is FrameEvent.
FrameEvent::FrameEvent(std::shared_ptr<Graphics> graphics, std::shared_ptr<void> attachment)
    : WIN::Window(false), WIN::FrameEvent(), DX::Window(std::move(graphics), std::move(attachment)) {}

}  // namespace VTR::DX

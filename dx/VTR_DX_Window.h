// The Direct3D window: a Win32 window with a swap chain, a render-target
// and a depth-stencil view, a viewport and a projection. WM_PAINT renders a
// frame (targets, render collection, clear, OnPaint, Present); WM_SIZE
// follows the client size. FrameEvent joins it with the application frame.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Point.h"
#include "dx/VTR_DX_RenderFragment.h"
#include "win/VTR_WIN_Frame.h"

namespace VTR::DX {

class Graphics;
class Viewport;
class Projection;

class Window : public virtual WIN::Window {
 public:
  // Registers the window with the graphics object; the destructor takes it
  // out again, so the list never hands out a dead window.
  Window(std::shared_ptr<Graphics> graphics, std::shared_ptr<void> attachment);
  ~Window() override;

  // One frame; the result of OnPaint, or 0 when there is nothing to draw
  // into (no swap chain, device, context or render-target view).
  virtual std::int64_t Render();
  // After the targets are bound, before the render collection is applied.
  virtual void OnPreRender() {}
  virtual std::shared_ptr<Graphics> GetGraphics() const { return graphics_; }
  virtual std::shared_ptr<void> GetAttachment() const { return attachment_; }
  virtual std::shared_ptr<Viewport> GetViewport() const { return viewport_; }
  virtual std::shared_ptr<Projection> GetProjection() const { return projection_; }
  virtual Core::ComPtr<IDXGISwapChain> GetSwapChain() const { return swapChain_; }
  virtual Core::ComPtr<ID3D11RenderTargetView> GetRenderTargetView() const { return renderTarget_; }
  virtual Core::ComPtr<ID3D11DepthStencilView> GetDepthStencilView() const { return depthStencil_; }
  // The swap chain's buffer size; (0, 0) without one.
  virtual Core::Point2<std::uint16_t> GetBackBufferSize() const;
  virtual bool IsBackBufferAtLeast(Core::Point2<std::uint32_t> size) const;
  // New buffers and views of this size; S_OK without work for the same size.
  // Failures come back as the HRESULT with a debug line; a failed resize
  // keeps the old buffers and views.
  virtual HRESULT RemakeBackBuffer(Core::Point2<std::uint32_t> size);

  std::int64_t OnCreate() override;
  std::int64_t OnEraseBackground(HDC dc) override { return 1; }
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // An overlapped window (WS_OVERLAPPEDWINDOW), sized as a window.
  bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) override;
  // False without a device; otherwise makes the window, then the swap chain
  // and views at the client size.
  bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size, bool resizeToClient,
              WIN::WindowStyle style);

  // Each returns the object or throws ExceptionHR.
  Core::ComPtr<IDXGISwapChain> CreateDefaultSwapChain(ID3D11Device* device, UINT width, UINT height);
  Core::ComPtr<ID3D11RenderTargetView> CreateDefaultRenderTargetView(ID3D11Device* device, IDXGISwapChain* chain);
  Core::ComPtr<ID3D11DepthStencilView> CreateDefaultDepthStencilView(ID3D11Device* device, UINT width, UINT height);

 protected:
  RenderCollection& GetRenderCollection() { return collection_; }

 private:
  std::shared_ptr<Graphics> graphics_;
  std::shared_ptr<void> attachment_;
  std::shared_ptr<Viewport> viewport_;
  std::shared_ptr<Projection> projection_;
  RenderCollection collection_;
  Core::ComPtr<IDXGISwapChain> swapChain_;
  Core::ComPtr<ID3D11RenderTargetView> renderTarget_;
  Core::ComPtr<ID3D11DepthStencilView> depthStencil_;
};

// The application frame with a Direct3D window: one WIN::Window part shared
// by both sides. Destroying its window ends the message loop.
class FrameEvent : public WIN::FrameEvent, public Window {
 public:
  FrameEvent(std::shared_ptr<Graphics> graphics, std::shared_ptr<void> attachment);

  std::int64_t OnCreate() override { return Window::OnCreate(); }
  std::int64_t OnSize(int& type) override { return 0; }
  std::int64_t OnDestroy() override { return 1; }
  std::int64_t OnPaint() override { return 0; }
  std::int64_t OnEraseBackground(HDC dc) override { return 1; }
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    return Window::WndProc(message, wParam, lParam);
  }
  const char* GetClassNameA() const override { return WIN::MdiWindow::GetClassNameA(); }
  const wchar_t* GetClassNameW() const override { return WIN::MdiWindow::GetClassNameW(); }
  bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) override {
    return Window::Create(parent, position, size);
  }
  using Window::Create;
};

}  // namespace VTR::DX

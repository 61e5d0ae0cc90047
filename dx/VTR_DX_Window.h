// The Direct3D window: a Win32 window with a swap chain, a render-target
// and a depth-stencil view, a viewport and a projection. WM_PAINT renders a
// frame (targets, render collection, clear, OnPaint, Present); WM_SIZE
// follows the client size. FrameEvent joins it with the application frame.
//
// The back buffer keeps the last frame's picture, so a frame whose damage is
// known draws again only the damaged rectangles: each is cleared and then
// drawn by one OnPaint pass scissored to it. Whatever is not known (the first
// frame, a resize, a whole-window invalidation, a new background colour)
// draws the whole client area.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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

  // Damage: a client rectangle the next Render draws again; with invalidate
  // a paint is asked for too (else it waits for the next one).
  void AddDamage(const RECT& rect, bool invalidate);
  // A client rectangle that changed but shows nothing new (opaque content
  // drawn above covers it): it keeps the frame partial and draws nothing.
  void AddCoveredDamage(const RECT& rect, bool invalidate);
  // The next Render draws the whole client area.
  void DamageWhole() { damageWhole_ = true; }
  bool IsDamageWhole() const { return damageWhole_; }
  // The whole window is invalidated and drawn whole.
  void Redraw(bool erase) override;
  // True inside Render's OnPaint passes.
  bool IsPainting() const { return painting_; }
  // The rectangle the current OnPaint pass draws (client pixels, right and
  // bottom exclusive); the whole client area in a whole frame.
  const RECT& GetPaintClip() const { return paintClip_; }
  // Whether the last Render drew only its damage, and the rectangles it
  // drew (none after a whole frame).
  bool WasPartialPaint() const { return !lastRects_.empty(); }
  const std::vector<RECT>& GetLastPaintRects() const { return lastRects_; }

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
  // At the start of Render, before the damage is read: derived windows add
  // what changed since the last frame.
  virtual void OnCollectDamage() {}

 private:
  // The damaged rectangles inside the back buffer, or none when the frame
  // must be drawn whole.
  std::vector<RECT> TakeDamage(Core::Point2<std::uint16_t> size, COLORREF color);
  // The frame on the window: whole, or the passes of a partial frame.
  void Present(const std::vector<RECT>& passes);

  std::shared_ptr<Graphics> graphics_;
  std::shared_ptr<void> attachment_;
  std::shared_ptr<Viewport> viewport_;
  std::shared_ptr<Projection> projection_;
  RenderCollection collection_;
  Core::ComPtr<IDXGISwapChain> swapChain_;
  Core::ComPtr<ID3D11RenderTargetView> renderTarget_;
  Core::ComPtr<ID3D11DepthStencilView> depthStencil_;
  std::vector<RECT> damage_;
  // The bounds of all damage asked for, covered or not.
  RECT damageBounds_{};
  bool damageWhole_ = true;
  bool painting_ = false;
  RECT paintClip_{};
  std::vector<RECT> lastRects_;
  // What the kept picture was drawn with.
  COLORREF paintedColor_ = 0;
  Core::Point2<std::uint16_t> paintedSize_;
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

#include "tests/guc/GucTestFrame.h"

#include <chrono>
#include <cstring>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_State.h"
#include "platform/testing.h"

namespace guctest {

std::shared_ptr<VTR::DX::Graphics> SharedGraphics() {
  static std::shared_ptr<VTR::DX::Graphics> graphics = [] {
    auto g = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = g.get();
      if (!g->Create(desc)) return std::shared_ptr<VTR::DX::Graphics>();
    }
    return g;
  }();
  return graphics;
}

std::shared_ptr<VTR::DX::FontDrawManager> SharedFont() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font =
      std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
  return font;
}

std::int64_t TestFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++paints;
  return FrameEvent::WndProc(message, wParam, lParam);
}

std::int64_t TestFrame::OnPaint() {
  const std::int64_t r = FrameEvent::OnPaint();
  if (!keepPixels) return r;
  // Before Present: what the pass drew, copied through a staging texture.
  VTR::Core::ComPtr<ID3D11Texture2D> back;
  if (FAILED(
          GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
    return r;
  D3D11_TEXTURE2D_DESC d;
  back->GetDesc(&d);
  d.Usage = D3D11_USAGE_STAGING;
  d.BindFlags = 0;
  d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Device* device = VTR::DX::GetDevice().Get();
  ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
  VTR::Core::ComPtr<ID3D11Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&d, nullptr, staging.ReleaseAndGetAddressOf()))) return r;
  context->CopyResource(staging.Get(), back.Get());
  D3D11_MAPPED_SUBRESOURCE m{};
  if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m))) return r;
  width = d.Width;
  height = d.Height;
  pixels.assign(static_cast<std::size_t>(d.Width) * d.Height, 0);
  for (UINT y = 0; y < d.Height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * d.Width], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch,
                d.Width * 4);
  context->Unmap(staging.Get(), 0);
  return r;
}

void GucFrameTest::SetUp() {
  std::shared_ptr<VTR::DX::Graphics> graphics = SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  // The frame's set-up binds the device and the font process-wide; the tests
  // of components without a frame expect neither, so both are put back.
  previousDevice_ = *VTR::GUC::GetDeviceSlot();
  previousFont_ = VTR::GUC::GetSharedFontDrawManagerCopy();
  liveWindowsAtStart_ = static_cast<long>(pel::LiveWindowCount());
  glErrorsAtStart_ = pel::D3DGlErrors();
  frame_ = std::make_shared<TestFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kClientWidth, kClientHeight}, true,
                             VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_EQ(kClientWidth, frame_->GetClientSize().x);
  ASSERT_EQ(kClientHeight, frame_->GetClientSize().y);
  ASSERT_TRUE(frame_->InitializeLayers(graphics, SharedFont(), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
}

void GucFrameTest::TearDown() {
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  // Whatever the frame left queued (its closing WM_QUIT among it) goes.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  // The context's bindings hold the frame's views: the next test starts
  // without them.
  VTR::DX::GetDeviceContext()->ClearState();
  VTR::GUC::Component::SetFocus(nullptr);
  VTR::GUC::ReleaseCapture();
  VTR::GUC::SetDevice(previousDevice_);
  VTR::GUC::SetFontManager(previousFont_);
  EXPECT_EQ(liveWindowsAtStart_, static_cast<long>(pel::LiveWindowCount())) << "windows left alive";
  EXPECT_EQ(glErrorsAtStart_, pel::D3DGlErrors()) << "GL reported errors";
}

std::shared_ptr<VTR::GUC::Component> GucFrameTest::Level0() const { return Layer(0); }

void GucFrameTest::PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    DispatchMessageW(&m);
  }
}

void GucFrameTest::PumpFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (pel::WaitMessageFor(static_cast<DWORD>(left.count()))) PumpPending();
  }
  PumpPending();
}

void GucFrameTest::MouseMove(int x, int y) { SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void GucFrameTest::MouseDown(int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONDOWN : button == 1 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
  const WPARAM keys = button == 0 ? MK_LBUTTON : button == 1 ? MK_MBUTTON : MK_RBUTTON;
  SendMessageW(Hwnd(), msg, keys, MAKELPARAM(x, y));
}

void GucFrameTest::MouseUp(int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONUP : button == 1 ? WM_MBUTTONUP : WM_RBUTTONUP;
  SendMessageW(Hwnd(), msg, 0, MAKELPARAM(x, y));
}

void GucFrameTest::Wheel(int delta, WORD keys) {
  // The point of a wheel message is in screen coordinates; the frame does
  // not read it.
  SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
}

void GucFrameTest::KeyDown(UINT key) { SendMessageW(Hwnd(), WM_KEYDOWN, key, 1); }
void GucFrameTest::KeyUp(UINT key) { SendMessageW(Hwnd(), WM_KEYUP, key, 0xC0000001); }
void GucFrameTest::Char(wchar_t ch) { SendMessageW(Hwnd(), WM_CHAR, static_cast<WPARAM>(ch), 1); }

std::vector<std::uint32_t> GucFrameTest::Paint() {
  frame_->keepPixels = true;
  frame_->pixels.clear();
  frame_->Render();
  frame_->keepPixels = false;
  EXPECT_EQ(static_cast<UINT>(kClientWidth), frame_->width);
  EXPECT_EQ(static_cast<UINT>(kClientHeight), frame_->height);
  return frame_->pixels;
}

}  // namespace guctest

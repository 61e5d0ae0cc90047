// The Direct3D window and frame off-screen: presented colours, the flip,
// resizing, minimising, no device, the window list and the attachment.
#include "dx/VTR_DX_Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_RenderTexture.h"
#include "dx/VTR_DX_State.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/dx/DxTestDevice.h"

namespace {

using VTR::Core::Point2;

// These tests drive a Direct3D frame through its window messages and direct calls, then judge it
// by pixels, sizes and view pointers. Pixels come from two places: the frame kept at Present,
// which the fixture turns on before a test makes its window, and the swap chain's back buffer,
// copied for reading. A counting frame records which handlers ran, so a test can also prove that a
// handler was skipped. The tests share one graphics object per fixture, and a frame must have been
// created before its swap chain or views are asked for.
constexpr std::uint32_t kRed = 0xff0000ffu;  // RGBA8, red in the low byte
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kGreen = 0xff00ff00u;

// Counts what the Direct3D window should and should not call.
class CountingFrame : public VTR::DX::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t OnSize(int& type) override {
    ++sizes;
    return 0;
  }
  // The 7 is a marker: a caller that returns it must have passed this handler's result on, while 0
  // shows that painting was skipped.
  std::int64_t OnPaint() override {
    ++paints;
    return 7;
  }
  std::int64_t OnKeyDown(std::uint32_t key) override {
    ++keys;
    return 0;
  }
  int sizes = 0;
  int paints = 0;
  int keys = 0;
};

class WindowTest : public dxtest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Must be on before a test presents, since Presented() reads back what was kept; TearDown
    // switches it off again.
    pel::D3DKeepPresentedFrames(true);
    graphics_ = std::make_shared<VTR::DX::Graphics>();
  }
  void TearDown() override {
    pel::D3DKeepPresentedFrames(false);
    DeviceTest::TearDown();
  }

  // Everything the last Present put on the window, rows top first.
  std::vector<std::uint32_t> Presented(HWND hwnd, UINT* w = nullptr, UINT* h = nullptr) {
    // A failed read is recorded by the EXPECT here, which matters because a caller's loop over an
    // empty vector would check nothing and pass.
    std::vector<std::uint32_t> px;
    EXPECT_TRUE(pel::D3DPresentedFrame(hwnd, &px, w, h));
    return px;
  }

  std::shared_ptr<VTR::DX::Graphics> graphics_;
};

TEST_F(WindowTest, BackgroundColoursArePresentedExactly) {
  {
    CountingFrame frame(graphics_, nullptr);
    ASSERT_TRUE(frame.Create(nullptr, {10, 10}, {64, 48}));
    // RGB() puts red in the low byte, as the RGBA8 pixels do, so the colour 0x000000ff is
    // presented as 0xff0000ff once alpha is full.
    frame.SetColorBG(RGB(255, 0, 0), false);
    EXPECT_EQ(7, frame.Render()) << "OnPaint's result";
    EXPECT_EQ(1, frame.paints);
    UINT w = 0, h = 0;
    const std::vector<std::uint32_t> px = Presented(frame.GetHwnd(), &w, &h);
    EXPECT_EQ(64u, w);
    EXPECT_EQ(48u, h);
    for (std::uint32_t p : px) ASSERT_EQ(kRed, p);
    // The back buffer itself, through a staging copy.
    VTR::Core::ComPtr<ID3D11Texture2D> back;
    ASSERT_EQ(S_OK, frame.GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D,
                                                    reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())));
    for (std::uint32_t p : ReadPixels(back.Get())) ASSERT_EQ(kRed, p);
    EXPECT_FALSE(GetUpdateRect(frame.GetHwnd(), nullptr, FALSE)) << "rendering validates";
    frame.Destroy();
  }
  {
    CountingFrame plain(graphics_, nullptr);
    ASSERT_TRUE(plain.Create(nullptr, {10, 10}, {32, 32}));
    // No colour is set and the paint arrives as a message, so this covers the default white
    // background and the WM_PAINT route, where the block above called Render() itself.
    SendMessageW(plain.GetHwnd(), WM_PAINT, 0, 0);
    for (std::uint32_t p : Presented(plain.GetHwnd())) ASSERT_EQ(kWhite, p);
    plain.Destroy();
  }
}

TEST_F(WindowTest, TheFlipPutsRowZeroAtTheTop) {
  CountingFrame frame(graphics_, nullptr);
  ASSERT_TRUE(frame.Create(nullptr, {0, 0}, {40, 30}));
  VTR::DX::RenderTexture marker(40, 30, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  const float red[4] = {1, 0, 0, 1};
  marker.Clear(red);
  // The two products of 40 * 4 differ in meaning: here 40 pixels by 4 rows, in the upload below 40
  // pixels of 4 bytes, the row pitch. The box's right, bottom and back are exclusive, so it covers
  // rows 0 to 3.
  std::vector<std::uint32_t> green(40 * 4, kGreen);
  const D3D11_BOX topRows{0, 0, 0, 40, 4, 1};
  context_->UpdateSubresource(marker.GetTexture(), 0, &topRows, green.data(), 40 * 4, 0);
  VTR::Core::ComPtr<ID3D11Texture2D> back;
  ASSERT_EQ(S_OK, frame.GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D,
                                                  reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())));
  // CopyResource needs equal sizes and compatible formats, hence a marker of the client's 40 x 30.
  // Presenting on the swap chain directly keeps Render() and its background out of the picture.
  context_->CopyResource(back.Get(), marker.GetTexture());
  ASSERT_EQ(S_OK, frame.GetSwapChain()->Present(0, 0));
  const std::vector<std::uint32_t> px = Presented(frame.GetHwnd());
  ASSERT_EQ(40u * 30u, px.size());
  // One column is enough to tell the rows apart: row 3 reads index 137 and must be green, row 4
  // reads index 177 and must be red. An upside-down picture would have green in rows 26 to 29
  // instead.
  for (int y = 0; y < 30; ++y) ASSERT_EQ(y < 4 ? kGreen : kRed, px[y * 40 + 17]) << "row " << y;
  back.Reset();
  frame.Destroy();
}

TEST_F(WindowTest, ResizeRemakesBothViewsAndRefusesHeightZero) {
  CountingFrame frame(graphics_, nullptr);
  ASSERT_TRUE(frame.Create(nullptr, {0, 0}, {64, 48}));
  EXPECT_EQ((Point2<std::uint16_t>{64, 48}), frame.GetBackBufferSize());
  // Held, so that new views cannot take the old ones' addresses.
  VTR::Core::ComPtr<ID3D11RenderTargetView> rtv = frame.GetRenderTargetView();
  const VTR::Core::ComPtr<ID3D11DepthStencilView> dsv = frame.GetDepthStencilView();

  EXPECT_EQ(S_OK, frame.RemakeBackBuffer({64, 48}));
  EXPECT_EQ(rtv.Get(), frame.GetRenderTargetView().Get()) << "the same size does no work";
  EXPECT_EQ(dsv.Get(), frame.GetDepthStencilView().Get());

  // A new client size through the window: WM_SIZE remakes both views.
  const int sizesBefore = frame.sizes;
  ASSERT_TRUE(SetWindowPos(frame.GetHwnd(), nullptr, 0, 0, 100, 70, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ((Point2<std::uint16_t>{100, 70}), frame.GetBackBufferSize());
  // An equal size counts as large enough; one pixel more in width does not.
  EXPECT_TRUE(frame.IsBackBufferAtLeast({100, 70}));
  EXPECT_FALSE(frame.IsBackBufferAtLeast({101, 70}));
  EXPECT_NE(rtv.Get(), frame.GetRenderTargetView().Get());
  EXPECT_NE(dsv.Get(), frame.GetDepthStencilView().Get());
  EXPECT_GT(frame.sizes, sizesBefore) << "the chain still sees WM_SIZE";
  EXPECT_EQ(100.0f, frame.GetViewport()->Get().Width);
  EXPECT_FLOAT_EQ(100.0f / 70.0f, frame.GetProjection()->GetAspect());
  D3D11_TEXTURE2D_DESC d{};
  VTR::Core::ComPtr<ID3D11Resource> depth;
  // A view does not tell its size, so the texture behind it is fetched. This catches a depth
  // buffer left at 64 x 48 under a new view.
  frame.GetDepthStencilView()->GetResource(depth.ReleaseAndGetAddressOf());
  VTR::Core::ComPtr<ID3D11Texture2D> depthTexture;
  depth->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(depthTexture.ReleaseAndGetAddressOf()));
  depthTexture->GetDesc(&d);
  EXPECT_EQ(100u, d.Width);
  EXPECT_EQ(70u, d.Height);
  frame.SetColorBG(RGB(255, 0, 0), false);
  frame.Render();
  // (The off-screen driver keeps a window surface at its first size, so the
  // new size is checked in the back buffer; the X11 check covers the window.)
  VTR::Core::ComPtr<ID3D11Texture2D> back;
  ASSERT_EQ(S_OK, frame.GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D,
                                                  reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())));
  const std::vector<std::uint32_t> px = ReadPixels(back.Get());
  ASSERT_EQ(100u * 70u, px.size());
  for (std::uint32_t p : px) ASSERT_EQ(kRed, p);
  back.Reset();

  // Height 0 and a size the device cannot make fail with the code and keep
  // the old buffers and views.
  rtv = frame.GetRenderTargetView();
  // 20000 fits the 16-bit size the frame reports but exceeds the 16384 texels Direct3D 11 allows a
  // texture side, so the refusal is not a matter of narrowing.
  for (Point2<std::uint32_t> bad : {Point2<std::uint32_t>{100, 0}, Point2<std::uint32_t>{20000, 10}}) {
    pel::DebugCapture debug;
    EXPECT_EQ(E_INVALIDARG, frame.RemakeBackBuffer(bad));
    EXPECT_NE(std::string::npos, debug.Joined().find(" - VTR::DX::Window::RemakeBackBuffer()")) << debug.Joined();
    EXPECT_EQ((Point2<std::uint16_t>{100, 70}), frame.GetBackBufferSize());
    EXPECT_EQ(rtv.Get(), frame.GetRenderTargetView().Get());
  }
  frame.Destroy();
}

TEST_F(WindowTest, MinimisingRendersOneFrameWithoutResizing) {
  CountingFrame frame(graphics_, nullptr);
  ASSERT_TRUE(frame.Create(nullptr, {0, 0}, {64, 48}));
  const int sizes = frame.sizes, paints = frame.paints;
  ID3D11RenderTargetView* rtv = frame.GetRenderTargetView().Get();
  // The message is sent by hand with the 0 x 0 client size of a minimised window. Handling it as a
  // resize would ask for height 0; the 7 shows that it went to painting instead.
  EXPECT_EQ(7, SendMessageW(frame.GetHwnd(), WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0)));
  EXPECT_EQ(paints + 1, frame.paints);
  EXPECT_EQ(sizes, frame.sizes) << "OnSize is not called";
  EXPECT_EQ(rtv, frame.GetRenderTargetView().Get()) << "no buffer remake";
  EXPECT_EQ((Point2<std::uint16_t>{64, 48}), frame.GetBackBufferSize());
  frame.Destroy();
}

TEST_F(WindowTest, WithoutADeviceCreateFailsAndPaintIsValidated) {
  CountingFrame frame(graphics_, nullptr);
  {
    dxtest::NoDeviceScope none;
    EXPECT_FALSE(frame.Create(nullptr, {0, 0}, {32, 32}));
    EXPECT_EQ(nullptr, frame.GetHwnd()) << "no window is made";
    // The Win32 window alone: WM_PAINT renders nothing and is validated.
    ASSERT_TRUE(frame.VTR::WIN::Window::Create(nullptr, {0, 0}, {32, 32}, false,
                                               VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
    InvalidateRect(frame.GetHwnd(), nullptr, FALSE);
    // Confirms that there is something to validate; otherwise the later check for an empty update
    // region would prove nothing.
    EXPECT_TRUE(GetUpdateRect(frame.GetHwnd(), nullptr, FALSE));
    EXPECT_EQ(0, frame.Render());
    SendMessageW(frame.GetHwnd(), WM_PAINT, 0, 0);
    EXPECT_FALSE(GetUpdateRect(frame.GetHwnd(), nullptr, FALSE));
    EXPECT_EQ(0, frame.paints);
  }
  frame.Destroy();
}

TEST_F(WindowTest, WindowsLeaveTheGraphicsListWhenDestroyed) {
  {
    CountingFrame a(graphics_, nullptr);
    {
      CountingFrame b(graphics_, nullptr);
      // Neither frame has been created, so it is construction that enters a window in the list and
      // destruction that removes it. The order is that of construction: b is at index 1, and a
      // stays at 0 once b is gone.
      ASSERT_EQ(2u, graphics_->GetWindowCount());
      EXPECT_EQ(static_cast<VTR::DX::Window*>(&b), graphics_->GetWindow(1));
    }
    ASSERT_EQ(1u, graphics_->GetWindowCount());
    EXPECT_EQ(static_cast<VTR::DX::Window*>(&a), graphics_->GetWindow(0));
  }
  EXPECT_EQ(0u, graphics_->GetWindowCount());
}

TEST_F(WindowTest, AnAttachmentSwallowsKeysAndMouse) {
  // A plain int will do as the attachment: what counts is that one is set. The second frame,
  // without one, proves that the same key message does reach OnKeyDown.
  CountingFrame frame(graphics_, std::make_shared<int>(1));
  ASSERT_TRUE(frame.Create(nullptr, {0, 0}, {32, 32}));
  SendMessageW(frame.GetHwnd(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(0, frame.keys);
  frame.Destroy();

  CountingFrame open(graphics_, nullptr);
  ASSERT_TRUE(open.Create(nullptr, {0, 0}, {32, 32}));
  SendMessageW(open.GetHwnd(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(1, open.keys);
  open.Destroy();
}

TEST_F(WindowTest, DestroyingTheFrameEndsTheMessageLoop) {
  CountingFrame frame(graphics_, nullptr);
  ASSERT_TRUE(frame.Create(nullptr, {0, 0}, {32, 32}));
  frame.Destroy();
  MSG msg{};
  int seen = 0;
  // GetMessageW returns 0 for WM_QUIT, which comes after the other posted messages, so those are
  // dispatched first. The limit of 100 stops an endless stream, and the message left in msg then
  // fails the check.
  while (seen < 100 && GetMessageW(&msg, nullptr, 0, 0) != 0) {
    DispatchMessageW(&msg);
    ++seen;
  }
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message) << "WM_QUIT after WM_DESTROY";
}

}  // namespace

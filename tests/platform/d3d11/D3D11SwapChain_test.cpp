// Swap chains on real (off-screen) windows: what is refused, the flipped
// and stretched Present, buffer resizing and a window that goes away.
#include "platform/d3d11.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SwapChainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"PelSwapChainTest";
    RegisterClassExW(&wc);
  }
  void SetUp() override {
    live_ = pel::D3DLiveObjects();
    glErrors_ = pel::D3DGlErrors();
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device_, nullptr, &context_));
    ASSERT_EQ(S_OK, CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory_)));
    hwnd_ = CreateWindowExW(0, L"PelSwapChainTest", L"swap", WS_OVERLAPPEDWINDOW, 0, 0, 64, 32, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(nullptr, hwnd_);
    pel::D3DKeepPresentedFrames(true);
  }
  void TearDown() override {
    pel::D3DKeepPresentedFrames(false);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    context_->ClearState();
    factory_->Release();
    context_->Release();
    device_->Release();
    EXPECT_EQ(live_, pel::D3DLiveObjects());
    EXPECT_EQ(glErrors_, pel::D3DGlErrors());
  }

  DXGI_SWAP_CHAIN_DESC Desc(UINT w, UINT h) {
    DXGI_SWAP_CHAIN_DESC d{};
    d.BufferDesc.Width = w;
    d.BufferDesc.Height = h;
    d.BufferDesc.RefreshRate = {60, 1};
    d.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.SampleDesc = {1, 0};
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = 1;
    d.OutputWindow = hwnd_;
    d.Windowed = TRUE;
    d.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    return d;
  }

  void ClearBackBuffer(IDXGISwapChain* chain, const float color[4]) {
    ID3D11Texture2D* back = nullptr;
    ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back)));
    ID3D11RenderTargetView* rtv = nullptr;
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(back, nullptr, &rtv));
    context_->ClearRenderTargetView(rtv, color);
    rtv->Release();
    back->Release();
  }

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  IDXGIFactory* factory_ = nullptr;
  HWND hwnd_ = nullptr;
  long live_ = 0;
  long glErrors_ = 0;
};

TEST_F(SwapChainTest, UnsupportedDescriptionsAndWindowsAreRefused) {
  HWND messageOnly =
      CreateWindowExW(0, L"PelSwapChainTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    DXGI_SWAP_CHAIN_DESC desc;
  } cases[] = {{"format", Desc(8, 8)},
               {"two buffers", Desc(8, 8)},
               {"sequential", Desc(8, 8)},
               {"fullscreen", Desc(8, 8)},
               {"message-only window", Desc(8, 8)}};
  cases[0].desc.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  cases[1].desc.BufferCount = 2;
  cases[2].desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
  cases[3].desc.Windowed = FALSE;
  cases[4].desc.OutputWindow = messageOnly;
  for (Case& c : cases) {
    pel::DebugCapture debug;
    IDXGISwapChain* chain = reinterpret_cast<IDXGISwapChain*>(1);
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, factory_->CreateSwapChain(device_, &c.desc, &chain)) << c.name;
    EXPECT_EQ(nullptr, chain);
    EXPECT_FALSE(debug.Joined().empty()) << c.name;
  }
  DestroyWindow(messageOnly);
}

TEST_F(SwapChainTest, PresentFlipsAndStretchesToTheWindow) {
  // A 2x2 back buffer on a 64x32 window: DXGI stretches it.
  DXGI_SWAP_CHAIN_DESC d = Desc(2, 2);
  IDXGISwapChain* chain = nullptr;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &d, &chain));
  ID3D11Texture2D* back = nullptr;
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back)));
  const std::uint32_t px[4] = {0xff0000ffu, 0xff0000ffu, 0xffff0000u, 0xffff0000u};  // red row, blue row
  context_->UpdateSubresource(back, 0, nullptr, px, 8, 0);
  back->Release();
  ASSERT_EQ(S_OK, chain->Present(0, 0));
  std::vector<std::uint32_t> shown;
  UINT w = 0, h = 0;
  ASSERT_TRUE(pel::D3DPresentedFrame(hwnd_, &shown, &w, &h));
  ASSERT_EQ(64u, w);
  ASSERT_EQ(32u, h);
  EXPECT_EQ(0xff0000ffu, shown[0]) << "row 0 of the buffer is the window's top";
  EXPECT_EQ(0xffff0000u, shown[31 * 64 + 63]);
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->Present(1, 0)) << "vertical sync is not supported";
  chain->Release();
}

TEST_F(SwapChainTest, ResizeDetachesOldBuffersAndDefaultsToTheWindowSize) {
  DXGI_SWAP_CHAIN_DESC d = Desc(0, 0);  // the window's size
  IDXGISwapChain* chain = nullptr;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &d, &chain));
  DXGI_SWAP_CHAIN_DESC got{};
  ASSERT_EQ(S_OK, chain->GetDesc(&got));
  EXPECT_EQ(64u, got.BufferDesc.Width);
  EXPECT_EQ(32u, got.BufferDesc.Height);
  ID3D11Texture2D* old = nullptr;
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&old)));
  ASSERT_EQ(S_OK, chain->ResizeBuffers(1, 100, 50, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  ID3D11Texture2D* now = nullptr;
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&now)));
  D3D11_TEXTURE2D_DESC a{}, b{};
  old->GetDesc(&a);
  now->GetDesc(&b);
  EXPECT_EQ(64u, a.Width) << "a texture taken before keeps its storage";
  EXPECT_EQ(100u, b.Width);
  EXPECT_EQ(50u, b.Height);
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->ResizeBuffers(2, 10, 10, DXGI_FORMAT_UNKNOWN, 0));
  EXPECT_EQ(E_INVALIDARG, chain->ResizeBuffers(0, 20000, 10, DXGI_FORMAT_UNKNOWN, 0));
  ASSERT_EQ(S_OK, chain->GetDesc(&got));
  EXPECT_EQ(100u, got.BufferDesc.Width) << "a failed resize keeps the buffers";
  old->Release();
  now->Release();
  chain->Release();
}

TEST_F(SwapChainTest, PresentToADestroyedWindowFailsQuietly) {
  DXGI_SWAP_CHAIN_DESC d = Desc(16, 16);
  IDXGISwapChain* chain = nullptr;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &d, &chain));
  const float green[4] = {0, 1, 0, 1};
  ClearBackBuffer(chain, green);
  ASSERT_EQ(S_OK, chain->Present(0, 0));
  DestroyWindow(hwnd_);
  pel::DebugCapture debug;
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->Present(0, 0));
  EXPECT_NE(std::string::npos, debug.Joined().find("not a live top-level window")) << debug.Joined();
  // The context still works after the window went.
  ClearBackBuffer(chain, green);
  chain->Release();
}

}  // namespace

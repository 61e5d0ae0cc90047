// Swap chains on real (off-screen) windows: what is refused, the flipped
// and stretched Present, buffer resizing, windows presenting in turn, copies
// to and from the back buffer and a window that goes away.
#include "platform/d3d11.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/d3d11/D3D11TestParts.h"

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

  // Another window of the test class; destroyed by the test or TearDown.
  HWND MakeWindow(int w, int h) {
    HWND hwnd = CreateWindowExW(0, L"PelSwapChainTest", L"other", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_NE(nullptr, hwnd);
    return hwnd;
  }

  // Every pixel of the frame last presented to a window, which must be w x h.
  void ExpectShown(HWND hwnd, UINT w, UINT h, std::uint32_t rgba, const std::string& where) {
    std::vector<std::uint32_t> shown;
    UINT sw = 0, sh = 0;
    ASSERT_TRUE(pel::D3DPresentedFrame(hwnd, &shown, &sw, &sh)) << where;
    ASSERT_EQ(w, sw) << where;
    ASSERT_EQ(h, sh) << where;
    for (std::size_t i = 0; i < shown.size(); ++i)
      ASSERT_EQ(rgba, shown[i]) << where << ", pixel " << i << std::hex << ": 0x" << shown[i];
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

// An off-screen window is an EGL pbuffer: one buffer that keeps what was put
// on it, so a present with dirty rectangles puts only those on it.
TEST_F(SwapChainTest, Present1PutsOnlyTheDirtyRectanglesOnAWindowThatKeepsItsPicture) {
  DXGI_SWAP_CHAIN_DESC d = Desc(0, 0);
  d3dtest::Owned<IDXGISwapChain> chain;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &d, &chain));
  d3dtest::Owned<IDXGISwapChain1> chain1;
  ASSERT_EQ(S_OK, chain->QueryInterface(IID_IDXGISwapChain1, reinterpret_cast<void**>(&chain1)));
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
  constexpr std::uint32_t kRed = 0xff0000ffu, kBlue = 0xffff0000u, kGreen = 0xff00ff00u;
  RECT dirty[2] = {{8, 4, 24, 12}, {60, 28, 90, 40}};  // the second reaches past the buffer
  DXGI_PRESENT_PARAMETERS parts{2, dirty, nullptr, nullptr};

  // Nothing shown yet: the first present is whole, whatever it is told.
  ClearBackBuffer(chain, red);
  ASSERT_EQ(S_OK, chain1->Present1(0, 0, &parts));
  ExpectShown(hwnd_, 64, 32, kRed, "first present");

  // The buffer changes everywhere; only the rectangles reach the window.
  ClearBackBuffer(chain, blue);
  ASSERT_EQ(S_OK, chain1->Present1(0, 0, &parts));
  std::vector<std::uint32_t> shown;
  UINT w = 0, h = 0;
  ASSERT_TRUE(pel::D3DPresentedFrame(hwnd_, &shown, &w, &h));
  ASSERT_EQ(64u * 32u, shown.size());
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      const bool inside = (x >= 8 && x < 24 && y >= 4 && y < 12) || (x >= 60 && y >= 28);
      ASSERT_EQ(inside ? kBlue : kRed, shown[y * w + x]) << "pixel " << x << ", " << y;
    }

  // No rectangles, or none in the list: the whole buffer.
  DXGI_PRESENT_PARAMETERS none{0, nullptr, nullptr, nullptr};
  ASSERT_EQ(S_OK, chain1->Present1(0, 0, &none));
  ExpectShown(hwnd_, 64, 32, kBlue, "no rectangles");
  ClearBackBuffer(chain, green);
  ASSERT_EQ(S_OK, chain1->Present1(0, 0, nullptr));
  ExpectShown(hwnd_, 64, 32, kGreen, "no parameters");

  // A buffer of another size is stretched over the window whole.
  ASSERT_EQ(S_OK, chain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_UNKNOWN, 0));
  ClearBackBuffer(chain, red);
  ASSERT_EQ(S_OK, chain1->Present1(0, 0, &parts));
  ExpectShown(hwnd_, 64, 32, kRed, "stretched");

  // Refused: a scroll, a count without a list, vertical sync.
  RECT scroll{0, 0, 8, 8};
  POINT offset{0, 2};
  DXGI_PRESENT_PARAMETERS refused[] = {
      {1, dirty, &scroll, nullptr}, {1, dirty, nullptr, &offset}, {2, nullptr, nullptr, nullptr}};
  for (const DXGI_PRESENT_PARAMETERS& r : refused) {
    pel::DebugCapture debug;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain1->Present1(0, 0, &r));
    EXPECT_FALSE(debug.Joined().empty());
  }
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain1->Present1(1, 0, &parts));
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

// The context stays on the window presented last: windows that present in
// turn each show their own frame at their own size, every time.
TEST_F(SwapChainTest, WindowsPresentingInTurnEachShowTheirOwnFrame) {
  HWND other = MakeWindow(48, 40);
  DXGI_SWAP_CHAIN_DESC da = Desc(0, 0), db = Desc(0, 0);
  db.OutputWindow = other;
  d3dtest::Owned<IDXGISwapChain> a, b;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &da, &a));
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &db, &b));
  const struct {
    float color[4];
    std::uint32_t rgba;
  } colours[] = {{{1, 0, 0, 1}, 0xff0000ffu}, {{0, 1, 0, 1}, 0xff00ff00u}, {{0, 0, 1, 1}, 0xffff0000u}};
  for (int round = 0; round < 4; ++round) {
    const auto& ca = colours[round % 3];
    const auto& cb = colours[(round + 1) % 3];
    ClearBackBuffer(a, ca.color);
    ASSERT_EQ(S_OK, a->Present(0, 0));
    ClearBackBuffer(b, cb.color);
    ASSERT_EQ(S_OK, b->Present(0, 0));
    const std::string at = "round " + std::to_string(round);
    ExpectShown(hwnd_, 64, 32, ca.rgba, at + ", first window");
    ExpectShown(other, 48, 40, cb.rgba, at + ", second window");
  }
  // Twice in a row to one window, then to the other again.
  ClearBackBuffer(b, colours[0].color);
  ASSERT_EQ(S_OK, b->Present(0, 0));
  ASSERT_EQ(S_OK, b->Present(0, 0));
  ClearBackBuffer(a, colours[2].color);
  ASSERT_EQ(S_OK, a->Present(0, 0));
  ExpectShown(other, 48, 40, colours[0].rgba, "second window, twice");
  ExpectShown(hwnd_, 64, 32, colours[2].rgba, "first window, after");
  DestroyWindow(other);
}

// Destroying the window presented last (the one the context is current on)
// hands the context back to the device's own hidden window: drawing, reading
// back and presenting to the other windows go on.
TEST_F(SwapChainTest, DestroyingTheWindowPresentedLastKeepsTheDeviceWorking) {
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
  for (const bool presentedFirst : {false, true}) {
    const std::string at = presentedFirst ? "first window presented before" : "only the doomed window presented";
    HWND doomed = MakeWindow(40, 24);
    DXGI_SWAP_CHAIN_DESC da = Desc(0, 0), dd = Desc(0, 0);
    dd.OutputWindow = doomed;
    d3dtest::Owned<IDXGISwapChain> a, gone;
    ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &da, &a));
    ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &dd, &gone));
    if (presentedFirst) {
      ClearBackBuffer(a, red);
      ASSERT_EQ(S_OK, a->Present(0, 0));
    }
    ClearBackBuffer(gone, blue);
    ASSERT_EQ(S_OK, gone->Present(0, 0));
    ExpectShown(doomed, 40, 24, 0xffff0000u, at);
    DestroyWindow(doomed);

    // Rendering off-screen still reaches the texture.
    d3dtest::Owned<ID3D11Texture2D> tex;
    const D3D11_TEXTURE2D_DESC td = d3dtest::TexDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                     D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ASSERT_EQ(S_OK, device_->CreateTexture2D(&td, nullptr, &tex));
    d3dtest::Owned<ID3D11RenderTargetView> rtv;
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(tex, nullptr, &rtv));
    context_->ClearRenderTargetView(rtv, green);
    const std::vector<std::uint32_t> px = d3dtest::ReadPixels(device_, context_, tex);
    ASSERT_EQ(64u, px.size()) << at;
    for (std::uint32_t p : px) ASSERT_EQ(0xff00ff00u, p) << at;

    // The remaining window presents; the destroyed one's chain fails quietly.
    ClearBackBuffer(a, green);
    ASSERT_EQ(S_OK, a->Present(0, 0));
    ExpectShown(hwnd_, 64, 32, 0xff00ff00u, at);
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, gone->Present(0, 0)) << at;
  }
}

// The back buffer keeps its texels in the window's order; copies to and
// from ordinary textures and between back buffers move them unchanged.
TEST_F(SwapChainTest, BackBufferCopiesMoveTexelsUnchanged) {
  HWND other = MakeWindow(16, 16);
  DXGI_SWAP_CHAIN_DESC da = Desc(4, 2), db = Desc(4, 2);
  db.OutputWindow = other;
  d3dtest::Owned<IDXGISwapChain> a, b;
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &da, &a));
  ASSERT_EQ(S_OK, factory_->CreateSwapChain(device_, &db, &b));
  d3dtest::Owned<ID3D11Texture2D> backA, backB, plain;
  ASSERT_EQ(S_OK, a->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backA)));
  ASSERT_EQ(S_OK, b->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backB)));
  const D3D11_TEXTURE2D_DESC pd = d3dtest::TexDesc(4, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                   D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
  ASSERT_EQ(S_OK, device_->CreateTexture2D(&pd, nullptr, &plain));
  // Every channel different in every texel.
  std::vector<std::uint32_t> texels(8), second(8);
  for (std::uint32_t i = 0; i < 8; ++i) {
    texels[i] = 0x04030201u + i * 0x10101010u;
    second[i] = 0x80c0e0f0u - i * 0x01020304u;
  }
  auto read = [&](ID3D11Texture2D* t) { return d3dtest::ReadPixels(device_, context_, t); };
  context_->UpdateSubresource(backA, 0, nullptr, texels.data(), 16, 0);
  EXPECT_EQ(texels, read(backA)) << "upload and read-back";

  context_->CopyResource(plain, backA);
  EXPECT_EQ(texels, read(plain)) << "back buffer to texture";
  context_->CopyResource(backB, backA);
  EXPECT_EQ(texels, read(backB)) << "back buffer to back buffer";
  context_->UpdateSubresource(plain, 0, nullptr, second.data(), 16, 0);
  context_->CopyResource(backA, plain);
  EXPECT_EQ(second, read(backA)) << "texture to back buffer";

  // Texels 1 and 5 (the box {1,0}-{2,2}) to column 3.
  const D3D11_BOX box{1, 0, 0, 2, 2, 1};
  context_->CopySubresourceRegion(backB, 0, 3, 0, 0, plain, 0, &box);
  std::vector<std::uint32_t> want = texels;
  want[3] = second[1];
  want[7] = second[5];
  EXPECT_EQ(want, read(backB)) << "texture region to back buffer";
  context_->UpdateSubresource(plain, 0, nullptr, second.data(), 16, 0);
  context_->CopySubresourceRegion(plain, 0, 0, 0, 0, backB, 0, &box);
  want = second;
  want[0] = texels[1];
  want[4] = texels[5];
  EXPECT_EQ(want, read(plain)) << "back buffer region to texture";

  // What is shown is what was copied in, flipped the right way up.
  ASSERT_EQ(S_OK, a->Present(0, 0));
  std::vector<std::uint32_t> shown;
  UINT w = 0, h = 0;
  ASSERT_TRUE(pel::D3DPresentedFrame(hwnd_, &shown, &w, &h));
  ASSERT_EQ(64u * 32u, shown.size());
  EXPECT_EQ(second[0] | 0xff000000u, shown[0] | 0xff000000u) << "top left";
  EXPECT_EQ(second[7] | 0xff000000u, shown[31 * 64 + 63] | 0xff000000u) << "bottom right";
  DestroyWindow(other);
}

}  // namespace

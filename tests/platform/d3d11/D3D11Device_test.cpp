// The Direct3D 11 layer off-screen: device creation, textures, views,
// clears, copies and read-back through staging textures, buffers, states,
// the recorded context state and the texture loader.
#include "platform/d3d11.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "tests/platform/d3d11/D3D11TestParts.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using d3dtest::Owned;
using d3dtest::TexDesc;

// The Direct3D calls are made as an application would make them, and the results are judged by
// reading pixels and bytes back from an implementation that runs on OpenGL. The fixture gives each
// of its tests a fresh device and immediate context and compares the counts of live COM objects
// and GL errors before and after, so a leaked reference or a GL error fails the test that caused
// it. Objects held by Owned leave scope with the test body, before TearDown counts. Refusals are
// checked by their HRESULT, by out pointers set to null and by the debug text that DebugCapture
// collects.
class D3D11Test : public ::testing::Test {
 protected:
  // Takes both counts before the device exists, so the device and context must be gone again for
  // the counts to match. A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    liveAtStart_ = pel::D3DLiveObjects();
    glErrorsAtStart_ = pel::D3DGlErrors();
    D3D_FEATURE_LEVEL level{};
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device_, &level, &context_));
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, level);
  }
  // The null checks matter when SetUp failed part of the way. Both releases must come before the
  // live count is compared, as the device and context are counted too.
  void TearDown() override {
    if (context_) context_->Release();
    if (device_) device_->Release();
    EXPECT_EQ(liveAtStart_, pel::D3DLiveObjects()) << "COM objects left alive";
    EXPECT_EQ(glErrorsAtStart_, pel::D3DGlErrors()) << "GL reported errors";
  }

  // Hands the caller the one reference from the creation, which tests store straight into
  // Owned::p. A failure is recorded but does not stop the test, and the result is then null.
  ID3D11Texture2D* MakeTexture(const D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA* data = nullptr) {
    ID3D11Texture2D* t = nullptr;
    EXPECT_EQ(S_OK, device_->CreateTexture2D(&d, data, &t));
    return t;
  }

  // Every pixel of a colour texture, read back through a staging copy.
  std::vector<std::uint32_t> ReadPixels(ID3D11Texture2D* texture) {
    return d3dtest::ReadPixels(device_, context_, texture);
  }

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  // The counters are not tied to one device, so tests compare against these starting values and
  // not against zero.
  long liveAtStart_ = 0;
  long glErrorsAtStart_ = 0;
};

TEST(D3D11CreateDeviceTest, DriverTypesFlagsAndLevels) {
  const long live = pel::D3DLiveObjects();
  // Each row gives the request and the expected answer. An empty list is passed as null and yields
  // 11_0. Of {11_1, 10_1} the first is passed over and 10_1 granted, while 11_1 alone leaves
  // nothing to grant and fails with E_INVALIDARG.
  struct Case {
    D3D_DRIVER_TYPE type;
    UINT flags;
    std::vector<D3D_FEATURE_LEVEL> levels;
    HRESULT expected;
    D3D_FEATURE_LEVEL level;
  } cases[] = {
      {D3D_DRIVER_TYPE_HARDWARE, 0, {}, S_OK, D3D_FEATURE_LEVEL_11_0},
      {D3D_DRIVER_TYPE_WARP, 0, {}, S_OK, D3D_FEATURE_LEVEL_11_0},
      {D3D_DRIVER_TYPE_HARDWARE,
       0,
       {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0},
       S_OK,
       D3D_FEATURE_LEVEL_11_0},
      {D3D_DRIVER_TYPE_HARDWARE, 0, {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_10_1}, S_OK, D3D_FEATURE_LEVEL_10_1},
      {D3D_DRIVER_TYPE_HARDWARE, 0, {D3D_FEATURE_LEVEL_11_1}, E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
      {D3D_DRIVER_TYPE_REFERENCE, 0, {}, DXGI_ERROR_UNSUPPORTED, D3D_FEATURE_LEVEL_9_1},
      {D3D_DRIVER_TYPE_NULL, 0, {}, DXGI_ERROR_UNSUPPORTED, D3D_FEATURE_LEVEL_9_1},
      {D3D_DRIVER_TYPE_HARDWARE, 0x2 /* debug */, {}, E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    // Starts at the level that the refused rows expect, so a refusal that still reported a higher
    // level would show.
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_9_1;
    // Made anew for each row, so the text checked below belongs to this call alone.
    pel::DebugCapture debug;
    HRESULT hr = D3D11CreateDevice(nullptr, c.type, nullptr, c.flags, c.levels.empty() ? nullptr : c.levels.data(),
                                   static_cast<UINT>(c.levels.size()), D3D11_SDK_VERSION, &device, &level, &context);
    EXPECT_EQ(c.expected, hr);
    EXPECT_EQ(c.level, level);
    if (SUCCEEDED(hr)) {
      ASSERT_NE(nullptr, device);
      ASSERT_NE(nullptr, context);
      EXPECT_EQ(c.level, device->GetFeatureLevel());
      context->Release();
      device->Release();
    } else {
      EXPECT_EQ(nullptr, device);
      EXPECT_EQ(nullptr, context);
      EXPECT_FALSE(debug.Joined().empty()) << "a refusal writes a debug line";
    }
  }
  EXPECT_EQ(live, pel::D3DLiveObjects());
}

TEST(D3D11CreateDeviceTest, AnotherThreadIsRefused) {
  ID3D11Device* device = nullptr;
  ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                    &device, nullptr, nullptr));
  // The device is gone before the other thread tries, so the refusal cannot depend on a device
  // still being alive: the first creation binds the layer to its thread.
  device->Release();
  HRESULT other = S_OK;
  // Joining at once makes it valid to read other afterwards and keeps the captured reference alive
  // for the thread's whole run.
  std::thread([&] {
    ID3D11Device* d = nullptr;
    other = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &d, nullptr,
                              nullptr);
    // Reached with a device only if the call succeeded against expectation; the release keeps the
    // live count right for later tests.
    if (d) d->Release();
  }).join();
  EXPECT_EQ(E_ACCESSDENIED, other);
}

TEST_F(D3D11Test, DeviceContextAndDxgiInterfaces) {
  Owned<IDXGIDevice> dxgi;
  // The usual way from a device to its factory: DXGI device, then its adapter, then the adapter's
  // parent. Each step adds a reference that Owned gives back.
  ASSERT_EQ(S_OK, device_->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
  Owned<IDXGIAdapter> adapter;
  ASSERT_EQ(S_OK, dxgi->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&adapter)));
  DXGI_ADAPTER_DESC desc{};
  ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
  EXPECT_NE(0, desc.Description[0]) << "described by GL_RENDERER";
  Owned<IDXGIFactory> factory;
  ASSERT_EQ(S_OK, adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)));
  Owned<IDXGIAdapter> first, second;
  EXPECT_EQ(S_OK, factory->EnumAdapters(0, &first));
  // There is one adapter, and index 1 must report the end, since callers enumerate until they see
  // DXGI_ERROR_NOT_FOUND.
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, factory->EnumAdapters(1, &second));
  EXPECT_EQ(nullptr, second.p);

  // A non-null start value proves that a failed QueryInterface writes null and does not merely
  // leave the pointer alone.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, device_->QueryInterface(IID_ID3D11Texture2D, &none));
  EXPECT_EQ(nullptr, none);
  Owned<ID3D11DeviceContext> again;
  device_->GetImmediateContext(&again);
  // The device has a single immediate context, so this is the same pointer that creation returned,
  // with one more reference.
  EXPECT_EQ(context_, again.p);

  Owned<IDXGIFactory> made;
  EXPECT_EQ(S_OK, CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&made)));
}

TEST_F(D3D11Test, UnsupportedTexturesAreRefusedLoudly) {
  const UINT srv = D3D11_BIND_SHADER_RESOURCE;
  // Each row is meant to break one rule only, so its name tells which check has gone missing when
  // a row fails. The width 16385 is one above the largest size that the next test creates.
  struct Case {
    const char* name;
    D3D11_TEXTURE2D_DESC desc;
  } cases[] = {
      {"format B8G8R8A8", TexDesc(4, 4, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_USAGE_DEFAULT, srv)},
      {"float format", TexDesc(4, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_USAGE_DEFAULT, srv)},
      {"dynamic usage", TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC, srv, D3D11_CPU_ACCESS_WRITE)},
      {"immutable without data", TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_IMMUTABLE, srv)},
      {"zero width", TexDesc(0, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, srv)},
      {"too wide", TexDesc(16385, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, srv)},
      {"depth as shader resource", TexDesc(4, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT, srv)},
      {"colour as depth", TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL)},
      {"staging bound", TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, srv, D3D11_CPU_ACCESS_READ)},
      {"staging without CPU access", TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, 0)},
  };
  D3D11_TEXTURE2D_DESC mips = TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, srv);
  // Zero asks Direct3D for a full mip chain, which is refused here just like the four samples
  // below.
  mips.MipLevels = 0;
  D3D11_TEXTURE2D_DESC samples = TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, srv);
  samples.SampleDesc.Count = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pel::DebugCapture debug;
    // The bogus pointer must be overwritten with null, or a caller that ignores the HRESULT would
    // use it.
    ID3D11Texture2D* t = reinterpret_cast<ID3D11Texture2D*>(1);
    EXPECT_EQ(E_INVALIDARG, device_->CreateTexture2D(&c.desc, nullptr, &t));
    EXPECT_EQ(nullptr, t);
    EXPECT_NE(std::string::npos, debug.Joined().find("CreateTexture2D")) << debug.Joined();
  }
  for (const D3D11_TEXTURE2D_DESC* d : {&mips, &samples}) {
    ID3D11Texture2D* t = nullptr;
    EXPECT_EQ(E_INVALIDARG, device_->CreateTexture2D(d, nullptr, &t));
  }
}

// The largest size is made; a creation the driver cannot serve comes back
// as E_OUTOFMEMORY with a debug line, never as a texture without storage.
TEST_F(D3D11Test, TexturesUpToTheLimitAndOutOfMemoryReported) {
  const UINT rt = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  Owned<ID3D11Texture2D> wide, tall;
  // One colour and one depth texture, each at the limit in a different direction, so both
  // dimensions and both kinds of format are covered.
  wide.p = MakeTexture(TexDesc(16384, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, rt));
  tall.p = MakeTexture(TexDesc(1, 16384, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL));
  EXPECT_NE(nullptr, wide.p);
  EXPECT_NE(nullptr, tall.p);

  pel::DebugCapture debug;
  // Arms exactly one failure. The creation after the failed one must succeed again, which also
  // shows that nothing stays armed for later tests.
  pel::D3DFailTextureCreations(1);
  // Counted after wide and tall exist, so a difference can only come from an object the failed
  // creation left behind.
  const long live = pel::D3DLiveObjects();
  ID3D11Texture2D* t = reinterpret_cast<ID3D11Texture2D*>(1);
  const D3D11_TEXTURE2D_DESC d = TexDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, rt);
  EXPECT_EQ(E_OUTOFMEMORY, device_->CreateTexture2D(&d, nullptr, &t));
  EXPECT_EQ(nullptr, t);
  EXPECT_EQ(live, pel::D3DLiveObjects());
  EXPECT_NE(std::string::npos, debug.Joined().find("out of memory")) << debug.Joined();
  Owned<ID3D11Texture2D> next;
  next.p = MakeTexture(d);
  EXPECT_NE(nullptr, next.p) << "only the next creation fails";
}

TEST_F(D3D11Test, ClearColoursReadBackExactly) {
  Owned<ID3D11Texture2D> tex;
  tex.p = MakeTexture(TexDesc(8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                              D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
  Owned<ID3D11RenderTargetView> rtv;
  // A null description takes the format from the texture, which GetDesc confirms further down.
  ASSERT_EQ(S_OK, device_->CreateRenderTargetView(tex, nullptr, &rtv));
  // Components are stored red first, so red is the low byte when read as a little-endian word. In
  // the last row 128, 64, 32 and 16 become 0x80, 0x40, 0x20 and 0x10 from the low byte up, which
  // gives 0x10204080.
  struct Case {
    float color[4];
    std::uint32_t rgba;  // red in the low byte
  } cases[] = {
      {{1, 0, 0, 1}, 0xff0000ffu},
      {{0, 1, 0, 1}, 0xff00ff00u},
      {{0, 0, 1, 0}, 0x00ff0000u},
      {{1, 1, 1, 1}, 0xffffffffu},
      {{128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 16 / 255.0f}, 0x10204080u},
  };
  for (const Case& c : cases) {
    context_->ClearRenderTargetView(rtv, c.color);
    for (std::uint32_t px : ReadPixels(tex)) ASSERT_EQ(c.rgba, px);
  }
  D3D11_RENDER_TARGET_VIEW_DESC vd{};
  rtv->GetDesc(&vd);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, vd.Format);
  EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2D, vd.ViewDimension);
  Owned<ID3D11Resource> back;
  rtv->GetResource(&back);
  // Compared as base pointers, because the view returns its resource as ID3D11Resource.
  EXPECT_EQ(static_cast<ID3D11Resource*>(tex.p), back.p);
}

TEST_F(D3D11Test, UploadsKeepRowZeroAtTheTopAndHonourBoxAndPitch) {
  // 4x2 texture made from rows 5 pixels apart; then a 2x1 box into row 1.
  std::vector<std::uint32_t> src(5 * 2);
  // Each texel holds its own index in the source. Row 0 takes 0 to 3, index 4 is padding, and row
  // 1 begins at 5, so a loader that ignored the pitch would put 4 into px[4].
  for (std::uint32_t i = 0; i < src.size(); ++i) src[i] = 0xff000000u | i;
  const D3D11_SUBRESOURCE_DATA data{src.data(), 5 * 4, 0};
  Owned<ID3D11Texture2D> tex;
  tex.p =
      MakeTexture(TexDesc(4, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE), &data);
  std::vector<std::uint32_t> px = ReadPixels(tex);
  ASSERT_EQ(8u, px.size());
  EXPECT_EQ(0xff000000u, px[0]);
  EXPECT_EQ(0xff000003u, px[3]);
  EXPECT_EQ(0xff000005u, px[4]) << "row 1 starts one pitch later";

  const std::uint32_t patch[3] = {0x11111111u, 0x22222222u, 0x33333333u};  // pitch 12 bytes, one row
  // The box is left 1, top 1, front 0, right 3, bottom 2, back 1, with the far edges excluded. It
  // covers columns 1 and 2 of row 1, that is px[5] and px[6].
  const D3D11_BOX box{1, 1, 0, 3, 2, 1};
  // The third value of patch lies beyond the box and must not arrive; px[4] and px[7] on either
  // side keep their upload.
  context_->UpdateSubresource(tex, 0, &box, patch, 12, 0);
  px = ReadPixels(tex);
  EXPECT_EQ(0xff000005u, px[4]);
  EXPECT_EQ(0x11111111u, px[5]);
  EXPECT_EQ(0x22222222u, px[6]);
  EXPECT_EQ(0xff000008u, px[7]);
}

TEST_F(D3D11Test, SampledTexturesWithoutDataStartAtZero) {
  Owned<ID3D11Texture2D> tex;
  tex.p = MakeTexture(TexDesc(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE));
  // GL leaves the contents of new storage undefined when no data is given, so the zeros have to be
  // written by the layer itself.
  for (std::uint32_t px : ReadPixels(tex)) ASSERT_EQ(0u, px);
}

TEST_F(D3D11Test, DepthClearsAndCopiesKeepDepthAndStencil) {
  const D3D11_TEXTURE2D_DESC dd =
      TexDesc(4, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL);
  Owned<ID3D11Texture2D> a, b, staging;
  a.p = MakeTexture(dd);
  b.p = MakeTexture(dd);
  staging.p = MakeTexture(TexDesc(4, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ));
  Owned<ID3D11DepthStencilView> dsv;
  ASSERT_EQ(S_OK, device_->CreateDepthStencilView(a, nullptr, &dsv));
  // Only a is cleared. The value then passes through b into staging, so one read checks both the
  // copy between depth textures and the copy into memory.
  context_->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x5a);
  context_->CopyResource(b, a);
  context_->CopyResource(staging, b);
  D3D11_MAPPED_SUBRESOURCE m{};
  ASSERT_EQ(S_OK, context_->Map(staging, 0, D3D11_MAP_READ, 0, &m));
  std::uint32_t v;
  std::memcpy(&v, m.pData, 4);
  context_->Unmap(staging, 0);
  // The stencil 0x5a moves up by 24 bits and depth 1.0 fills the 24 bits below it, giving
  // 0x5affffff.
  EXPECT_EQ(0x5affffffu, v) << "depth 1.0 in the low 24 bits, stencil in the high byte";

  // The stencil argument is 0 but its flag is absent, so the old 0x5a must survive.
  context_->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH, 0.0f, 0);
  context_->CopyResource(staging, a);
  ASSERT_EQ(S_OK, context_->Map(staging, 0, D3D11_MAP_READ, 0, &m));
  std::memcpy(&v, m.pData, 4);
  context_->Unmap(staging, 0);
  EXPECT_EQ(0x5a000000u, v) << "a depth-only clear keeps the stencil";
}

// Clears of views bound together go through the framebuffer the draws use;
// each still covers its whole view, also beside a smaller depth buffer, and
// leaves the other view as it was.
TEST_F(D3D11Test, ClearsOfBoundViewsCoverTheirWholeView) {
  // The size 4 is the harder case: GL limits rendering to the area that all attachments share, so
  // a clear through the common framebuffer would reach only 4x4 of the 8x8 colour view.
  for (const UINT depthSize : {8u, 4u}) {
    const std::string at = "depth buffer " + std::to_string(depthSize);
    Owned<ID3D11Texture2D> colour, depth, staging;
    colour.p = MakeTexture(TexDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                   D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
    depth.p = MakeTexture(
        TexDesc(depthSize, depthSize, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL));
    staging.p = MakeTexture(
        TexDesc(depthSize, depthSize, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ));
    Owned<ID3D11RenderTargetView> rtv;
    Owned<ID3D11DepthStencilView> dsv;
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(colour, nullptr, &rtv));
    ASSERT_EQ(S_OK, device_->CreateDepthStencilView(depth, nullptr, &dsv));
    ID3D11RenderTargetView* targets[] = {rtv};
    context_->OMSetRenderTargets(1, targets, dsv);
    // Copies the depth buffer to staging and packs its rows. RowPitch may be larger than depthSize
    // * 4, so rows are copied one at a time.
    auto depthTexels = [&] {
      context_->CopyResource(staging, depth);
      D3D11_MAPPED_SUBRESOURCE m{};
      EXPECT_EQ(S_OK, context_->Map(staging, 0, D3D11_MAP_READ, 0, &m));
      std::vector<std::uint32_t> out(depthSize * depthSize);
      for (UINT y = 0; y < depthSize; ++y)
        std::memcpy(&out[y * depthSize], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch, depthSize * 4);
      context_->Unmap(staging, 0);
      return out;
    };
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    context_->ClearRenderTargetView(rtv, red);
    context_->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x5a);
    for (std::uint32_t p : ReadPixels(colour)) ASSERT_EQ(0xff0000ffu, p) << at;
    for (std::uint32_t v : depthTexels()) ASSERT_EQ(0x5affffffu, v) << at;
    // The second round reverses the order, depth before colour, so each kind of clear is also seen
    // to survive the other one following it.
    context_->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH, 0.0f, 0);
    context_->ClearRenderTargetView(rtv, green);
    for (std::uint32_t p : ReadPixels(colour)) ASSERT_EQ(0xff00ff00u, p) << at;
    for (std::uint32_t v : depthTexels()) ASSERT_EQ(0x5a000000u, v) << at << ": the stencil stays";
    // Unbinds both views before their holders leave scope, so the next size starts with nothing
    // bound.
    context_->ClearState();
  }
}

TEST_F(D3D11Test, ClearViewSetsOnlyItsRectanglesWhateverTheScissorAndMask) {
  // ClearView belongs to the newer context interface, which is reached by a query on the same
  // context.
  Owned<ID3D11DeviceContext1> context1;
  ASSERT_EQ(S_OK, context_->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(&context1)));
  Owned<ID3D11Texture2D> colour;
  colour.p = MakeTexture(TexDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                 D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
  Owned<ID3D11RenderTargetView> rtv;
  ASSERT_EQ(S_OK, device_->CreateRenderTargetView(colour, nullptr, &rtv));
  ID3D11RenderTargetView* targets[] = {rtv};
  context_->OMSetRenderTargets(1, targets, nullptr);
  // A scissor and a blend that writes no channel are bound: neither holds
  // back the clear, and neither is changed by it.
  D3D11_RASTERIZER_DESC rd{};
  rd.FillMode = D3D11_FILL_SOLID;
  rd.CullMode = D3D11_CULL_NONE;
  // Scissoring is on, and the rectangle set below is a single pixel. GL clears obey the scissor
  // and the colour mask, so the layer has to lift both for a clear and restore them afterwards.
  rd.ScissorEnable = TRUE;
  Owned<ID3D11RasterizerState> rs;
  ASSERT_EQ(S_OK, device_->CreateRasterizerState(&rd, &rs));
  context_->RSSetState(rs);
  const D3D11_RECT scissor{0, 0, 1, 1};
  context_->RSSetScissorRects(1, &scissor);
  D3D11_BLEND_DESC bd{};
  bd.RenderTarget[0].RenderTargetWriteMask = 0;
  Owned<ID3D11BlendState> blend;
  ASSERT_EQ(S_OK, device_->CreateBlendState(&bd, &blend));
  context_->OMSetBlendState(blend, nullptr, 0xffffffffu);

  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  context_->ClearRenderTargetView(rtv, red);
  // Row 0 is the top; one rectangle reaches past the view and one is empty.
  const D3D11_RECT rects[] = {{1, 0, 3, 2}, {6, 5, 12, 12}, {4, 4, 4, 6}};
  // {6, 5, 12, 12} is cut at the view's edge to columns 6 and 7 of rows 5 to 7, and {4, 4, 4, 6}
  // has no width and sets nothing. With the four pixels of the first rectangle, ten turn blue.
  context1->ClearView(rtv, blue, rects, 3);
  const std::vector<std::uint32_t> px = ReadPixels(colour);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = (x >= 1 && x < 3 && y < 2) || (x >= 6 && y >= 5);
      ASSERT_EQ(inside ? 0xffff0000u : 0xff0000ffu, px[y * 8 + x]) << "at " << x << ", " << y;
    }
  // On input the count is the capacity of the array, here one rectangle.
  UINT count = 1;
  D3D11_RECT kept{};
  context_->RSGetScissorRects(&count, &kept);
  EXPECT_EQ(1, kept.right);

  // No rectangle: the whole view.
  context1->ClearView(rtv, red, nullptr, 0);
  for (std::uint32_t p : ReadPixels(colour)) ASSERT_EQ(0xff0000ffu, p);

  // Only render target views are cleared; anything else is refused loudly.
  Owned<ID3D11ShaderResourceView> srv;
  ASSERT_EQ(S_OK, device_->CreateShaderResourceView(colour, nullptr, &srv));
  pel::DebugCapture debug;
  // The view shows the same texture, so a clear that went through by mistake would turn red pixels
  // blue in the check below.
  context1->ClearView(srv, blue, rects, 1);
  EXPECT_NE(std::string::npos, debug.Joined().find("ClearView")) << debug.Joined();
  for (std::uint32_t p : ReadPixels(colour)) ASSERT_EQ(0xff0000ffu, p);
  context_->ClearState();
}

TEST_F(D3D11Test, CopiesBetweenDifferentDescriptionsDoNothing) {
  Owned<ID3D11Texture2D> small, big;
  small.p = MakeTexture(TexDesc(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET));
  big.p = MakeTexture(TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET));
  pel::DebugCapture debug;
  // CopyResource returns nothing, so the debug line is the only way to see that the 2x2 to 4x4
  // copy was refused.
  context_->CopyResource(big, small);
  EXPECT_NE(std::string::npos, debug.Joined().find("CopyResource")) << debug.Joined();
}

// A 4 x 4 source numbered 0..15 by texel; each copy moves the box
// {1,1}-{3,3} (texels 5, 6, 9, 10) to (2, 0) of a cleared target, whichever
// side lives in memory.
TEST_F(D3D11Test, RegionCopiesMoveOnlyTheBox) {
  std::uint32_t texels[16];
  // Every texel is unique, so a wrong result shows which source texel arrived. The alpha of 0xff
  // sets copied texels apart from the zeros of an untouched target.
  for (std::uint32_t i = 0; i < 16; ++i) texels[i] = 0xff000000u | i;
  const D3D11_SUBRESOURCE_DATA data{texels, 16, 0};
  const D3D11_TEXTURE2D_DESC gpu =
      TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
  const D3D11_TEXTURE2D_DESC memory =
      TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE);
  Owned<ID3D11Texture2D> gpuSource, memorySource;
  gpuSource.p = MakeTexture(gpu, &data);
  memorySource.p = MakeTexture(memory, &data);
  const D3D11_BOX box{1, 1, 0, 3, 3, 1};
  // The four rows cover each pairing of a GPU texture with a staging texture, since either end may
  // lie in system memory.
  struct Case {
    const char* name;
    ID3D11Texture2D* source;
    bool targetInMemory;
  } cases[] = {{"gpu to gpu", gpuSource, false},
               {"gpu to memory", gpuSource, true},
               {"memory to gpu", memorySource, false},
               {"memory to memory", memorySource, true}};
  for (const Case& c : cases) {
    Owned<ID3D11Texture2D> target;
    // Made without data, so it must start at zero on both sides; the expected values below rely on
    // that.
    target.p = MakeTexture(c.targetInMemory ? memory : gpu);
    // The box is 2x2 and lands with its corner at column 2, row 0. Source texel (1, 1), index 5,
    // goes to index 2, and (2, 2), index 10, goes to (3, 1), index 7.
    context_->CopySubresourceRegion(target, 0, 2, 0, 0, c.source, 0, &box);
    const std::vector<std::uint32_t> px = ReadPixels(target);
    ASSERT_EQ(16u, px.size()) << c.name;
    for (int i = 0; i < 16; ++i) {
      std::uint32_t want = 0;
      if (i == 2) want = texels[5];
      if (i == 3) want = texels[6];
      if (i == 6) want = texels[9];
      if (i == 7) want = texels[10];
      EXPECT_EQ(want, px[static_cast<std::size_t>(i)]) << c.name << ", texel " << i;
    }
  }

  // A box reaching past the target is refused and said, the target untouched.
  Owned<ID3D11Texture2D> target;
  target.p = MakeTexture(gpu);
  pel::DebugCapture debug;
  // From column 3 a box two wide would need column 4 of a target that ends at 3. The copy is
  // dropped as a whole, not clipped, so column 3 stays zero too.
  context_->CopySubresourceRegion(target, 0, 3, 0, 0, gpuSource, 0, &box);
  EXPECT_NE(std::string::npos, debug.Joined().find("CopySubresourceRegion")) << debug.Joined();
  for (std::uint32_t p : ReadPixels(target)) EXPECT_EQ(0u, p);
}

TEST_F(D3D11Test, BuffersMapUploadOncePerUnmapAndCopyBack) {
  D3D11_BUFFER_DESC bd{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 16};
  Owned<ID3D11Buffer> vb;
  ASSERT_EQ(S_OK, device_->CreateBuffer(&bd, nullptr, &vb));
  // Only the difference is checked, because creating buffers or earlier tests may have uploaded
  // already.
  const long uploads = pel::D3DBufferUploads();
  D3D11_MAPPED_SUBRESOURCE m{};
  ASSERT_EQ(S_OK, context_->Map(vb, 0, D3D11_MAP_WRITE_DISCARD, 0, &m));
  // The largest value is 63 * 3 = 189, so every byte is distinct and a shifted or partial upload
  // would show.
  for (int i = 0; i < 64; ++i) static_cast<std::uint8_t*>(m.pData)[i] = static_cast<std::uint8_t>(i * 3);
  context_->Unmap(vb, 0);
  // The 64 writes go to mapped memory and reach GL as one upload at Unmap.
  EXPECT_EQ(uploads + 1, pel::D3DBufferUploads());
  EXPECT_EQ(E_INVALIDARG, context_->Map(vb, 0, D3D11_MAP_READ, 0, &m)) << "a dynamic buffer is write-only";

  D3D11_BUFFER_DESC sd{64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
  Owned<ID3D11Buffer> staging;
  ASSERT_EQ(S_OK, device_->CreateBuffer(&sd, nullptr, &staging));
  // A vertex buffer cannot be mapped for reading, so its contents are fetched through a staging
  // buffer of the same size.
  context_->CopyResource(staging, vb);
  ASSERT_EQ(S_OK, context_->Map(staging, 0, D3D11_MAP_READ, 0, &m));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t*>(m.pData)[i]);
  context_->Unmap(staging, 0);
}

TEST_F(D3D11Test, UnsupportedBuffersAreRefused) {
  const UINT w = D3D11_CPU_ACCESS_WRITE;
  // In order the rows have no size, a shader resource binding, a constant buffer size that is not
  // a multiple of 16, constant and vertex binding combined, dynamic usage without CPU write
  // access, immutable usage without data, no binding at all, and a size near 4 GB.
  const D3D11_BUFFER_DESC cases[] = {
      {0, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, w, 0, 0},
      {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, w, 0, 0},
      {20, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, w, 0, 0},
      {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_VERTEX_BUFFER, w, 0, 0},
      {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
      {64, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
      {64, D3D11_USAGE_DEFAULT, 0, 0, 0, 0},
      {0xffffffffu, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, w, 0, 0},
  };
  for (const D3D11_BUFFER_DESC& d : cases) {
    // Names the size in a failure message; several rows share 64, so it narrows the search but
    // does not always settle it.
    SCOPED_TRACE(d.ByteWidth);
    ID3D11Buffer* b = nullptr;
    EXPECT_EQ(E_INVALIDARG, device_->CreateBuffer(&d, nullptr, &b));
    EXPECT_EQ(nullptr, b);
  }
}

TEST_F(D3D11Test, ContextRecordsStateAndGettersAddReferences) {
  Owned<ID3D11Texture2D> tex;
  tex.p = MakeTexture(TexDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET));
  Owned<ID3D11RenderTargetView> rtv, other;
  ASSERT_EQ(S_OK, device_->CreateRenderTargetView(tex, nullptr, &rtv));
  ASSERT_EQ(S_OK, device_->CreateRenderTargetView(tex, nullptr, &other));
  // A null second slot is accepted. Only a real second view, as in the block below, is refused.
  ID3D11RenderTargetView* views[2] = {rtv, nullptr};
  context_->OMSetRenderTargets(2, views, nullptr);
  {
    // The inner scope ends the capture before the getters are checked.
    pel::DebugCapture debug;
    ID3D11RenderTargetView* two[2] = {rtv, other};
    context_->OMSetRenderTargets(2, two, nullptr);
    EXPECT_NE(std::string::npos, debug.Joined().find("only target 0")) << debug.Joined();
  }
  ID3D11RenderTargetView* got[3] = {};
  // Starts as a bogus pointer, so reading null afterwards proves that the getter wrote it although
  // no depth view is bound.
  ID3D11DepthStencilView* depth = reinterpret_cast<ID3D11DepthStencilView*>(1);
  context_->OMGetRenderTargets(3, got, &depth);
  EXPECT_EQ(rtv.p, got[0]) << "the refused call changed nothing";
  EXPECT_EQ(nullptr, got[1]);
  EXPECT_EQ(nullptr, depth);
  // The getter added a reference to the view; without this release the fixture would report a live
  // object.
  got[0]->Release();

  const D3D11_VIEWPORT vp[2] = {{1, 2, 30, 40, 0, 1}, {0, 0, 5, 5, 0.25f, 0.5f}};
  context_->RSSetViewports(2, vp);
  UINT n = 0;
  // With a null array the call only reports how many viewports are set.
  context_->RSGetViewports(&n, nullptr);
  EXPECT_EQ(2u, n);
  D3D11_VIEWPORT back[4] = {};
  // Now n goes in as the capacity, 4, and comes back as the number written, 2.
  n = 4;
  context_->RSGetViewports(&n, back);
  EXPECT_EQ(2u, n);
  EXPECT_EQ(30.0f, back[0].Width);
  EXPECT_EQ(0.5f, back[1].MaxDepth);

  D3D11_BLEND_DESC bd = d3dtest::AlphaBlendDesc();
  Owned<ID3D11BlendState> blend;
  ASSERT_EQ(S_OK, device_->CreateBlendState(&bd, &blend));
  const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  context_->OMSetBlendState(blend, factor, 0xffffffffu);
  Owned<ID3D11BlendState> gotBlend;
  float gotFactor[4] = {};
  UINT mask = 0;
  // The returned blend state carries its own reference, which gotBlend releases.
  context_->OMGetBlendState(&gotBlend, gotFactor, &mask);
  EXPECT_EQ(blend.p, gotBlend.p);
  EXPECT_EQ(0.5f, gotFactor[2]);
  EXPECT_EQ(0xffffffffu, mask);

  context_->ClearState();
  // ClearState must have dropped the target, so the bogus start value has to turn into null.
  ID3D11RenderTargetView* none = reinterpret_cast<ID3D11RenderTargetView*>(1);
  context_->OMGetRenderTargets(1, &none, nullptr);
  EXPECT_EQ(nullptr, none);
}

TEST_F(D3D11Test, StatesCheckWhatGlCannotDo) {
  // In field order: solid fill, no culling, counter-clockwise front faces, three zero bias values,
  // then depth clipping and scissoring on, and multisampling and line smoothing off.
  D3D11_RASTERIZER_DESC rs{D3D11_FILL_SOLID, D3D11_CULL_NONE, TRUE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
  Owned<ID3D11RasterizerState> raster;
  EXPECT_EQ(S_OK, device_->CreateRasterizerState(&rs, &raster));
  // Any depth bias is refused at creation, so a caller learns of it here and not from wrong pixels
  // later.
  rs.DepthBias = 4;
  ID3D11RasterizerState* biased = nullptr;
  EXPECT_EQ(E_INVALIDARG, device_->CreateRasterizerState(&rs, &biased));
  // Antialiased lines are GL's line smoothing; multisampling there is none.
  rs.DepthBias = 0;
  rs.AntialiasedLineEnable = TRUE;
  Owned<ID3D11RasterizerState> smooth;
  EXPECT_EQ(S_OK, device_->CreateRasterizerState(&rs, &smooth));
  // Line smoothing stays on and has just been accepted, so this refusal can only come from
  // multisampling.
  rs.MultisampleEnable = TRUE;
  ID3D11RasterizerState* multisampled = nullptr;
  EXPECT_EQ(E_INVALIDARG, device_->CreateRasterizerState(&rs, &multisampled));

  D3D11_SAMPLER_DESC sd{D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                        D3D11_TEXTURE_ADDRESS_CLAMP,
                        D3D11_TEXTURE_ADDRESS_CLAMP,
                        D3D11_TEXTURE_ADDRESS_CLAMP,
                        0,
                        1,
                        D3D11_COMPARISON_ALWAYS,
                        {0, 0, 0, 0},
                        0,
                        D3D11_FLOAT32_MAX};
  Owned<ID3D11SamplerState> sampler;
  EXPECT_EQ(S_OK, device_->CreateSamplerState(&sd, &sampler));
  sd.Filter = static_cast<D3D11_FILTER>(0x95);  // a comparison filter
  ID3D11SamplerState* comparing = nullptr;
  EXPECT_EQ(E_INVALIDARG, device_->CreateSamplerState(&sd, &comparing));

  D3D11_DEPTH_STENCIL_DESC ds{};
  ds.DepthEnable = TRUE;
  ds.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  ds.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
  // The assignment runs from right to left: BackFace takes the list, and FrontFace then copies it.
  ds.FrontFace =
      ds.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
  Owned<ID3D11DepthStencilState> depth;
  EXPECT_EQ(S_OK, device_->CreateDepthStencilState(&ds, &depth));

  D3D11_BLEND_DESC bd{};
  // The write mask below is an ordinary one, which leaves alpha to coverage as the only reason to
  // refuse.
  bd.AlphaToCoverageEnable = TRUE;
  bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  ID3D11BlendState* coverage = nullptr;
  EXPECT_EQ(E_INVALIDARG, device_->CreateBlendState(&bd, &coverage));
}

TEST_F(D3D11Test, InputLayoutsRefuseBadSlotsAndFormatsBeforeAnyShaderWork) {
  // Begins with the SPIR-V magic number but holds no usable module, so the slot and format checks
  // have to answer before the code is examined.
  const std::uint32_t code[4] = {0x07230203u, 0, 0, 0};
  struct Case {
    UINT slot;
    DXGI_FORMAT format;
  } cases[] = {{32, DXGI_FORMAT_R32G32_FLOAT}, {0, static_cast<DXGI_FORMAT>(99)}, {0, DXGI_FORMAT_UNKNOWN}};
  for (const Case& c : cases) {
    const D3D11_INPUT_ELEMENT_DESC e{
        "TEXCOORD", 0, c.format, c.slot, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0};
    ID3D11InputLayout* layout = nullptr;
    pel::DebugCapture debug;
    EXPECT_EQ(E_INVALIDARG, device_->CreateInputLayout(&e, 1, code, sizeof code, &layout));
    EXPECT_NE(std::string::npos, debug.Joined().find("CreateInputLayout"));
  }
  const D3D11_INPUT_ELEMENT_DESC ok{"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  ID3D11InputLayout* layout = nullptr;
  // The element itself is valid here; the missing shader code alone must cause the refusal.
  EXPECT_EQ(E_INVALIDARG, device_->CreateInputLayout(&ok, 1, nullptr, 0, &layout)) << "no code";
}

// --- texture loader ---

void AppendBytes(void* ctx, void* data, int size) {
  // The image writer may deliver its output in several pieces, so each call appends to the vector
  // that was passed as the context pointer.
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

TEST_F(D3D11Test, LoadsPngExactlyAndJpegClosely) {
  // 4x2 RGBA with alpha 0 and 128 pixels.
  const std::uint32_t pixels[8] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0x00000000u,
                                   0x80808080u, 0xffffffffu, 0x7f102030u, 0x01020304u};
  std::vector<std::uint8_t> png;
  // The last argument is the row stride: 4 pixels of 4 bytes make 16.
  ASSERT_NE(0, stbi_write_png_to_func(AppendBytes, &png, 4, 2, 4, pixels, 16));
  Owned<ID3D11Resource> res;
  Owned<ID3D11ShaderResourceView> srv;
  ASSERT_EQ(S_OK, DirectX::CreateWICTextureFromMemory(device_, png.data(), png.size(), &res, &srv));
  Owned<ID3D11Texture2D> tex;
  // The loader returns the base resource, so the texture interface is queried from it and holds a
  // reference of its own.
  ASSERT_EQ(S_OK, res->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&tex)));
  D3D11_TEXTURE2D_DESC d;
  tex->GetDesc(&d);
  EXPECT_EQ(4u, d.Width);
  EXPECT_EQ(2u, d.Height);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, d.Format);
  std::vector<std::uint32_t> back = ReadPixels(tex);
  ASSERT_EQ(8u, back.size());
  // Colours under a low alpha must return unchanged, for instance 0x01020304 with alpha 1.
  // Multiplying colour by alpha while loading would destroy them.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], back[i]) << i;

  std::vector<std::uint8_t> rgb(16 * 16 * 3);
  // One flat colour keeps JPEG losses small, so a tolerance of 2 per channel is enough below.
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = 200;
    rgb[i + 1] = 100;
    rgb[i + 2] = 50;
  }
  std::vector<std::uint8_t> jpg;
  ASSERT_NE(0, stbi_write_jpg_to_func(AppendBytes, &jpg, 16, 16, 3, rgb.data(), 95));
  Owned<ID3D11Resource> jres;
  // The 0 after the data size sets no size limit, and the null at the end shows that the view is
  // optional.
  ASSERT_EQ(S_OK, DirectX::CreateWICTextureFromMemoryEx(device_, jpg.data(), jpg.size(), 0, D3D11_USAGE_DEFAULT,
                                                        D3D11_BIND_SHADER_RESOURCE, 0, 0, 0, &jres, nullptr));
  Owned<ID3D11Texture2D> jtex;
  ASSERT_EQ(S_OK, jres->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&jtex)));
  for (std::uint32_t px : ReadPixels(jtex)) {
    EXPECT_NEAR(200, static_cast<int>(px & 0xff), 2);
    EXPECT_NEAR(100, static_cast<int>((px >> 8) & 0xff), 2);
    EXPECT_NEAR(50, static_cast<int>((px >> 16) & 0xff), 2);
    // JPEG stores no alpha, so the loader has to fill in 255.
    ASSERT_EQ(0xffu, px >> 24);
  }
}

TEST_F(D3D11Test, LoaderFailuresReportAndLeaveNothing) {
  const std::uint8_t junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Both out pointers start bogus and must be null after the failed decode, so a caller cannot
  // release something it never received.
  ID3D11Resource* res = reinterpret_cast<ID3D11Resource*>(1);
  ID3D11ShaderResourceView* srv = reinterpret_cast<ID3D11ShaderResourceView*>(1);
  pel::DebugCapture debug;
  EXPECT_EQ(E_FAIL, DirectX::CreateWICTextureFromMemory(device_, junk, sizeof junk, &res, &srv));
  EXPECT_EQ(nullptr, res);
  EXPECT_EQ(nullptr, srv);
  EXPECT_NE(std::string::npos, debug.Joined().find("cannot decode")) << debug.Joined();

  // The exact code is left open; any failure will do for a missing file.
  EXPECT_TRUE(FAILED(DirectX::CreateWICTextureFromFile(device_, L"/nonexistent/missing.png", &res, &srv)));

  // A file round trip, and the size limit.
  const std::uint32_t px[4] = {0xff0000ffu, 0xff0000ffu, 0xff0000ffu, 0xff0000ffu};
  std::vector<std::uint8_t> png;
  ASSERT_NE(0, stbi_write_png_to_func(AppendBytes, &png, 2, 2, 4, px, 8));
  // The file goes into the test temp directory and is removed at the end of the test.
  const std::string path = ::testing::TempDir() + "pel_wic_test.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  // The loader takes a wide path, while the temp path is a narrow string.
  const std::wstring wide = pel::Utf8ToUtf16(path);
  Owned<ID3D11ShaderResourceView> view;
  // The resource pointer is null here: a caller may ask for the view alone.
  EXPECT_EQ(S_OK, DirectX::CreateWICTextureFromFile(device_, wide.c_str(), nullptr, &view));
  EXPECT_NE(nullptr, view.p);
  ID3D11Resource* limited = nullptr;
  // The last argument limits the size to 1, and the image is 2x2. It is refused, not scaled down
  // to fit.
  EXPECT_EQ(E_INVALIDARG, DirectX::CreateWICTextureFromFile(device_, wide.c_str(), &limited, nullptr, 1));
  std::remove(path.c_str());
}

}  // namespace

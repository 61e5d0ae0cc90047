// Render textures: clears, copies through the factory, resizing, scopes,
// depth reset in rectangles.
#include "dx/VTR_DX_RenderTexture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Exception.h"
#include "platform/testing.h"
#include "tests/dx/DxTestDevice.h"

namespace {

using VTR::DX::RenderTargetScope;
using VTR::DX::RenderTexture;

class RenderTextureTest : public dxtest::DeviceTest {};

// Copying must duplicate pixels and depth into separate textures, not share them. The source is 16
// by 8, so each readback holds 128 texels.
TEST_F(RenderTextureTest, ClearThenFactoryCopyGivesEqualPixelsAndDepth) {
  RenderTexture source(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT);
  const float red[4] = {1, 0, 0, 1};
  source.Clear(red);
  source.ClearDepthStencil(0.5f, 3);
  std::shared_ptr<RenderTexture> copy = VTR::Core::Factory<RenderTexture>::CreateCopy(source);
  ASSERT_TRUE(copy);
  EXPECT_NE(source.GetTexture(), copy->GetTexture());
  // Read as a little-endian 32-bit value, R8G8B8A8 has red in the lowest byte and alpha in the
  // highest, so opaque red is 0xff0000ff.
  for (std::uint32_t px : ReadPixels(copy->GetTexture())) ASSERT_EQ(0xff0000ffu, px);
  ASSERT_NE(nullptr, copy->GetDepthTexture());
  const std::vector<std::uint32_t> depth = ReadPixels(copy->GetDepthTexture());
  ASSERT_EQ(128u, depth.size());
  // A D24S8 texel keeps the stencil in the top 8 bits and the depth in the low 24.
  EXPECT_EQ(3u, depth[0] >> 24);
  // 0.5 times 0xffffff is 8388607.5, which may round to 0x7fffff or 0x800000, hence the tolerance
  // of 1.
  EXPECT_NEAR(0x800000, static_cast<int>(depth[0] & 0xffffff), 1);

  // DXGI_FORMAT_UNKNOWN as the depth format means no depth texture at all, and a copy must carry
  // that over instead of making one.
  RenderTexture plain(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  RenderTexture plainCopy(plain);
  EXPECT_EQ(nullptr, plainCopy.GetDepthTexture());
  EXPECT_EQ(nullptr, plainCopy.GetDepthStencilView());
  plainCopy.ClearDepthStencil(1.0f, 0);  // nothing to clear
}

TEST_F(RenderTextureTest, ResizeUpToTheLimitAndKeepTexturesAbove) {
  RenderTexture t(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  ID3D11Texture2D* before = t.GetTexture();
  // A size over 16384 in either direction is refused with false, not with an exception, and the
  // old texture object stays in place.
  EXPECT_FALSE(t.Resize(16385, 1));
  EXPECT_FALSE(t.Resize(1, 16385));
  EXPECT_EQ(before, t.GetTexture());
  EXPECT_TRUE(t.Resize(16384, 16384));  // about 1 GiB
  D3D11_TEXTURE2D_DESC d;
  t.GetTexture()->GetDesc(&d);
  EXPECT_EQ(16384u, d.Width);
  EXPECT_TRUE(t.Resize(2, 2));
}

// Creation that fails must leave the previous textures untouched, so the pointer taken at the
// start is compared again after the failures.
TEST_F(RenderTextureTest, FailedCreationThrowsAndKeepsTheOldTextures) {
  RenderTexture t(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  ID3D11Texture2D* before = t.GetTexture();
  EXPECT_THROW(t.Create(8, 8, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_UNKNOWN), VTR::DX::ExceptionHR);
  EXPECT_EQ(before, t.GetTexture());
  EXPECT_THROW(RenderTexture(0, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN), VTR::DX::ExceptionHR);
  // Above the texture limit, and a driver out of memory: an error, never a
  // crash, and the textures in use stay.
  EXPECT_THROW(RenderTexture(16385, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT),
               VTR::DX::ExceptionHR);
  EXPECT_THROW(t.Create(8, 16385, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN), VTR::DX::ExceptionHR);
  pel::D3DFailTextureCreations(1);
  // Resize reports a size over the limit with false but throws when the device cannot create the
  // texture. The injected failure covers one creation, so the same call succeeds afterwards.
  EXPECT_THROW(t.Resize(32, 32), VTR::DX::ExceptionHR);
  EXPECT_EQ(before, t.GetTexture());
  EXPECT_TRUE(t.Resize(32, 32));
}

// OMGetRenderTargets adds a reference to the view it hands out. It is dropped at once, so the
// returned pointer is good for comparing but is not owned by the caller. Null means that nothing
// is bound in slot 0.
ID3D11RenderTargetView* BoundTarget(ID3D11DeviceContext* context) {
  ID3D11RenderTargetView* v = nullptr;
  context->OMGetRenderTargets(1, &v, nullptr);
  if (v) v->Release();  // identity only
  return v;
}

float ViewportWidth(ID3D11DeviceContext* context) {
  D3D11_VIEWPORT v{};
  // On input this is the room in the array, on output the number of viewports. Any result but 1
  // becomes width 0, which matches none of the expected widths.
  UINT count = 1;
  context->RSGetViewports(&count, &v);
  return count == 1 ? v.Width : 0.0f;
}

class DepthResetTest : public dxtest::DeviceTest {
 protected:
  void SetUp() override {
    // The pipeline lives as long as the process: built before the count.
    ASSERT_TRUE(dxtest::MakeDevice());
    // An empty list draws nothing yet still returns true, which is enough to have the pipeline
    // built before the base fixture starts counting.
    ASSERT_TRUE(VTR::DX::ResetDepthRects({}));
    DeviceTest::SetUp();
  }
};

TEST_F(DepthResetTest, CoversItsRectanglesOnlyAndKeepsTheBoundState) {
  RenderTexture t(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT);
  t.SetRenderTarget();
  const float red[4] = {1, 0, 0, 1};
  t.Clear(red);
  t.ClearDepthStencil(0.25f, 7);
  // The viewport, the scissor and the line topology are all unfit for the reset on purpose. The
  // rectangle starting at x 10 lies wholly outside both the viewport and the scissor, so it would
  // be missed if the reset drew with the bound state.
  const D3D11_VIEWPORT viewport{1, 2, 5, 5, 0, 1};
  context_->RSSetViewports(1, &viewport);
  const D3D11_RECT scissor{1, 1, 3, 3};
  context_->RSSetScissorRects(1, &scissor);
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);

  // One rectangle reaches past the texture, one is empty.
  ASSERT_TRUE(VTR::DX::ResetDepthRects({RECT{2, 1, 6, 3}, RECT{10, 4, 20, 12}, RECT{0, 0, 0, 0}}));
  const std::vector<std::uint32_t> depth = ReadPixels(t.GetDepthTexture());
  ASSERT_EQ(128u, depth.size());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t v = depth[static_cast<std::size_t>(y * 16 + x)];
      // Rectangles include their left and top edges but not the right and bottom ones: {2,1,6,3}
      // covers x 2 to 5 and y 1 to 2. {10,4,20,12} is cut by the texture to x 10 to 15 and y 4 to
      // 7.
      const bool inside = (x >= 2 && x < 6 && y >= 1 && y < 3) || (x >= 10 && y >= 4);
      EXPECT_EQ(inside ? 0u : 7u, v >> 24) << "stencil at " << x << ", " << y;
      // Reset texels hold depth 1.0, which is 0xffffff. The others keep 0.25, and 0.25 times
      // 0xffffff is 4194303.75, close to 0x400000.
      EXPECT_NEAR(inside ? 0xffffff : 0x400000, static_cast<int>(v & 0xffffff), 1) << "depth at " << x << ", " << y;
    }
  for (std::uint32_t px : ReadPixels(t.GetTexture())) ASSERT_EQ(0xff0000ffu, px) << "no colour is written";

  UINT count = 1;
  D3D11_VIEWPORT v{};
  context_->RSGetViewports(&count, &v);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(5.0f, v.Width);
  D3D11_RECT r{};
  // The count goes in as the room for rectangles, so this call relies on the 1 left by the
  // viewport query.
  context_->RSGetScissorRects(&count, &r);
  EXPECT_EQ(3, r.right);
  D3D11_PRIMITIVE_TOPOLOGY topology{};
  context_->IAGetPrimitiveTopology(&topology);
  EXPECT_EQ(D3D11_PRIMITIVE_TOPOLOGY_LINELIST, topology);
}

// A bound texture is drawn over whole, whatever viewport the window had;
// each scope puts the targets and the viewport back.
TEST_F(RenderTextureTest, NestedScopesRestoreTargetsAndViewportsInReverseOrder) {
  // Only this texture has a depth buffer, so finding its depth view bound again at the end shows
  // that scopes restore depth as well as colour.
  RenderTexture a(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT);
  RenderTexture b(8, 6, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  RenderTexture c(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN);
  a.SetRenderTarget();
  const D3D11_VIEWPORT window{0, 0, 3, 2, 0, 1};
  // Set after the target is bound, because SetRenderTarget puts in a viewport of the texture's own
  // size. Width 3 differs from the textures' widths of 4 and 8, so the restored value cannot be
  // mistaken for one of them.
  context_->RSSetViewports(1, &window);
  {
    RenderTargetScope outer(context_, 8);  // saves at most 6
    b.SetRenderTarget();
    EXPECT_EQ(b.GetRenderTargetView(), BoundTarget(context_));
    EXPECT_EQ(8.0f, ViewportWidth(context_));
    {
      RenderTargetScope inner(context_, 1);
      c.SetRenderTarget();
      EXPECT_EQ(c.GetRenderTargetView(), BoundTarget(context_));
      EXPECT_EQ(4.0f, ViewportWidth(context_));
    }
    EXPECT_EQ(b.GetRenderTargetView(), BoundTarget(context_));
    EXPECT_EQ(8.0f, ViewportWidth(context_));
  }
  EXPECT_EQ(a.GetRenderTargetView(), BoundTarget(context_));
  EXPECT_EQ(3.0f, ViewportWidth(context_));
  ID3D11DepthStencilView* depth = nullptr;
  // Asking for zero colour views with a null array fetches the depth view alone. It comes with a
  // reference that must be released.
  context_->OMGetRenderTargets(0, nullptr, &depth);
  EXPECT_EQ(a.GetDepthStencilView(), depth);
  if (depth) depth->Release();
}

}  // namespace

// Render fragments, the collection, the four states, viewport and projection.
#include "dx/VTR_DX_State.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dx/VTR_DX_Exception.h"
#include "tests/dx/DxTestDevice.h"
#include "tests/platform/d3d11/D3D11TestParts.h"

namespace {

using namespace VTR::DX;

// Checks render fragments by what they leave behind: a log of calls, an exception, or state read
// back from the device context. The collection tests need no device and pass a null context, which
// Recorder never touches. The state and projection tests use the device fixture, apply the objects
// to its context and compare the getters' results or the buffer's bytes with what was set.
struct Recorder : RenderFragment_i_ {
  std::vector<int>* log;
  int id;
  Recorder(std::vector<int>* l, int i) : log(l), id(i) {}
  std::int32_t Apply(ID3D11DeviceContext*) override {
    log->push_back(id);
    return -5;  // a failure the collection ignores
  }
};

TEST(RenderCollectionTest, AppliesInOrderIncludingRepeats) {
  std::vector<int> log;
  RenderCollection empty;
  EXPECT_EQ(0, empty.Apply(nullptr));
  auto a = std::make_shared<Recorder>(&log, 1);
  auto b = std::make_shared<Recorder>(&log, 2);
  RenderCollection c;
  // Adding the same fragment twice keeps both entries, so it runs twice.
  RenderCollection& chained = c.Add(a).Add(b).Add(a);
  EXPECT_EQ(&c, &chained);
  // Here the pointer is already of the base type and the result of Add is tested as a bool; this
  // fourth entry ends the log with the second 2.
  EXPECT_TRUE(c.Add(std::shared_ptr<RenderFragment_i_>(b)));
  EXPECT_EQ(0, c.Apply(nullptr));
  EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), log);
  // One reference is the local a, the other two are its two entries in the collection.
  EXPECT_EQ(3, a.use_count()) << "shared by the collection";
}

// Depth and stencil tests stay off through the zeroed fields. The comparison and stencil operation
// enums have no zero value, so those are filled in explicitly.
D3D11_DEPTH_STENCIL_DESC NoDepth() {
  D3D11_DEPTH_STENCIL_DESC d{};
  d.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
  d.DepthFunc = D3D11_COMPARISON_ALWAYS;
  d.FrontFace =
      d.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
  return d;
}
// The single TRUE is DepthClipEnable.
D3D11_RASTERIZER_DESC NoCull() {
  return {D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
}
D3D11_SAMPLER_DESC Linear() {
  return {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
          D3D11_TEXTURE_ADDRESS_CLAMP,
          D3D11_TEXTURE_ADDRESS_CLAMP,
          D3D11_TEXTURE_ADDRESS_CLAMP,
          0,
          1,
          D3D11_COMPARISON_NEVER,
          {0, 0, 0, 0},
          0,
          D3D11_FLOAT32_MAX};
}

class StatesTest : public dxtest::DeviceTest {};

TEST_F(StatesTest, WithoutADeviceEveryStateThrowsEPointer) {
  // The descriptions below are filled in as for a working device, so the missing device is what
  // makes the constructors throw.
  dxtest::NoDeviceScope none;
  const D3D11_BLEND_DESC blend = d3dtest::AlphaBlendDesc();
  const D3D11_DEPTH_STENCIL_DESC depth = NoDepth();
  const D3D11_RASTERIZER_DESC raster = NoCull();
  const D3D11_SAMPLER_DESC sampler = Linear();
  struct Case {
    const char* message;
    // Construction is deferred into a function so that it happens inside the try block below.
    std::function<void()> make;
  } cases[] = {
      {"Vantor DirectX BlendState error\n", [&] { BlendState s(&blend); }},
      {"Vantor DirectX DepthStencilState error\n", [&] { DepthStencilState s(&depth); }},
      {"Vantor DirectX RasterizerState error\n", [&] { RasterizerState s(&raster); }},
      {"Vantor DirectX SamplerState error\n", [&] { SamplerState s(&sampler); }},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << c.message << " did not throw";
    } catch (const ExceptionHR& e) {
      EXPECT_EQ(E_POINTER, e.GetResult());
      // The whole text is compared, including the trailing newline.
      EXPECT_STREQ(c.message, e.what());
    }
  }
}

TEST_F(StatesTest, StatesApplyTheirObjects) {
  const D3D11_BLEND_DESC bd = d3dtest::AlphaBlendDesc();
  const D3D11_DEPTH_STENCIL_DESC dd = NoDepth();
  const D3D11_RASTERIZER_DESC rd = NoCull();
  const D3D11_SAMPLER_DESC sd = Linear();
  auto blend = std::make_shared<BlendState>(&bd);
  // A stencil reference other than the default 0 shows that Apply passes it on.
  auto depth = std::make_shared<DepthStencilState>(&dd, 7u);
  auto raster = std::make_shared<RasterizerState>(&rd);
  auto sampler = std::make_shared<SamplerState>(&sd);
  auto viewport = std::make_shared<Viewport>(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);
  // Resized after construction but before Apply, so the context must receive 320 by 200 and not
  // the original size.
  viewport->SetSize(320.0f, 200.0f);
  RenderCollection c;
  c.Add(blend).Add(depth).Add(raster).Add(sampler).Add(viewport);
  EXPECT_EQ(0, c.Apply(context_));

  // The context's getters add a reference to what they return; the ComPtr releases it.
  VTR::Core::ComPtr<ID3D11BlendState> b;
  float factor[4] = {};
  UINT mask = 0;
  context_->OMGetBlendState(b.ReleaseAndGetAddressOf(), factor, &mask);
  EXPECT_EQ(blend->Get(), b.Get());
  EXPECT_EQ(1.0f, factor[0]);
  EXPECT_EQ(0xFFFFFFFFu, mask);
  VTR::Core::ComPtr<ID3D11DepthStencilState> d;
  UINT ref = 0;
  context_->OMGetDepthStencilState(d.ReleaseAndGetAddressOf(), &ref);
  EXPECT_EQ(depth->Get(), d.Get());
  EXPECT_EQ(7u, ref);
  VTR::Core::ComPtr<ID3D11RasterizerState> r;
  context_->RSGetState(r.ReleaseAndGetAddressOf());
  EXPECT_EQ(raster->Get(), r.Get());
  VTR::Core::ComPtr<ID3D11SamplerState> s;
  context_->PSGetSamplers(0, 1, s.ReleaseAndGetAddressOf());
  EXPECT_EQ(sampler->Get(), s.Get());
  D3D11_VIEWPORT vp{};
  // Goes in as the room in vp, one viewport, and comes back as the number written.
  UINT n = 1;
  context_->RSGetViewports(&n, &vp);
  EXPECT_EQ(1u, n);
  EXPECT_EQ(320.0f, vp.Width);
  EXPECT_EQ(200.0f, vp.Height);
  EXPECT_EQ(640.0f, viewport->Get().Width * 2);
}

TEST_F(StatesTest, ProjectionMatrixReachesTheConstantBuffer) {
  // A quarter-turn field of view gives a scale of cot(45°) = 1, which keeps the expected values
  // simple.
  Projection p(std::numbers::pi_v<float> / 2, 2.0f, 1.0f, 1000.0f);
  // Before the first Update the buffer holds a defined (identity) matrix.
  std::vector<std::uint8_t> bytes = ReadBuffer(p.GetBuffer()->GetBuffer());
  ASSERT_EQ(64u, bytes.size());
  float m[16];
  std::memcpy(m, bytes.data(), 64);
  EXPECT_EQ(1.0f, m[0]);
  EXPECT_EQ(0.0f, m[1]);
  EXPECT_EQ(1.0f, m[15]);

  p.Update();
  bytes = ReadBuffer(p.GetBuffer()->GetBuffer());
  std::memcpy(m, bytes.data(), 64);
  // The horizontal scale is the vertical one divided by the aspect: 1 / 2 = 0.5. With near 1 and
  // far 1000 the depth terms are 1000 / (1000 - 1) and its negative times near.
  EXPECT_FLOAT_EQ(0.5f, m[0]);
  EXPECT_FLOAT_EQ(1.0f, m[5]);
  EXPECT_FLOAT_EQ(1000.0f / 999.0f, m[10]);
  EXPECT_FLOAT_EQ(-1000.0f / 999.0f, m[11]);
  EXPECT_EQ(0.0f, m[14]);
  EXPECT_EQ(1.0f, m[15]);

  p.SetAspect(300.0f, 0.0f);  // infinite aspect; nothing checks it
  float q[16];
  // Read straight from the object, with no Update in between; dividing the scale by infinity
  // leaves 0 in the first element.
  p.GetMatrix(q);
  EXPECT_EQ(0.0f, q[0]);

  p.Apply(context_);
  VTR::Core::ComPtr<ID3D11Buffer> bound;
  context_->VSGetConstantBuffers(0, 1, bound.ReleaseAndGetAddressOf());
  EXPECT_EQ(p.GetBuffer()->GetBuffer(), bound.Get()) << "slot -1 binds at 0";
}

}  // namespace

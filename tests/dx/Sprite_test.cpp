// Sprite batching: lists by texture and their draw calls, back-to-front
// order, the clip test, the buffers kept between frames, the pipeline built
// once (and a failed build reported, drawing nothing); sprite pixels drawn
// off-screen; the four-corner colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "SpriteTestTarget.h"
#include "dx/VTR_DX_Sprite.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace VTR::DX {
namespace {

using dxtest::Channel;

constexpr std::uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kHalfWhite = 0x80FFFFFFu;

// 64×64: red, green / blue, white at half alpha, in 32×32 quadrants.
std::vector<std::uint32_t> QuadrantTexels() {
  std::vector<std::uint32_t> t(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) t[y * 64 + x] = y < 32 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kHalfWhite);
  return t;
}

void ExpectNear(std::uint32_t got, std::uint32_t expected, int tolerance, const char* where) {
  for (int c = 0; c < 3; ++c)
    EXPECT_LE(std::abs(Channel(got, c) - Channel(expected, c)), tolerance)
        << where << std::hex << ": 0x" << got << " expected 0x" << expected;
}

class SpriteTest : public dxtest::TargetTest {
 protected:
  void SetUp() override {
    // The pipeline lives as long as the process: built before the count.
    ASSERT_TRUE(dxtest::MakeDevice());
    SpriteDrawManager().Flush(false);
    TargetTest::SetUp();
    MakeTarget(160, 160);
    texture_ = MakeTexture(64, 64, QuadrantTexels());
    other_ = MakeTexture(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
  }
  void TearDown() override {
    pel::D3DRecordDraws(false);
    texture_.Reset();
    other_.Reset();
    TargetTest::TearDown();
  }
  void Sprite(SpriteDrawManager& m, ID3D11ShaderResourceView* view, float x, float y, float size = 16,
              const Color4p& colors = Color4p(1.0f), const RectF* clip = nullptr) {
    DrawSprite(m, view, x, y, 0, 0, size, size, 0, colors, 0, 0, 1, 1, 0, clip);
  }
  Core::ComPtr<ID3D11ShaderResourceView> texture_, other_;
};

TEST_F(SpriteTest, ListsByTextureOneDrawEachInOrderOrReversed) {
  SpriteDrawManager m;
  for (bool backToFront : {false, true}) {
    SCOPED_TRACE(backToFront);
    Sprite(m, texture_.Get(), 0, 0);
    Sprite(m, texture_.Get(), 20, 0);
    Sprite(m, other_.Get(), 40, 0);
    Sprite(m, texture_.Get(), 60, 0);
    ASSERT_EQ(2u, m.GetEntity().lists.Count());
    EXPECT_EQ(texture_.Get(), m.GetEntity().lists.At(0)->texture);
    EXPECT_EQ(3u, m.GetEntity().lists.At(0)->quads.size());
    pel::D3DRecordDraws(true);
    FlushSprites(m, backToFront);
    const auto draws = pel::D3DRecordedDraws();
    pel::D3DRecordDraws(false);
    ASSERT_EQ(2u, draws.size());
    const auto& a = draws[backToFront ? 1 : 0];
    const auto& b = draws[backToFront ? 0 : 1];
    EXPECT_TRUE(a.indexed);
    EXPECT_EQ(18u, a.count);
    EXPECT_EQ(static_cast<const void*>(texture_.Get()), a.texture0);
    EXPECT_EQ(6u, b.count);
    EXPECT_EQ(static_cast<const void*>(other_.Get()), b.texture0);
    EXPECT_EQ(0u, m.GetEntity().lists.Count()) << "a flush empties the lists";
  }
  EXPECT_EQ(1, GetSpritePipelineBuildCount());
}

// Two quads of one texture at one place: the later one is on top, unless
// back to front reverses the quads too.
TEST_F(SpriteTest, BackToFrontPutsTheFirstQueuedOnTop) {
  SpriteDrawManager m;
  for (bool backToFront : {false, true}) {
    Clear();
    DrawSprite(m, texture_.Get(), 40, 40, 0, 0, 32, 32, 0, Color4p(1.0f), 0, 0, 1, 1, 0);   // red
    DrawSprite(m, texture_.Get(), 40, 40, 32, 0, 32, 32, 0, Color4p(1.0f), 0, 0, 1, 1, 0);  // green
    FlushSprites(m, backToFront);
    ExpectNear(At(Pixels(), 56, 56), backToFront ? kRed : kGreen, 0, backToFront ? "back to front" : "in order");
  }
}

TEST_F(SpriteTest, ClipDropsWhollyOutsideAndKeepsOverlappingWhole) {
  SpriteDrawManager m;
  const RectF left(0, 0, 50, 160), overlapping(0, 0, 105, 160);
  Sprite(m, texture_.Get(), 100, 10, 16, Color4p(1.0f), &left);
  EXPECT_EQ(0u, m.GetEntity().lists.Count() == 0 ? 0u : m.GetEntity().lists.At(0)->quads.size());
  Sprite(m, texture_.Get(), 100, 10, 16, Color4p(1.0f), &overlapping);
  ASSERT_EQ(1u, m.GetEntity().lists.At(0)->quads.size());
  FlushSprites(m, false);
  ExpectNear(At(Pixels(), 113, 20), kRed, 0, "right of the clip edge, drawn whole");
}

TEST_F(SpriteTest, EmptyFrameLeavesTheContextAlone) {
  SpriteDrawManager m;
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
  pel::D3DRecordDraws(true);
  FlushSprites(m, false);
  EXPECT_TRUE(pel::D3DRecordedDraws().empty());
  D3D11_PRIMITIVE_TOPOLOGY topology{};
  context_->IAGetPrimitiveTopology(&topology);
  EXPECT_EQ(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, topology);
}

// The same count again reuses both GPU buffers and uploads only vertices;
// more quads extend the indices and keep those already there.
TEST_F(SpriteTest, BuffersKeptBetweenFramesAndIndicesOnlyExtended) {
  SpriteDrawManager m;
  auto frame = [&](int quads) {
    for (int i = 0; i < quads; ++i) Sprite(m, texture_.Get(), 10.0f * i, 0);
    FlushSprites(m, false);
  };
  frame(3);
  ID3D11Buffer* vb = m.GetEntity().vertices->GetBuffer();
  ID3D11Buffer* ib = m.GetEntity().indices->GetBuffer();
  const auto before = ReadBuffer(ib);
  const long uploads = pel::D3DBufferUploads();
  frame(3);
  EXPECT_EQ(vb, m.GetEntity().vertices->GetBuffer());
  EXPECT_EQ(ib, m.GetEntity().indices->GetBuffer());
  EXPECT_EQ(uploads + 1, pel::D3DBufferUploads()) << "only the vertices";
  frame(5);
  ASSERT_EQ(30u, m.GetEntity().indices->GetCount());
  const auto after = ReadBuffer(m.GetEntity().indices->GetBuffer());
  ASSERT_EQ(30u * 4, after.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  const auto* idx = reinterpret_cast<const std::uint32_t*>(after.data());
  const std::uint32_t last[6] = {16, 17, 18, 17, 19, 18};
  EXPECT_TRUE(std::equal(last, last + 6, idx + 24));
}

// A frame flushes lists of very different sizes (a page of glyphs, then one
// render-box quad): each size keeps its buffer, and the indices only grow.
TEST_F(SpriteTest, AlternatingListSizesRemakeNoBuffer) {
  SpriteDrawManager m;
  auto flush = [&](int quads) {
    for (int i = 0; i < quads; ++i) Sprite(m, texture_.Get(), static_cast<float>(i % 140), 0, 4);
    FlushSprites(m, false);
    return m.GetEntity().vertices->GetBuffer();
  };
  ID3D11Buffer* many = flush(200);
  ID3D11Buffer* indices = m.GetEntity().indices->GetBuffer();
  ID3D11Buffer* one = flush(1);
  EXPECT_NE(many, one);
  pel::D3DRecordDraws(true);
  EXPECT_EQ(many, flush(190)) << "the same size class";
  EXPECT_EQ(one, flush(1));
  EXPECT_EQ(indices, m.GetEntity().indices->GetBuffer()) << "no smaller index buffer was made";
  const auto draws = pel::D3DRecordedDraws();
  ASSERT_EQ(2u, draws.size());
  EXPECT_EQ(6u * 190, draws[0].count);
  EXPECT_EQ(6u, draws[1].count);
}

// A render box's texture is smaller than the frame's viewport its sprites
// are placed against: quads wholly past the bound target are left out, the
// rest draw as before.
TEST_F(SpriteTest, QuadsPastTheBoundTargetAreLeftOut) {
  D3D11_VIEWPORT vp{0, 0, 320, 320, 0, 1};
  context_->RSSetViewports(1, &vp);
  SpriteDrawManager m;
  Sprite(m, texture_.Get(), 100, 100);  // inside
  Sprite(m, texture_.Get(), 150, 150);  // across the right and bottom edges
  Sprite(m, texture_.Get(), 170, 10);   // right of the target
  Sprite(m, texture_.Get(), 10, 160);   // below it, touching its last row's edge
  pel::D3DRecordDraws(true);
  FlushSprites(m, false);
  const auto draws = pel::D3DRecordedDraws();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(12u, draws[0].count);
  const auto px = Pixels();
  ExpectNear(At(px, 104, 104), kRed, 0, "inside");
  ExpectNear(At(px, 158, 158), kRed, 0, "the part across the edge");
  ExpectNear(At(px, 12, 158), 0xFF000000u, 0, "nothing above the cut one");
}

TEST_F(SpriteTest, PixelsScaleRotationColourAndBlend) {
  SpriteDrawManager m;
  // At (10, 20), scale 2: the four quadrant colours at the quarters' centres.
  DrawSprite(m, texture_.Get(), 10, 20, 0, 0, 64, 64, 0, Color4p(1.0f), 0, 0, 2, 2, 0);
  FlushSprites(m, false);
  auto px = Pixels();
  ExpectNear(At(px, 10 + 32, 20 + 32), kRed, 0, "top left");
  ExpectNear(At(px, 10 + 96, 20 + 32), kGreen, 0, "top right");
  ExpectNear(At(px, 10 + 32, 20 + 96), kBlue, 0, "bottom left");
  ExpectNear(At(px, 10 + 96, 20 + 96), 0xFF808080u, 1, "half-alpha white over black");
  ExpectNear(At(px, 9, 20), 0xFF000000u, 0, "left of the sprite");

  // A quarter turn about the centre: red goes to the top right.
  Clear();
  DrawSprite(m, texture_.Get(), 10, 20, 0, 0, 64, 64, 0, Color4p(1.0f), 32, 32, 1, 1, std::numbers::pi_v<float> / 2);
  FlushSprites(m, false);
  px = Pixels();
  ExpectNear(At(px, 10 + 48, 20 + 16), kRed, 0, "red, turned");
  ExpectNear(At(px, 10 + 48, 20 + 48), kGreen, 0, "green, turned");
  ExpectNear(At(px, 10 + 16, 20 + 16), kBlue, 0, "blue, turned");

  // A vertex colour of one half halves the channels.
  Clear();
  DrawSprite(m, texture_.Get(), 10, 20, 0, 0, 64, 64, 0, Color4p(ColorType(0.5f, 0.5f, 0.5f, 1)), 0, 0, 1, 1, 0);
  FlushSprites(m, false);
  px = Pixels();
  ExpectNear(At(px, 10 + 16, 20 + 16), 0xFF000080u, 1, "red halved");
  ExpectNear(At(px, 10 + 48, 20 + 16), 0xFF008000u, 1, "green halved");
}

TEST(Color4p, TagRoundTripAndPacking) {
  const Color4p c(ColorType(0.25f, 0.5f, 0.75f, 1), ColorType(1, 0, 0, 0.5f), ColorType(0, 1, 0, 0),
                  ColorType(0.125f, 0, 1, 1));
  Color4p back(0.0f);
  back.FromTag(c.ToTag());
  EXPECT_EQ(c, back);
  EXPECT_EQ("Color4p", c.ToTag().GetName());

  // A short corner keeps what it had; children after the fourth are ignored.
  Core::zzz::Tag tag("Color4p");
  tag.AddChild(Core::zzz::Tag("Color", 1, 0));
  tag.AddChild(Core::zzz::Tag("Color", 0, 0, 0, 0));
  Color4p partial(0.5f);
  partial.FromTag(tag);
  EXPECT_EQ(ColorType(1, 0, 0.5f, 0.5f), partial.x);
  EXPECT_EQ(ColorType(0, 0, 0, 0), partial.y);
  EXPECT_EQ(ColorType(0.5f), partial.z);

  std::uint32_t packed[4];
  Color4p(ColorType(1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 1), ColorType(0.0f), ColorType(1.0f),
          ColorType(0.0f))
      .ToRGBA8(packed);
  EXPECT_EQ(0xFF0000FFu, packed[0]);
  EXPECT_EQ(0xFFFFFFFFu, packed[2]);
  EXPECT_EQ(c, Color4p::FromRGBA8(packed) * Color4p(0.0f) + c);  // operator* is corner-wise
  const std::uint32_t bytes[4] = {0x80FF0000u, 0, 0, 0};
  EXPECT_EQ(ColorType(0, 0, 1, 128 / 255.0f), Color4p::FromRGBA8(bytes).x);
  EXPECT_TRUE(Color4p(ColorType(0, 0, 0, 0), ColorType(0.0f), ColorType(0.0f), ColorType(0, 0, 0, 0.01f)).IsVisible());
  EXPECT_FALSE(Color4p(ColorType(1, 1, 1, 0)).IsVisible());
}

// A pipeline that cannot be built is reported once and draws nothing, and
// it is not tried again. In its own process: the pipeline is process-wide.
[[noreturn]] void FailedPipelineChild() {
  if (!dxtest::MakeDevice()) std::_Exit(2);
  pel::DebugCapture capture;
  D3D11_TEXTURE2D_DESC d{
      2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  Core::ComPtr<ID3D11Texture2D> texture;
  Core::ComPtr<ID3D11ShaderResourceView> view;
  GetDevice()->CreateTexture2D(&d, nullptr, texture.ReleaseAndGetAddressOf());
  GetDevice()->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf());
  D3D11_VIEWPORT vp{0, 0, 16, 16, 0, 1};
  GetDeviceContext()->RSSetViewports(1, &vp);
  SpriteDrawManager m;
  DrawSprite(m, view.Get(), 0, 0, 0, 0, 2, 2, 0, Color4p(1.0f), 0, 0, 1, 1, 0);
  {
    dxtest::NoDeviceScope noDevice;  // the shaders cannot be created
    FlushSprites(m, false);
  }
  pel::D3DRecordDraws(true);
  for (int frame = 0; frame < 3; ++frame) {
    DrawSprite(m, view.Get(), 0, 0, 0, 0, 2, 2, 0, Color4p(1.0f), 0, 0, 1, 1, 0);
    FlushSprites(m, false);
  }
  const std::string said = capture.Joined();
  const bool reported = said.find("sprite pipeline cannot be built") != std::string::npos;
  const std::size_t first = said.find("no sprite pipeline");
  const bool once = first != std::string::npos && said.find("no sprite pipeline", first + 1) == std::string::npos;
  const bool ok = reported && once && pel::D3DRecordedDraws().empty() && GetSpritePipelineBuildCount() == 1 &&
                  m.GetEntity().lists.Count() == 0;
  std::_Exit(ok ? 0 : 1);
}

TEST(SpritePipelineDeathTest, FailedBuildIsReportedAndDrawsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailedPipelineChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VTR::DX

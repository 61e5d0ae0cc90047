// Generated shaders compiled and drawn: the sprite sources with their vertex
// layout byte for byte, the compile step's messages and results, the shader
// fragments, input layouts made from compiled code, and both pipelines drawn
// off-screen and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DxTestDevice.h"
#include "dx/VTR_DX_Buffer.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Layout.h"
#include "dx/VTR_DX_Shader.h"
#include "dx/VTR_DX_Shader_Fragments.h"
#include "dx/VTR_DX_State.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "tests/platform/d3d11/D3D11TestParts.h"

namespace VTR::DX::Shader {
namespace {

using Layout::Element;

// The layout fragment comes first, so its INPUT members are the ones kept. The pass-through
// fragments offer the same names again and are refused there, but still add the OUTPUT members and
// the assignments.
FragmentList SpriteVertexFragments() {
  return VSF::VertexLayout(Layout::Buffer(Element::PositionT + Element::Color + Element::TexCoord)) +
         VSF::ImmediateInputPositionT(0) + VSF::ImmediateInputColor(0, 0) + VSF::ImmediateTextureCoord(0, 0);
}
FragmentList SpritePixelFragments() { return PSF::Input_SV_Position(0) + PSF::Texture(1); }
// The same construction without texture coordinates, matching the elements of ColorVertex.
FragmentList ColorVertexFragments() {
  return VSF::VertexLayout(Layout::Buffer(Element::PositionT + Element::Color)) + VSF::ImmediateInputPositionT(0) +
         VSF::ImmediateInputColor(0, 0);
}
FragmentList ColorPixelFragments() { return PSF::Input_SV_Position(0) + PSF::ImmediateInputColor(); }

TEST(ShaderVertexLayout, SpriteVertexSourceByteForByte) {
  auto source = BuildVertexShaderSource("VS_Main", SpriteVertexFragments());
  // The two blanks after float4 in INPUT mark members that came from the vertex layout, while
  // those in OUTPUT come from the other fragments and have one. The text is compared whole, so
  // this difference counts.
  EXPECT_EQ(source->GetText().Str(),
            "struct INPUT{\n"
            "\tfloat4  in_positiont : POSITIONT;\n"
            "\tfloat4  in_color0 : COLOR0;\n"
            "\tfloat4  in_texcoord0 : TEXCOORD0;\n"
            "}\n"
            ";\n"
            "struct OUTPUT{\n"
            "\tfloat4 out_position0 : SV_Position0;\n"
            "\tfloat4 out_color0 : COLOR0;\n"
            "\tfloat4 out_texcoord0 : TEXCOORD0;\n"
            "}\n"
            ";\n"
            "OUTPUT VS_Main(INPUT input){\n"
            "OUTPUT output = (OUTPUT)0;\n"
            "output.out_position0 = input.in_positiont;\n"
            "output.out_color0 = input.in_color0;\n"
            "output.out_texcoord0 = input.in_texcoord0;\n"
            "return output;\n"
            "}\n");
  // The length must be that of the text without a terminating zero.
  EXPECT_EQ(source->GetLength(), source->GetText().Str().size());
  auto ps = BuildPixelShaderSource("PS_Main", SpritePixelFragments(), CodeItem::Semantic("SV_Target"));
  EXPECT_NE(ps->GetText().Str().find("\nOUTPUT PS_Main(INPUT input) : SV_Target{\n"), std::string::npos);
}

TEST(ShaderVertexLayout, MembersBySemanticKind) {
  const Element psize("PSIZE", 0, DXGI_FORMAT_R32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0, 0);
  // Only two floats in the buffer, yet the member expected below is a float4. The type follows the
  // semantic, not the format, and Direct3D fills the absent components with 0 for z and 1 for w.
  const Element tex1("TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0, 0);
  const Element normal("NORMAL", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0, 0);
  // POSITIONT after an indexed element takes no index.
  FragmentList list;
  list.AddFragment(VSF::VertexLayout(Layout::Buffer(psize + tex1 + normal + Element::PositionT)));
  std::string text = BuildVertexShaderSource("VS_Main", list)->GetText().Str();
  EXPECT_NE(text.find("struct INPUT{\n\tfloat  in_psize0 : PSIZE0;\n\tfloat4  in_texcoord1 : TEXCOORD1;\n\tfloat4  "
                      "in_normal2 : NORMAL2;\n\tfloat4  in_positiont : POSITIONT;\n}"),
            std::string::npos)
      << text;
  // A semantic no member kind matches is refused loudly.
  const Element odd("WEIRD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0, 0);
  FragmentList bad;
  bad.AddFragment(VSF::VertexLayout(Layout::Buffer(Element::PositionT + odd)));
  // Set up before the build so that it catches the debugger text, where the refused semantic must
  // be named.
  pel::DebugCapture debug;
  EXPECT_THROW(BuildVertexShaderSource("VS_Main", bad), Core::Exception<std::exception>);
  EXPECT_NE(debug.Joined().find("WEIRD"), std::string::npos);
}

// Compiling needs no device.
class CompileTest : public ::testing::Test {
 protected:
  // The smallest shader that Compile can fill: it takes the compiled code and binds nothing.
  struct Code : ShaderBase {
    std::int32_t Apply(ID3D11DeviceContext*) override { return 0; }
  };
  // Blobs and other Direct3D objects are counted before and after each test. The shaders are
  // locals of the test body, so by TearDown they must have released everything.
  void SetUp() override { live_ = pel::D3DLiveObjects(); }
  void TearDown() override { EXPECT_EQ(live_, pel::D3DLiveObjects()); }
  // Wraps hand-written HLSL as a source, bypassing the fragments, so that broken code can be fed
  // to the compiler.
  static std::shared_ptr<ShaderSource> Text(const char* text) {
    auto s = std::make_shared<ShaderSource>();
    s->GetText().Assign(text);
    return s;
  }
  long live_ = 0;
};

TEST_F(CompileTest, SpriteSourcesCompile) {
  Code vs, ps;
  // The entry name given to the builder and the one given to Compile must agree, because the
  // compiler looks the function up in the text by that name.
  EXPECT_EQ(S_OK, Compile(vs, *BuildVertexShaderSource("VS_Main", SpriteVertexFragments()), "VS_Main", "vs_4_0",
                          nullptr, D3DCOMPILE_ENABLE_STRICTNESS, 0));
  EXPECT_EQ(S_OK, Compile(ps, *BuildPixelShaderSource("PS_Main", SpritePixelFragments(), CodeItem::Semantic("")),
                          "PS_Main", "ps_4_0", nullptr, D3DCOMPILE_ENABLE_STRICTNESS, 0));
  EXPECT_NE(vs.GetCode(), nullptr);
  EXPECT_NE(ps.GetCode(), nullptr);
}

TEST_F(CompileTest, EveryFragmentListCompiles) {
  struct Case {
    const char* what;
    FragmentList list;
    // Decides the builder, the entry name and the target together, since a source is only valid
    // for its own stage.
    bool vertex;
  } cases[] = {
      {"sprite vertex", SpriteVertexFragments(), true},
      {"colour vertex", ColorVertexFragments(), true},
      {"single members", VSF::Input_PositionT() + VSF::Output_Position(0) + VSF::Input_TexCoord(1), true},
      {"pass-through pairs", VSF::ImmediateInputPositionT(0) + VSF::ImmediateTextureCoord(1, 0), true},
      {"sprite pixel", SpritePixelFragments(), false},
      {"colour pixel", ColorPixelFragments(), false},
      {"material texture", CSF::Global_Material() + PSF::Input_SV_Position(0) + PSF::Texture(1), false},
      {"target only", PSF::Input_SV_Position(0) + PSF::Output_Target(0), false},
  };
  for (const Case& c : cases) {
    Code shader;
    auto source = c.vertex ? BuildVertexShaderSource("VS_Main", c.list)
                           : BuildPixelShaderSource("PS_Main", c.list, CodeItem::Semantic(""));
    // Collects the compiler's messages, so a failing case prints them next to its source.
    pel::DebugCapture debug;
    EXPECT_EQ(S_OK, Compile(shader, *source, c.vertex ? "VS_Main" : "PS_Main", c.vertex ? "vs_4_0" : "ps_4_0", nullptr,
                            D3DCOMPILE_ENABLE_STRICTNESS, 0))
        << c.what << "\n"
        << source->GetText().Str() << debug.Joined();
  }
}

TEST_F(CompileTest, MessagesGoToTheDebuggerOutput) {
  struct Case {
    // The four texts stand for a syntax error, a compile that succeeds but still gives a message,
    // a silent success, and a target that is rejected with E_INVALIDARG and no message.
    const char* text;
    const char* target;
    HRESULT expected;
    int lines;  // "Vantor shader compile error" lines
  } cases[] = {
      {"float4 PS_Main() : SV_Target { return 1 }", "ps_4_0", E_FAIL, 1},
      {"float4 PS_Main() : SV_Target { [foo] for (int i = 0; i < 2; i++) {} return 1; }", "ps_4_0", S_OK, 1},
      {"float4 PS_Main() : SV_Target { return 1; }", "ps_4_0", S_OK, 0},
      {"float4 PS_Main() : SV_Target { return 1; }", "ps_5_0", E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Code shader;
    pel::DebugCapture debug;
    EXPECT_EQ(c.expected,
              Compile(shader, *Text(c.text), "PS_Main", c.target, nullptr, D3DCOMPILE_ENABLE_STRICTNESS, 0));
    int lines = 0;
    // Searching backwards from position 0 can only match at the very start, so this adds 1 for
    // each text that begins with the heading.
    for (const std::string& t : debug.Texts()) lines += t.rfind("Vantor shader compile error\n", 0) == 0;
    EXPECT_EQ(c.lines, lines) << debug.Joined();
    // Code is present exactly when the call succeeded, so a shader that got only a message still
    // has its code, and a failed one has none.
    EXPECT_EQ(SUCCEEDED(c.expected), shader.GetCode() != nullptr);
  }
  // With a slot the caller gets (and releases) the text.
  Code shader;
  // The compiler's text names the undeclared x. The slot passes a reference to the caller, which
  // is why the blob is released by hand at the end.
  ID3DBlob* errors = nullptr;
  EXPECT_EQ(E_FAIL, Compile(shader, *Text("float4 PS_Main() : SV_Target { return x; }"), "PS_Main", "ps_4_0", nullptr,
                            0, 0, &errors));
  ASSERT_NE(errors, nullptr);
  EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("x"), std::string::npos);
  errors->Release();
}

class ShaderDrawTest : public dxtest::DeviceTest {
 protected:
  // Width and height of the square target. At reads a texel as y * 64 + x, so ReadPixels must give
  // the rows without padding.
  static constexpr UINT kSize = 64;
  void SetUp() override {
    DeviceTest::SetUp();
    D3D11_TEXTURE2D_DESC d{
        kSize, kSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ASSERT_EQ(S_OK, device_->CreateTexture2D(&d, nullptr, target_.ReleaseAndGetAddressOf()));
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(target_.Get(), nullptr, rtv_.ReleaseAndGetAddressOf()));
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(rtv_.Get(), black);
    context_->OMSetRenderTargets(1, rtv_.GetAddressOf(), nullptr);
    D3D11_VIEWPORT vp{0, 0, kSize, kSize, 0, 1};
    context_->RSSetViewports(1, &vp);
  }
  void TearDown() override {
    // The context holds references to whatever is bound. Unbinding first lets the resets below
    // really free the target before the base fixture finishes.
    context_->ClearState();
    rtv_.Reset();
    target_.Reset();
    DeviceTest::TearDown();
  }
  std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) { return px[y * kSize + x]; }

  Core::ComPtr<ID3D11Texture2D> target_;
  Core::ComPtr<ID3D11RenderTargetView> rtv_;
};

using d3dtest::Channel;
using d3dtest::ExpectNear;

TEST_F(ShaderDrawTest, ColourPipelineQuad) {
  auto vs = std::make_shared<VertexShader>(*BuildVertexShaderSource("VS_Main", ColorVertexFragments()));
  auto ps =
      std::make_shared<PixelShader>(*BuildPixelShaderSource("PS_Main", ColorPixelFragments(), CodeItem::Semantic("")));
  // The layout is checked against the input signature stored in the compiled vertex shader, so the
  // shader has to exist first.
  auto layout = std::make_shared<Layout::Input>(ColorVertex::GetLayout(), vs->GetCode());
  // The argument 1 is used for vertices and 2 for indices, the values Direct3D gives the vertex
  // and index buffer bind flags.
  auto vertices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<1>>(0);
  auto indices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<2>>(0);
  // Clip-space corners: red, green / blue, white, over pixels 16..47.
  const ColorVertex quad[] = {{-0.5f, 0.5f, 0, 1, ColorType(1, 0, 0, 1)},
                              {0.5f, 0.5f, 0, 1, ColorType(0, 1, 0, 1)},
                              {-0.5f, -0.5f, 0, 1, ColorType(0, 0, 1, 1)},
                              {0.5f, -0.5f, 0, 1, ColorType(1, 1, 1, 1)}};
  // Two triangles share the edge from corner 1 to corner 2. Both run clockwise on screen, which
  // the default rasterizer state takes as the front, so neither is culled.
  const std::uint32_t index[] = {0, 1, 2, 2, 1, 3};
  ASSERT_EQ(S_OK, vertices->Create(sizeof(ColorVertex), 4, quad));
  // Six indices of four bytes each.
  ASSERT_EQ(S_OK, indices->Create(4, 6, index));
  RenderCollection pipeline;
  pipeline.Add(vs).Add(ps).Add(layout).Add(vertices).Add(indices);
  pipeline.Apply(context_);
  // The topology is not one of the items in the collection, so it is set separately before
  // drawing.
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context_->DrawIndexed(6, 0, 0);
  auto px = ReadPixels(target_.Get());
  // Clip x of -0.5 maps to (-0.5 + 1) / 2 * 64 = 16. The centre of this pixel lies half a pixel
  // inside the 32 pixel quad, so red has a weight of 1 - 2/64 and comes to about 247 instead of
  // 255. That is why the tolerance is 12.
  ExpectNear(At(px, 16, 16), 0xFF0000FFu, 12, "top left");
  ExpectNear(At(px, 47, 16), 0xFF00FF00u, 12, "top right");
  ExpectNear(At(px, 16, 47), 0xFFFF0000u, 12, "bottom left");
  ExpectNear(At(px, 47, 47), 0xFFFFFFFFu, 12, "bottom right");
  // This pixel centre lies on the shared diagonal, at 15.5/32 towards green and 16.5/32 towards
  // blue. The two channels come to about 123 and 132, within 8 of 0x7F, and red is absent.
  ExpectNear(At(px, 31, 32), 0xFF7F7F00u, 8, "centre, between green and blue");
  // These lie just outside each edge, plus one far corner, and must keep the clear colour: the
  // right and bottom edges at 48 do not belong to the quad.
  for (auto [x, y] : {std::pair{15, 16}, {48, 47}, {16, 15}, {47, 48}, {0, 63}}) {
    EXPECT_EQ(At(px, x, y), 0xFF000000u) << x << "," << y;
  }
}

TEST_F(ShaderDrawTest, SpritePipelineTextureAndHalfAlpha) {
  auto vs = std::make_shared<VertexShader>(*BuildVertexShaderSource("VS_Main", SpriteVertexFragments()));
  auto ps =
      std::make_shared<PixelShader>(*BuildPixelShaderSource("PS_Main", SpritePixelFragments(), CodeItem::Semantic("")));
  auto layout = std::make_shared<Layout::Input>(SpriteVertex::GetLayout(), vs->GetCode());

  // Red, green, blue and white, with red in the lowest byte of each value.
  const std::uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  D3D11_TEXTURE2D_DESC td{
      2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  // The row pitch is 2 texels of 4 bytes, which is 8.
  D3D11_SUBRESOURCE_DATA init{texels, 8, 0};
  Core::ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(S_OK, device_->CreateTexture2D(&td, &init, texture.ReleaseAndGetAddressOf()));
  Core::ComPtr<ID3D11ShaderResourceView> srv;
  ASSERT_EQ(S_OK, device_->CreateShaderResourceView(texture.Get(), nullptr, srv.ReleaseAndGetAddressOf()));
  D3D11_SAMPLER_DESC sd{};
  // Point sampling makes each quarter of the target one flat texel colour. Linear filtering would
  // blend neighbours and spoil the exact comparison.
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sd.MaxLOD = D3D11_FLOAT32_MAX;
  D3D11_BLEND_DESC bd = d3dtest::AlphaBlendDesc();
  // Added to the collection while still without data and filled by Create inside the loop, so one
  // pipeline serves both alpha values.
  auto vertices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<1>>(0);
  RenderCollection pipeline;
  pipeline.Add(vs)
      .Add(ps)
      .Add(layout)
      .Add(std::make_shared<SamplerState>(&sd))
      .Add(std::make_shared<BlendState>(&bd))
      .Add(vertices);

  for (float alpha : {1.0f, 0.5f}) {
    SCOPED_TRACE(alpha);
    const ColorType c(1, 1, 1, alpha);
    // Strip order: top left, top right, bottom left, bottom right. The quad covers the whole
    // target, and v grows downwards while clip y grows upwards.
    const SpriteVertex quad[] = {
        {-1, 1, 0, 1, c, 0, 0}, {1, 1, 0, 1, c, 1, 0}, {-1, -1, 0, 1, c, 0, 1}, {1, -1, 0, 1, c, 1, 1}};
    ASSERT_EQ(S_OK, vertices->Create(sizeof(SpriteVertex), 4, quad));
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(rtv_.Get(), black);
    // Applied after Create on every pass, so that what gets bound is the buffer holding the
    // current vertices.
    pipeline.Apply(context_);
    // The texture is bound by hand in slot 0, as the collection holds no texture view.
    context_->PSSetShaderResources(0, 1, srv.GetAddressOf());
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context_->Draw(4, 0);
    auto px = ReadPixels(target_.Get());
    const int centres[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (int i = 0; i < 4; ++i) {
      std::uint32_t expected = 0xFF000000u;
      for (int ch = 0; ch < 3; ++ch) {
        // The background is black, so blending leaves the texel times alpha. For 255 and 0.5 that
        // is 127.5, and the added 0.5 rounds it to 128.
        expected |= static_cast<std::uint32_t>(Channel(texels[i], ch) * alpha + 0.5f) << (8 * ch);
      }
      // At full alpha the result must be exact. At half alpha, 127.5 may be rounded either way, so
      // a difference of 1 is allowed.
      ExpectNear(At(px, centres[i][0], centres[i][1]), expected, alpha == 1.0f ? 0 : 1, "quadrant centre");
    }
  }
}

TEST_F(ShaderDrawTest, InputLayoutsAgainstCompiledCode) {
  auto vs = std::make_shared<VertexShader>(*BuildVertexShaderSource("VS_Main", ColorVertexFragments()));
  // Lacking COLOR: refused; an extra element: accepted.
  Layout::Buffer lacking(Element::PositionT + Element::TexCoord);
  Layout::Buffer extra(Element::PositionT + Element::Color + Element::TexCoord);
  Core::ComPtr<ID3D11InputLayout> layout;
  pel::DebugCapture debug;
  // The shader reads COLOR0 and this layout does not supply it, so creation fails and the message
  // names the semantic. A layout may offer more than the shader reads, as the next one does with
  // its texture coordinates.
  EXPECT_EQ(E_INVALIDARG, lacking.CreateInputLayout(vs->GetCode(), layout.ReleaseAndGetAddressOf()));
  EXPECT_NE(debug.Joined().find("COLOR0"), std::string::npos) << debug.Joined();
  EXPECT_EQ(S_OK, extra.CreateInputLayout(vs->GetCode(), layout.ReleaseAndGetAddressOf()));
  EXPECT_TRUE(layout);
}

TEST_F(ShaderDrawTest, BrokenSourcesThrowWithTheirResult) {
  auto broken = std::make_shared<ShaderSource>();
  // The structures are undeclared and the return has no value, so this cannot compile, and the
  // constructor has to throw with the compiler's result.
  broken->GetText().Assign("OUTPUT VS_Main(INPUT input){ return }");
  try {
    VertexShader vs(*broken);
    FAIL() << "no exception";
  } catch (const ExceptionHR& e) {
    EXPECT_EQ(E_FAIL, e.GetResult());
    EXPECT_STREQ("Failed to construct VertexShader.\n", e.what());
  }
  // A vertex source compiled as a pixel shader fails at creation too.
  try {
    PixelShader ps(*BuildVertexShaderSource("VS_Main", ColorVertexFragments()), "VS_Main", "ps_4_0");
    FAIL() << "no exception";
  } catch (const ExceptionHR& e) {
    // Any failing result will do here, since the test does not fix which step turns the shader
    // down or with what code.
    EXPECT_TRUE(FAILED(e.GetResult()));
  }
}

}  // namespace
}  // namespace VTR::DX::Shader

// D3DCompile's checks and blobs, and the shader path off-screen: compiled
// HLSL drawn through input layouts, vertex and index buffers, textures,
// samplers and blend state, read back pixel by pixel.
#include "platform/d3dcompiler.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "tests/platform/d3d11/D3D11TestParts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using d3dtest::Owned;

// Compiles small HLSL sources, hands the bytecode to a device and judges the result by return
// codes, debug messages and pixels. The compiler tests need no device. The others share a fixture
// that clears a 64 by 64 target to opaque black and binds it with a matching viewport; a test that
// draws binds its shaders, builds an input layout from the vertex shader's bytecode, uploads
// vertices, draws and reads the target back. Live COM objects are counted at the start and again
// at the end, so a reference that is kept shows up as a failure.
const char* const kColorVertex =
    "struct INPUT{\n\tfloat4  in_positiont : POSITIONT;\n\tfloat4  in_color0 : COLOR0;\n}\n;\nstruct OUTPUT{\n\tfloat4 "
    "out_position0 : SV_Position0;\n\tfloat4 out_color0 : COLOR0;\n}\n;\nOUTPUT VS_Main(INPUT input){\nOUTPUT output = "
    "(OUTPUT)0;\noutput.out_position0 = input.in_positiont;\noutput.out_color0 = input.in_color0;\nreturn "
    "output;\n}\n";
// The colour arrives interpolated between the vertices and is capped at 1, so the target shows the
// vertex colours with nothing else mixed in.
const char* const kColorPixel =
    "struct INPUT{\n\tfloat4 in_svposition0 : SV_Position0;\n\tfloat4 in_color0 : COLOR0;\n}\n;\nstruct "
    "OUTPUT{\n\tfloat4 "
    "out_target : SV_Target0;\n}\n;\nOUTPUT PS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\noutput.out_target=min("
    "input.in_color0,1.000000);\nreturn output;\n}\n";

// A null blob gives an empty string, so the result can be streamed into a failure message whether
// or not the compiler produced any text.
std::string BlobText(ID3DBlob* blob) {
  if (blob == nullptr) return "";
  const char* text = static_cast<const char*>(blob->GetBufferPointer());
  // The blob's size counts the terminating zero. This is checked before the buffer is read as a C
  // string below.
  EXPECT_EQ(text[blob->GetBufferSize() - 1], '\0');
  return text;
}

// The errors slot may be null when the caller does not want the text. The code slot should hold
// null on entry, because Owned's & hands out the slot without releasing what is in it.
HRESULT Compile(const char* source, const char* entry, const char* target, ID3DBlob** code, ID3DBlob** errors,
                UINT flags1 = D3DCOMPILE_ENABLE_STRICTNESS, UINT flags2 = 0, const D3D_SHADER_MACRO* macros = nullptr) {
  // The length leaves out the terminator. No source name and no include handler are given, so the
  // sources have to be self-contained.
  return D3DCompile(source, std::strlen(source), nullptr, macros, nullptr, entry, target, flags1, flags2, code, errors);
}

TEST(D3DCompileTest, ProfilesFlagsMacrosAndBlobs) {
  // Counted before the first compile, so the comparison at the end covers the blobs made in
  // between.
  const long live = pel::D3DLiveObjects();
  // COLOUR is defined nowhere in the source; it compiles only when the macro list supplies it.
  const char* ps = "float4 PS_Main() : SV_Target { return COLOUR; }";
  // Each row is one call with the outcome it should have. E_INVALIDARG stands for arguments
  // refused up front, E_FAIL for source that does not compile.
  struct Case {
    const char* target;
    UINT flags1;
    UINT flags2;
    bool macro;
    HRESULT expected;
  } cases[] = {
      {"ps_4_0", D3DCOMPILE_ENABLE_STRICTNESS, 0, true, S_OK},
      {"ps_4_0", D3DCOMPILE_DEBUG | D3DCOMPILE_SKIP_OPTIMIZATION | D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, true, S_OK},
      {"ps_4_0", D3DCOMPILE_ENABLE_STRICTNESS, 0, false, E_FAIL},  // COLOUR undefined
      {"ps_5_0", 0, 0, true, E_INVALIDARG},
      {"vs_4_0_level_9_1", 0, 0, true, E_INVALIDARG},
      {"ps_4_0", 1u << 3 /* row-major matrices */, 0, true, E_INVALIDARG},
      {"ps_4_0", 0, 1, true, E_INVALIDARG},
  };
  // The list has no count; the pair of nulls ends it.
  const D3D_SHADER_MACRO macros[] = {{"COLOUR", "float4(1, 0, 0, 1)"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.flags1));
    // Declared inside the loop so that both blobs are released before the next row runs.
    Owned<ID3DBlob> code, errors;
    pel::DebugCapture debug;
    EXPECT_EQ(c.expected,
              Compile(ps, "PS_Main", c.target, &code, &errors, c.flags1, c.flags2, c.macro ? macros : nullptr));
    // A code blob exists exactly when the compile succeeded; both kinds of failure leave the slot
    // null.
    EXPECT_EQ(c.expected == S_OK, code.p != nullptr);
    if (c.expected == E_INVALIDARG) {
      // Refused arguments are explained in the debug output, whereas errors in the source come
      // back through the errors blob checked next.
      EXPECT_FALSE(debug.Joined().empty());
    }
    if (c.expected == E_FAIL) {
      // The text has to name the undefined identifier, not merely report that something failed.
      EXPECT_NE(BlobText(errors).find("COLOUR"), std::string::npos) << BlobText(errors);
    }
  }
  // A macro that could smuggle lines in is refused.
  const D3D_SHADER_MACRO bad[] = {{"A", "1\n#error"}, {nullptr, nullptr}};
  Owned<ID3DBlob> code;
  EXPECT_EQ(E_INVALIDARG, Compile(ps, "PS_Main", "ps_4_0", &code, nullptr, 0, 0, bad));
  // The last code holder is still in scope here, so the counts agree only if the refused call left
  // no blob in it.
  EXPECT_EQ(live, pel::D3DLiveObjects());
}

TEST(D3DCompileTest, ErrorsAndWarningsAsTextWithoutLeaks) {
  const long live = pel::D3DLiveObjects();
  {
    Owned<ID3DBlob> code, errors;
    // The source lacks the semicolon after return 1, a plain syntax error.
    EXPECT_EQ(E_FAIL, Compile("float4 PS_Main() : SV_Target { return 1 }", "PS_Main", "ps_4_0", &code, &errors));
    EXPECT_EQ(code.p, nullptr);
    EXPECT_NE(BlobText(errors).find("ERROR"), std::string::npos);
  }
  {
    Owned<ID3DBlob> code, errors;
    // The unknown attribute [foo] is worth a warning but does not stop the compile, so this call
    // fills both slots: code and text.
    EXPECT_EQ(S_OK, Compile("float4 PS_Main() : SV_Target { [foo] for (int i = 0; i < 2; i++) {} return 1; }",
                            "PS_Main", "ps_4_0", &code, &errors));
    EXPECT_NE(code.p, nullptr);
    EXPECT_NE(BlobText(errors).find("WARNING"), std::string::npos);
  }
  {
    // No error slot: the text blob is made and released again.
    Owned<ID3DBlob> code;
    EXPECT_EQ(E_FAIL, Compile("float4 PS_Main() : SV_Target { return 1 }", "PS_Main", "ps_4_0", &code, nullptr));
    Owned<ID3DBlob> ok;
    EXPECT_EQ(S_OK, Compile(kColorPixel, "PS_Main", "ps_4_0", &ok, nullptr));
    // The failed compile left code null, so its slot is free to take the second reference to the
    // blob that ok holds.
    EXPECT_EQ(S_OK, ok->QueryInterface(IID_ID3DBlob, reinterpret_cast<void**>(&code)));
    EXPECT_EQ(code.p, ok.p);  // each holder releases one reference
  }
  EXPECT_EQ(live, pel::D3DLiveObjects());
}

class ShaderDrawTest : public ::testing::Test {
 protected:
  // Clip coordinates map to pixels as (x + 1) * 32 across and (1 - y) * 32 down, so -0.5 lands on
  // column 16 and 0.5 on column 48.
  static constexpr UINT kSize = 64;

  void SetUp() override {
    // Both counters are read before the device exists, so the device and all it creates fall
    // inside the comparison in TearDown.
    live_ = pel::D3DLiveObjects();
    glErrors_ = pel::D3DGlErrors();
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device_, nullptr, &context_));
    // This is the fixture's own TexDesc, which fixes the format to RGBA8. Read as a 32-bit value,
    // red is the low byte and alpha the high one: 0xFF0000FF is opaque red.
    D3D11_TEXTURE2D_DESC d = TexDesc(kSize, kSize, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(S_OK, device_->CreateTexture2D(&d, nullptr, &target_));
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(target_, nullptr, &rtv_));
    const float black[4] = {0, 0, 0, 1};
    // Untouched pixels therefore read back as 0xFF000000, the value the tests look for where
    // nothing should be drawn.
    context_->ClearRenderTargetView(rtv_, black);
    context_->OMSetRenderTargets(1, &rtv_.p, nullptr);
    D3D11_VIEWPORT vp{0, 0, kSize, kSize, 0, 1};
    context_->RSSetViewports(1, &vp);
  }

  // Runs even when SetUp stopped at a failed assertion, so each pointer is tested before use. The
  // order matters: unbind, release the target and its view, then the context and the device, and
  // count last.
  void TearDown() override {
    // The context holds references to whatever is bound. Without this, shaders and buffers whose
    // local holders are long gone would still be counted as alive.
    if (context_) context_->ClearState();
    // The two Owned members are destroyed only after TearDown, too late for the count, so they are
    // released by hand here. Setting them to null keeps their destructors from releasing a second
    // time.
    for (IUnknown** p : {reinterpret_cast<IUnknown**>(&rtv_.p), reinterpret_cast<IUnknown**>(&target_.p)}) {
      if (*p) (*p)->Release();
      *p = nullptr;
    }
    if (context_) context_->Release();
    if (device_) device_->Release();
    EXPECT_EQ(live_, pel::D3DLiveObjects()) << "COM objects left alive";
    EXPECT_EQ(glErrors_, pel::D3DGlErrors()) << "GL reported errors";
  }

  static D3D11_TEXTURE2D_DESC TexDesc(UINT w, UINT h, D3D11_USAGE usage, UINT bind, UINT cpu = 0) {
    return d3dtest::TexDesc(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, usage, bind, cpu);
  }

  // Compiles and creates both shaders and binds them.
  void UseShaders(const char* vs, const char* ps, ID3DBlob** vsCode) {
    // The vertex bytecode goes back to the caller because CreateInputLayout needs it to match
    // elements to shader inputs. The pixel bytecode is not needed once its shader exists and is
    // released here.
    Owned<ID3DBlob> psCode, errors;
    ASSERT_EQ(S_OK, Compile(vs, "VS_Main", "vs_4_0", vsCode, &errors)) << BlobText(errors);
    ASSERT_EQ(S_OK, Compile(ps, "PS_Main", "ps_4_0", &psCode, &errors)) << BlobText(errors);
    Owned<ID3D11VertexShader> v;
    Owned<ID3D11PixelShader> p;
    ASSERT_EQ(S_OK,
              device_->CreateVertexShader((*vsCode)->GetBufferPointer(), (*vsCode)->GetBufferSize(), nullptr, &v));
    ASSERT_EQ(S_OK, device_->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &p));
    // The local holders give up their references on return; from then on the binding in the
    // context keeps the shaders alive.
    context_->VSSetShader(v, nullptr, 0);
    context_->PSSetShader(p, nullptr, 0);
  }

  // The data is copied into the buffer at creation, so the caller's array may go out of scope
  // before the draw. The stride has to be the size of the vertex struct that the bound layout
  // describes.
  void UseVertices(const void* data, UINT bytes, UINT stride) {
    D3D11_BUFFER_DESC d{};
    d.ByteWidth = bytes;
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA init{data, 0, 0};
    Owned<ID3D11Buffer> vb;
    ASSERT_EQ(S_OK, device_->CreateBuffer(&d, &init, &vb));
    UINT offset = 0;
    context_->IASetVertexBuffers(0, 1, &vb.p, &stride, &offset);
  }

  void UseIndices(const std::vector<std::uint32_t>& indices) {
    D3D11_BUFFER_DESC d{};
    // Four bytes for each index, in step with the R32_UINT format given at the bind: six indices
    // make 24 bytes.
    d.ByteWidth = static_cast<UINT>(indices.size() * 4);
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = D3D11_BIND_INDEX_BUFFER;
    D3D11_SUBRESOURCE_DATA init{indices.data(), 0, 0};
    Owned<ID3D11Buffer> ib;
    ASSERT_EQ(S_OK, device_->CreateBuffer(&d, &init, &ib));
    context_->IASetIndexBuffer(ib, DXGI_FORMAT_R32_UINT, 0);
  }

  // Makes a fresh copy on each call, 4096 values row by row without padding, so pixel (x, y) is at
  // y * kSize + x.
  std::vector<std::uint32_t> Pixels() { return d3dtest::ReadPixels(device_, context_, target_); }

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  Owned<ID3D11Texture2D> target_;
  Owned<ID3D11RenderTargetView> rtv_;
  long live_ = 0;
  long glErrors_ = 0;
};

// Eight packed floats, 32 bytes: position at offset 0 and colour at offset 16. The layouts below
// spell out these offsets, so a changed field order has to be repeated there.
struct ColorVertex {
  float x, y, z, w, r, g, b, a;
};

using d3dtest::Channel;
using d3dtest::ExpectNear;

TEST_F(ShaderDrawTest, ColourQuadIndexedWithLayoutBySemantic) {
  Owned<ID3DBlob> vsCode;
  UseShaders(kColorVertex, kColorPixel, &vsCode);
  // The elements come in another order than the shader declares its inputs,
  // and an extra element the shader does not read is allowed.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 3, DXGI_FORMAT_R32G32_FLOAT, 1, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  Owned<ID3D11InputLayout> layout;
  // The third element reads from slot 1, where no buffer is ever bound. That is acceptable because
  // the shader has no TEXCOORD input.
  ASSERT_EQ(S_OK,
            device_->CreateInputLayout(elements, 3, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout));
  context_->IASetInputLayout(layout);
  // The quad covers pixels 16..47; top-left red, top-right green, bottom-left
  // blue, bottom-right white.
  const ColorVertex quad[] = {{-0.5f, 0.5f, 0, 1, 1, 0, 0, 1},
                              {0.5f, 0.5f, 0, 1, 0, 1, 0, 1},
                              {-0.5f, -0.5f, 0, 1, 0, 0, 1, 1},
                              {0.5f, -0.5f, 0, 1, 1, 1, 1, 1}};
  UseVertices(quad, sizeof quad, sizeof(ColorVertex));
  // Both triangles run clockwise on screen, which the default rasterizer state treats as front
  // facing. They share the edge from vertex 1 to vertex 2. At pixel (31, 32) the weights on that
  // edge are about 0.48 green and 0.52 blue, roughly 123 and 132, within 8 of 0x7F.
  UseIndices({0, 1, 2, 2, 1, 3});
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context_->DrawIndexed(6, 0, 0);
  auto px = Pixels();
  auto at = [&](int x, int y) { return px[y * kSize + x]; };
  // Pixel centres lie half a pixel inside the quad, so a corner is not quite pure. Here red has
  // weight 1 - 2 * 0.5 / 32 = 0.969, about 247, with about 4 each of green and blue, hence the
  // tolerance of 12.
  ExpectNear(at(16, 16), 0xFF0000FFu, 12, "top left");
  ExpectNear(at(47, 16), 0xFF00FF00u, 12, "top right");
  ExpectNear(at(16, 47), 0xFFFF0000u, 12, "bottom left");
  ExpectNear(at(47, 47), 0xFFFFFFFFu, 12, "bottom right");
  // (15, 15) and (48, 48) touch the quad's corners from outside, so a quad one pixel too large
  // fails here. These pixels were only cleared and must match exactly.
  for (auto [x, y] : {std::pair{15, 15}, {48, 48}, {0, 0}, {63, 20}, {20, 63}}) {
    EXPECT_EQ(at(x, y), 0xFF000000u) << x << "," << y;
  }
  // On the shared edge (from top right to bottom left) the colour is the
  // mean of green and blue.
  ExpectNear(at(31, 32), 0xFF7F7F00u, 8, "diagonal");
}

TEST_F(ShaderDrawTest, LayoutsMustFeedEveryShaderInput) {
  Owned<ID3DBlob> vsCode;
  UseShaders(kColorVertex, kColorPixel, &vsCode);
  // Leaves the shader's COLOR0 input without a source.
  const D3D11_INPUT_ELEMENT_DESC noColor[] = {
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
  // The semantics match, but an unsigned integer format cannot feed a float4 input.
  const D3D11_INPUT_ELEMENT_DESC badFormat[] = {
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32_UINT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0}};
  // The name matches but the index does not: the shader reads COLOR0 and this supplies COLOR1.
  const D3D11_INPUT_ELEMENT_DESC wrongIndex[] = {
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0}};
  struct Case {
    const D3D11_INPUT_ELEMENT_DESC* elements;
    UINT count;
  } cases[] = {{noColor, 1}, {badFormat, 2}, {wrongIndex, 2}};
  for (const Case& c : cases) {
    Owned<ID3D11InputLayout> layout;
    pel::DebugCapture debug;
    EXPECT_EQ(E_INVALIDARG, device_->CreateInputLayout(c.elements, c.count, vsCode->GetBufferPointer(),
                                                       vsCode->GetBufferSize(), &layout));
    EXPECT_EQ(layout.p, nullptr);
    // The return code is the same for all three mistakes, so each must also leave a message.
    EXPECT_FALSE(debug.Joined().empty());
  }
  // Code that is not a vertex shader is refused too.
  Owned<ID3DBlob> psCode;
  // Valid bytecode of the wrong kind, which shows that the shader's type is examined and not just
  // whether the blob can be read.
  ASSERT_EQ(S_OK, Compile(kColorPixel, "PS_Main", "ps_4_0", &psCode, nullptr));
  Owned<ID3D11InputLayout> layout;
  EXPECT_EQ(E_INVALIDARG,
            device_->CreateInputLayout(noColor, 1, psCode->GetBufferPointer(), psCode->GetBufferSize(), &layout));
  Owned<ID3D11VertexShader> vs;
  EXPECT_EQ(E_INVALIDARG,
            device_->CreateVertexShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &vs));
  const char junk[64] = {};
  // These bytes are no shader container at all. The vs slot is still null from the refusal above,
  // so it can be used again.
  EXPECT_EQ(E_INVALIDARG, device_->CreateVertexShader(junk, sizeof junk, nullptr, &vs));
}

const char* const kSpriteVertex =
    "struct INPUT{\n\tfloat4  in_positiont : POSITIONT;\n\tfloat4  in_color0 : COLOR0;\n\tfloat4  in_texcoord0 : "
    "TEXCOORD0;\n}\n;\nstruct OUTPUT{\n\tfloat4 out_position0 : SV_Position0;\n\tfloat4 out_color0 : COLOR0;\n\tfloat4 "
    "out_texcoord0 : TEXCOORD0;\n}\n;\nOUTPUT VS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\noutput.out_position0 "
    "= input.in_positiont;\noutput.out_color0 = input.in_color0;\noutput.out_texcoord0 = input.in_texcoord0;\nreturn "
    "output;\n}\n";
// The texture and sampler reach the sampling function as parameters. Neither global names a
// register, so both get number 0, the slots bound in the test.
const char* const kSpritePixel =
    "Texture2D g_texture;\nSamplerState g_sampler;\nstruct INPUT{\n\tfloat4 in_svposition0 : SV_Position0;\n\tfloat4 "
    "in_color0 : COLOR0;\n\tfloat4 in_texcoord0 : TEXCOORD0;\n}\n;\nstruct OUTPUT{\n\tfloat4 out_target : "
    "SV_Target0;\n}\n;\nfloat4 Func_T(in float4 in_color, in float4 in_texcoord, in SamplerState in_sampler, in "
    "Texture2D in_texture){\nreturn in_color*in_texture.Sample(in_sampler, in_texcoord.xy);\n}\nOUTPUT "
    "PS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\n output.out_target = input.in_color0;\n;\n"
    "output.out_target=Func_T(output.out_target, input.in_texcoord0, g_sampler, g_texture);\nreturn output;\n}\n";

// Ten packed floats, 40 bytes. The texture coordinate has two components although the shader input
// is a float4; only its xy is sampled.
struct SpriteVertex {
  float x, y, z, w, r, g, b, a, u, v;
};

TEST_F(ShaderDrawTest, SpriteTextureStretchedAndBlended) {
  Owned<ID3DBlob> vsCode;
  UseShaders(kSpriteVertex, kSpritePixel, &vsCode);
  // Appended offsets follow from the formats before them: 0, 16 and 32, matching the struct as
  // long as the elements stay in its field order.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0}};
  Owned<ID3D11InputLayout> layout;
  ASSERT_EQ(S_OK,
            device_->CreateInputLayout(elements, 3, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout));
  context_->IASetInputLayout(layout);

  // A 2x2 texture of four colours (red, green / blue, white), point sampled.
  const std::uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  D3D11_TEXTURE2D_DESC td = TexDesc(2, 2, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE);
  // The row pitch is 8 bytes, two texels of four. An immutable texture has to receive its contents
  // at creation.
  D3D11_SUBRESOURCE_DATA init{texels, 8, 0};
  Owned<ID3D11Texture2D> texture;
  ASSERT_EQ(S_OK, device_->CreateTexture2D(&td, &init, &texture));
  Owned<ID3D11ShaderResourceView> srv;
  ASSERT_EQ(S_OK, device_->CreateShaderResourceView(texture, nullptr, &srv));
  D3D11_SAMPLER_DESC sd{};
  // Point sampling returns a texel unmixed, which is what allows the exact comparison after the
  // first draw.
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sd.AddressU = sd.AddressV = sd.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(3);  // clamp
  sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sd.MaxLOD = 1000;
  Owned<ID3D11SamplerState> sampler;
  ASSERT_EQ(S_OK, device_->CreateSamplerState(&sd, &sampler));
  context_->PSSetShaderResources(0, 1, &srv.p);
  context_->PSSetSamplers(0, 1, &sampler.p);
  // Four vertices are enough for a strip: the second triangle reuses vertices 1 and 2. The quad
  // below is therefore ordered top left, top right, bottom left, bottom right.
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);

  // Covers the whole target in white with the given alpha, so the texture alone decides the
  // colour. It does not clear first; a blended draw needs its background set by the caller.
  auto draw = [&](float alpha) {
    const SpriteVertex quad[] = {{-1, 1, 0, 1, 1, 1, 1, alpha, 0, 0},
                                 {1, 1, 0, 1, 1, 1, 1, alpha, 1, 0},
                                 {-1, -1, 0, 1, 1, 1, 1, alpha, 0, 1},
                                 {1, -1, 0, 1, 1, 1, 1, alpha, 1, 1}};
    UseVertices(quad, sizeof quad, sizeof(SpriteVertex));
    context_->Draw(4, 0);
    return Pixels();
  };
  auto px = draw(1.0f);
  // One point well inside each 32 by 32 quadrant, in texel order. Pixel 48 samples at 48.5 / 64 =
  // 0.76, in the second texel.
  const int centres[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(px[centres[i][1] * kSize + centres[i][0]], texels[i]) << i;

  // Colour (1, 1, 1, 0.5) blended over black halves every texel.
  D3D11_BLEND_DESC bd = d3dtest::AlphaBlendDesc();
  Owned<ID3D11BlendState> blend;
  ASSERT_EQ(S_OK, device_->CreateBlendState(&bd, &blend));
  context_->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
  const float black[4] = {0, 0, 0, 1};
  // The first draw left the texels themselves in the target. Blending half of each over itself
  // would give the same colours again and hide a missing blend.
  context_->ClearRenderTargetView(rtv_, black);
  px = draw(0.5f);
  for (int i = 0; i < 4; ++i) {
    // Alpha stays full: 0.5 * 1 from the source plus 1 * (1 - 0.5) from the target. A colour
    // channel of 255 becomes 127 here and 127.5 in the blend, hence the tolerance of 1.
    std::uint32_t half = 0xFF000000u;
    for (int c = 0; c < 3; ++c) half |= static_cast<std::uint32_t>(Channel(texels[i], c) / 2) << (8 * c);
    ExpectNear(px[centres[i][1] * kSize + centres[i][0]], half, 1, "half");
  }

  // Sampling the render target itself draws nothing and says so.
  Owned<ID3D11ShaderResourceView> self;
  D3D11_TEXTURE2D_DESC both =
      TexDesc(kSize, kSize, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
  Owned<ID3D11Texture2D> loop;
  ASSERT_EQ(S_OK, device_->CreateTexture2D(&both, nullptr, &loop));
  Owned<ID3D11RenderTargetView> loopRtv;
  ASSERT_EQ(S_OK, device_->CreateRenderTargetView(loop, nullptr, &loopRtv));
  ASSERT_EQ(S_OK, device_->CreateShaderResourceView(loop, nullptr, &self));
  // One texture is now both the output and the input in slot 0. Shaders, layout and the vertices
  // of the last draw stay bound, so this conflict is the only thing changed.
  context_->OMSetRenderTargets(1, &loopRtv.p, nullptr);
  context_->PSSetShaderResources(0, 1, &self.p);
  pel::DebugCapture debug;
  context_->Draw(4, 0);
  EXPECT_NE(debug.Joined().find("render target"), std::string::npos) << debug.Joined();
}

TEST_F(ShaderDrawTest, UnsupportedTopologyDrawsNothing) {
  Owned<ID3DBlob> vsCode;
  UseShaders(kColorVertex, kColorPixel, &vsCode);
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITIONT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0}};
  Owned<ID3D11InputLayout> layout;
  ASSERT_EQ(S_OK,
            device_->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout));
  context_->IASetInputLayout(layout);
  // Were this drawn as a triangle it would cover the upper left half of the target in white,
  // including pixel 0, which is checked at the end. Everything but the topology is valid.
  const ColorVertex tri[] = {{-1, 1, 0, 1, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 1, 1}, {-1, -1, 0, 1, 1, 1, 1, 1}};
  UseVertices(tri, sizeof tri, sizeof(ColorVertex));
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
  pel::DebugCapture debug;
  context_->Draw(3, 0);
  EXPECT_NE(debug.Joined().find("topology"), std::string::npos);
  EXPECT_EQ(Pixels()[0], 0xFF000000u);
}

}  // namespace

// HLSL through glslang to SPIR-V, the reflection of the compiled code, its
// byte form, and the GLSL that SPIRV-Cross writes with semantic locations.
// None of this needs a device.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/d3d11/compile.h"
#include "platform/d3d11/shader.h"

namespace pel::d3d11 {
namespace {

// Small HLSL sources are compiled here and every stage of the result is checked: reflected
// semantics and registers, log text, the byte form and the translated GLSL. MustCompile turns a
// source into a CompiledShader for most tests, which then compare its lists directly or pass it on
// to the encoder or to TranslateToGlsl. The two sprite shaders are a matching pair whose colour
// and texture coordinate are declared in opposite orders, so a link made by position instead of by
// semantic would swap them.
const char* const kSpriteVertex =
    "struct INPUT{\n\tfloat4  in_positiont : POSITIONT;\n\tfloat4  in_color0 : COLOR0;\n\tfloat4  in_texcoord0 : "
    "TEXCOORD0;\n}\n;\nstruct OUTPUT{\n\tfloat4 out_position0 : SV_Position0;\n\tfloat4 out_color0 : COLOR0;\n\tfloat4 "
    "out_texcoord0 : TEXCOORD0;\n}\n;\nOUTPUT VS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\noutput.out_position0 "
    "= input.in_positiont;\noutput.out_color0 = input.in_color0;\noutput.out_texcoord0 = input.in_texcoord0;\nreturn "
    "output;\n}\n";

// The pixel side declares its varyings in the other order.
const char* const kTexturePixel =
    "Texture2D g_texture;\nSamplerState g_sampler;\nstruct INPUT{\n\tfloat4 in_svposition0 : SV_Position0;\n\tfloat4 "
    "in_texcoord0 : TEXCOORD0;\n\tfloat4 in_color0 : COLOR0;\n}\n;\nstruct OUTPUT{\n\tfloat4 out_target : "
    "SV_Target0;\n}\n;\nfloat4 F(in float4 c, in float4 uv, in SamplerState s, in Texture2D t){\nreturn "
    "c*t.Sample(s, uv.xy);\n}\nOUTPUT PS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\noutput.out_target=F(input."
    "in_color0, input.in_texcoord0, g_sampler, g_texture);\nreturn output;\n}\n";

// Requires an empty log as well as success, so a mere warning fails the test too. The checks do
// not stop the test: after a failure the caller goes on with whatever out holds.
CompiledShader MustCompile(const char* source, const char* entry, ShaderStage stage) {
  CompiledShader out;
  std::string log;
  EXPECT_TRUE(CompileHlsl({source, entry, stage}, out, log)) << log;
  EXPECT_EQ(log, "");
  return out;
}

// Keeps the order of the list, so comparing the result checks declaration order as well as names.
std::vector<std::string> Semantics(const std::vector<ShaderVarying>& list) {
  std::vector<std::string> r;
  for (const auto& v : list) r.push_back(v.semantic);
  return r;
}

// Finds the first vec4 input or output whose name ends in the given name and returns its location,
// or -1 if there is none. The \w* admits a prefix added in translation: "layout(location = 3) out
// vec4 x_color0;" searched for "color0" gives 3. The closing semicolon keeps "color0" from
// matching "color01".
int LocationOf(const std::string& glsl, const std::string& name) {
  std::smatch m;
  std::regex re("layout\\(location = (\\d+)\\) (in|out) vec4 \\w*" + name + ";");
  if (!std::regex_search(glsl, m, re)) return -1;
  return std::stoi(m[1]);
}

TEST(CompileHlsl, SemanticsCanonicalAndPositionNormalised) {
  // The canonical form is upper case with a plain decimal index: a missing index becomes 0, and
  // leading zeros go, so "COLOR00" and "color0" both end as "COLOR0".
  struct Case {
    const char* in;
    const char* canonical;
  } cases[] = {{"COLOR", "COLOR0"},         {"color0", "COLOR0"},         {"TEXCOORD1", "TEXCOORD1"},
               {"SV_Target", "SV_TARGET0"}, {"texcoord10", "TEXCOORD10"}, {"COLOR00", "COLOR0"}};
  for (const Case& c : cases) EXPECT_EQ(CanonicalSemantic(c.in), c.canonical) << c.in;

  // Only a whole SV_Position word with the index 0 loses its digit. The index 01 and the longer
  // name MY_SV_Position0 stay as they are, and so does the letter case.
  struct Norm {
    const char* in;
    const char* out;
  } norms[] = {{"x : SV_Position0;", "x : SV_Position;"},        {"x : SV_POSITION0;", "x : SV_POSITION;"},
               {"x : SV_Position;", "x : SV_Position;"},         {"x : SV_Position01;", "x : SV_Position01;"},
               {"x : MY_SV_Position0;", "x : MY_SV_Position0;"}, {"SV_Position0", "SV_Position"}};
  for (const Norm& n : norms) EXPECT_EQ(NormalisePositionSemantic(n.in), n.out) << n.in;
}

TEST(CompileHlsl, SpriteSourcesReflectTheirSemanticsAndRegisters) {
  CompiledShader vs = MustCompile(kSpriteVertex, "VS_Main", ShaderStage::kVertex);
  // POSITIONT has no index in the source; reflection reports it with the canonical 0.
  EXPECT_EQ(Semantics(vs.inputs), (std::vector<std::string>{"POSITIONT0", "COLOR0", "TEXCOORD0"}));
  // SV_Position0 became the position itself, not a varying.
  EXPECT_EQ(Semantics(vs.outputs), (std::vector<std::string>{"COLOR0", "TEXCOORD0"}));
  EXPECT_TRUE(vs.resources.empty());

  CompiledShader ps = MustCompile(kTexturePixel, "PS_Main", ShaderStage::kPixel);
  // Reflection follows the order of the pixel shader's own struct, texture coordinate first.
  EXPECT_EQ(Semantics(ps.inputs), (std::vector<std::string>{"TEXCOORD0", "COLOR0"}));
  EXPECT_EQ(Semantics(ps.outputs), (std::vector<std::string>{"SV_TARGET0"}));
  // The texture and the sampler are still two resources here; they become one sampler only in the
  // GLSL.
  ASSERT_EQ(ps.resources.size(), 2u);
  EXPECT_EQ(ps.resources[0].registerClass, 't');
  EXPECT_EQ(ps.resources[1].registerClass, 's');

  // Registers by class, explicit ones kept, the implicit globals at b0.
  CompiledShader cb = MustCompile(
      "cbuffer C : register(b2) { float4 k; };\nTexture2D t : register(t3);\nSamplerState s : register(s1);\n"
      "float4 PS_Main(float4 uv : TEXCOORD) : SV_Target { return k * t.Sample(s, uv.xy); }",
      "PS_Main", ShaderStage::kPixel);
  std::string regs;
  // Each resource adds its class letter and number, so the string checks the order of the list
  // together with the registers.
  for (const auto& r : cb.resources) regs += r.registerClass + std::to_string(r.registerIndex) + " ";
  EXPECT_EQ(regs, "b2 t3 s1 ");
  CompiledShader globals =
      MustCompile("float4 k; float4 PS_Main() : SV_Target { return k; }", "PS_Main", ShaderStage::kPixel);
  ASSERT_EQ(globals.resources.size(), 1u);
  EXPECT_EQ(globals.resources[0].registerClass, 'b');
  EXPECT_EQ(globals.resources[0].registerIndex, 0u);
}

// A device starts the warm-up on a thread of its own; compiles made while
// it runs give the code that later ones give.
TEST(CompileHlsl, CompilesDuringTheWarmUpGiveTheSameCode) {
  // Returns while the warm-up may still be running, so the two compiles below can overlap it;
  // their code is the reference for the later ones.
  WarmUpHlslCompiler();
  const CompiledShader vs = MustCompile(kSpriteVertex, "VS_Main", ShaderStage::kVertex);
  const CompiledShader ps = MustCompile(kTexturePixel, "PS_Main", ShaderStage::kPixel);
  // A repeated warm-up must be harmless and must not change the code either.
  WarmUpHlslCompiler();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(MustCompile(kSpriteVertex, "VS_Main", ShaderStage::kVertex).spirv, vs.spirv);
    EXPECT_EQ(MustCompile(kTexturePixel, "PS_Main", ShaderStage::kPixel).spirv, ps.spirv);
  }
}

TEST(CompileHlsl, ErrorsAndWarningsComeBackAsText) {
  // The cases are a missing semicolon, an entry point that the source does not define, and an
  // unknown attribute. The last one only warns, so it compiles and still leaves text in the log.
  struct Case {
    const char* source;
    const char* entry;
    bool ok;
    const char* in_log;
  } cases[] = {
      {"float4 PS_Main() : SV_Target { return 1 }", "PS_Main", false, "ERROR"},
      {"float4 PS_Main() : SV_Target { return 1; }", "Other", false, "ERROR"},
      {"float4 PS_Main() : SV_Target { [foo] for (int i = 0; i < 2; i++) {} return 1; }", "PS_Main", true, "WARNING"},
  };
  for (const Case& c : cases) {
    CompiledShader out;
    std::string log;
    EXPECT_EQ(CompileHlsl({c.source, c.entry, ShaderStage::kPixel}, out, log), c.ok) << c.source;
    EXPECT_NE(log.find(c.in_log), std::string::npos) << log;
    // Code is present exactly when the compile succeeded, so a failure leaves no partial SPIR-V
    // behind.
    EXPECT_EQ(out.spirv.empty(), !c.ok);
  }
}

TEST(CompileHlsl, ByteFormRoundTripsAndRefusesDamage) {
  CompiledShader ps = MustCompile(kTexturePixel, "PS_Main", ShaderStage::kPixel);
  std::vector<std::uint8_t> bytes = EncodeCompiledShader(ps);
  CompiledShader back;
  ASSERT_TRUE(DecodeCompiledShader(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.spirv, ps.spirv);
  EXPECT_EQ(Semantics(back.inputs), Semantics(ps.inputs));
  ASSERT_EQ(back.resources.size(), ps.resources.size());
  // The sampler is second in the list, as in the reflection test, so names and order both survive
  // the round trip.
  EXPECT_EQ(back.resources[1].name, "g_sampler");

  // Every cut, a byte too many, and a damaged header are refused.
  for (std::size_t n = 0; n < bytes.size(); n += 3) {
    EXPECT_FALSE(DecodeCompiledShader(bytes.data(), n, back)) << n;
  }
  std::vector<std::uint8_t> longer = bytes;
  // Decoding must use up the input exactly, so even a single zero byte at the end is refused.
  longer.push_back(0);
  EXPECT_FALSE(DecodeCompiledShader(longer.data(), longer.size(), back));
  std::vector<std::uint8_t> bad = bytes;
  bad[0] ^= 1;
  EXPECT_FALSE(DecodeCompiledShader(bad.data(), bad.size(), back));
  // Starts again from the intact bytes, so that the flipped first byte cannot be the reason for
  // this refusal.
  bad = bytes;
  bad[12] = 0xFF;  // a SPIR-V word count beyond the bytes
  bad[13] = 0xFF;
  EXPECT_FALSE(DecodeCompiledShader(bad.data(), bad.size(), back));
  // A null pointer is refused even when the stated size is not zero.
  EXPECT_FALSE(DecodeCompiledShader(nullptr, 100, back));
}

TEST(ShaderGlsl, LocationsFollowSemanticsNotDeclarationOrder) {
  GlslShader vs, ps;
  std::string error;
  ASSERT_TRUE(TranslateToGlsl(MustCompile(kSpriteVertex, "VS_Main", ShaderStage::kVertex), vs, error)) << error;
  ASSERT_TRUE(TranslateToGlsl(MustCompile(kTexturePixel, "PS_Main", ShaderStage::kPixel), ps, error)) << error;
  EXPECT_NE(vs.glsl.find("#version 450"), std::string::npos);
  EXPECT_NE(vs.glsl.find("gl_Position"), std::string::npos) << vs.glsl;

  // The varyings meet by semantic although declared in different orders.
  const int color = VaryingLocation("COLOR0");
  const int texcoord = VaryingLocation("TEXCOORD0");
  // Two varyings at one location would overlap, and the comparisons below would prove little.
  EXPECT_NE(color, texcoord);
  EXPECT_EQ(LocationOf(vs.glsl, "out_color0"), color) << vs.glsl;
  EXPECT_EQ(LocationOf(vs.glsl, "out_texcoord0"), texcoord) << vs.glsl;
  EXPECT_EQ(LocationOf(ps.glsl, "in_color0"), color) << ps.glsl;
  EXPECT_EQ(LocationOf(ps.glsl, "in_texcoord0"), texcoord) << ps.glsl;

  // Vertex inputs by the other table; the same semantic always gets the same
  // location.
  ASSERT_EQ(vs.inputs.size(), 3u);
  for (const auto& in : vs.inputs) EXPECT_EQ(in.location, VertexInputLocation(in.semantic));
  // An input layout names its elements separately from the shader; "color" with index 0 must reach
  // the location of COLOR0, or the vertex data would miss its input.
  EXPECT_EQ(VertexInputLocation(ElementSemantic("color", 0)), VertexInputLocation("COLOR0"));

  // One texture/sampler pair on unit 0 of the pixel stage.
  ASSERT_EQ(ps.textureUnits.size(), 1u);
  EXPECT_EQ(ps.textureUnits[0].unit, 0u);
  EXPECT_NE(ps.glsl.find("layout(binding = 0) uniform sampler2D"), std::string::npos) << ps.glsl;
  EXPECT_NE(ps.glsl.find("layout(location = 0) out vec4"), std::string::npos) << ps.glsl;
}

TEST(ShaderGlsl, ConstantBuffersBindByStageAndRegister) {
  const char* src =
      "cbuffer C : register(b3) { float4 k; };\nfloat4 M(float4 p : POSITION) : SV_Position { return p * k; }";
  GlslShader vs;
  std::string error;
  ASSERT_TRUE(TranslateToGlsl(MustCompile(src, "M", ShaderStage::kVertex), vs, error)) << error;
  EXPECT_EQ(vs.constantRegisters, (std::vector<std::uint32_t>{3}));
  // In the vertex stage the binding equals the register: b3 is binding 3.
  EXPECT_NE(vs.glsl.find("layout(binding = 3, std140) uniform"), std::string::npos) << vs.glsl;
  GlslShader ps;
  ASSERT_TRUE(
      TranslateToGlsl(MustCompile("cbuffer C : register(b3) { float4 k; };\nfloat4 M() : SV_Target { return k; }", "M",
                                  ShaderStage::kPixel),
                      ps, error))
      << error;
  // The same register b3 becomes binding 17 in the pixel stage, 14 higher. GL shares its uniform
  // buffer bindings between stages, so without an offset the buffers of both stages would meet at
  // 3.
  EXPECT_NE(ps.glsl.find("layout(binding = 17, std140) uniform"), std::string::npos) << ps.glsl;
}

}  // namespace
}  // namespace pel::d3d11

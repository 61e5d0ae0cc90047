// Source assembly: the hooks of a fragment list against the six sections,
// checked on whole source texts.
#include <gtest/gtest.h>

#include <string>

#include "dx/VTR_DX_Shader_Fragments.h"

namespace VTR::DX::Shader {
namespace {

using P = CodeItem;

// Assembles a whole source and checks that no indentation is left behind, since it is shared and
// would shift the text of the next build. Most tests here use the empty default, which writes no
// semantic after the parameter list.
std::string Build(const char* entry, const FragmentList& list, const char* semantic = "") {
  ShaderSource source;
  BuildSource(source, entry, list, P::Semantic(semantic));
  EXPECT_TRUE(GetIndentation().IsEmpty());
  return source.GetText().Str();
}

// The sprite pixel shader: [Input_SV_Position(0), Texture(1)].
const char* const kSpritePixelSource =
    "Texture2D g_texture;\n"
    "SamplerState g_sampler;\n"
    "struct INPUT{\n"
    "\tfloat4 in_svposition0 : SV_Position0;\n"
    "\tfloat4 in_color0 : COLOR0;\n"
    "\tfloat4 in_texcoord0 : TEXCOORD0;\n"
    "}\n"
    ";\n"
    "struct OUTPUT{\n"
    "\tfloat4 out_target : SV_Target0;\n"
    "}\n"
    ";\n"
    "float4 Func_class_VTR__DX__Shader__PSF__Texture(in float4 in_color, in float4 in_texcoord, in SamplerState "
    "in_sampler, in Texture2D in_texture){\n"
    "return in_color*in_texture.Sample(in_sampler, in_texcoord.xy);\n"
    "}\n"
    "OUTPUT PS_Main(INPUT input){\n"
    "OUTPUT output = (OUTPUT)0;\n"
    " output.out_target = input.in_color0;\n"
    ";\n"
    "output.out_target=Func_class_VTR__DX__Shader__PSF__Texture(output.out_target, input.in_texcoord0, g_sampler, "
    "g_texture);\n"
    "return output;\n"
    "}\n";

TEST(ShaderSource, SpritePixelSourceByteForByte) {
  // The sections come out in a fixed order: globals, the two structures, helper functions, then
  // the entry function. One texture set gives a single g_sampler without brackets, and the colour
  // starts as in_color0 before the texture function multiplies it.
  EXPECT_EQ(Build("PS_Main", PSF::Input_SV_Position(0) + PSF::Texture(1)), kSpritePixelSource);
}

TEST(ShaderSource, EmptyListAndFunctionSemantic) {
  // With no fragments the structures have no members, so they are written without braces, and the
  // entry function only clears and returns its output.
  EXPECT_EQ(Build("VS_Main", FragmentList()),
            "struct INPUT;\nstruct OUTPUT;\nOUTPUT VS_Main(INPUT input){\nOUTPUT output = (OUTPUT)0;\n"
            "return output;\n}\n");
  std::string with_semantic = Build("PS_Main", FragmentList(), "SV_Target");
  EXPECT_NE(with_semantic.find("\nOUTPUT PS_Main(INPUT input) : SV_Target{\n"), std::string::npos) << with_semantic;
}

TEST(ShaderSource, VertexPassThroughInFragmentOrder) {
  // The body lines follow the order of the fragments in the list. The POSITIONT input takes no
  // index, while the output it feeds does, as out_position0.
  FragmentList list =
      VSF::ImmediateInputPositionT(0) + VSF::ImmediateInputColor(0, 0) + VSF::ImmediateTextureCoord(0, 0);
  EXPECT_EQ(Build("VS_Main", list),
            "struct INPUT{\n"
            "\tfloat4 in_positiont : POSITIONT;\n"
            "\tfloat4 in_color0 : COLOR0;\n"
            "\tfloat4 in_texcoord0 : TEXCOORD0;\n"
            "}\n;\n"
            "struct OUTPUT{\n"
            "\tfloat4 out_position0 : SV_Position0;\n"
            "\tfloat4 out_color0 : COLOR0;\n"
            "\tfloat4 out_texcoord0 : TEXCOORD0;\n"
            "}\n;\n"
            "OUTPUT VS_Main(INPUT input){\n"
            "OUTPUT output = (OUTPUT)0;\n"
            "output.out_position0 = input.in_positiont;\n"
            "output.out_color0 = input.in_color0;\n"
            "output.out_texcoord0 = input.in_texcoord0;\n"
            "return output;\n}\n");
}

TEST(ShaderSource, ColourPixelSource) {
  // The colour is limited to 1 by an expression in the body, so unlike the texture fragment this
  // one brings no helper function and no globals.
  EXPECT_EQ(Build("PS_Main", PSF::Input_SV_Position(0) + PSF::ImmediateInputColor()),
            "struct INPUT{\n"
            "\tfloat4 in_svposition0 : SV_Position0;\n"
            "\tfloat4 in_color0 : COLOR0;\n"
            "}\n;\n"
            "struct OUTPUT{\n"
            "\tfloat4 out_target : SV_Target0;\n"
            "}\n;\n"
            "OUTPUT PS_Main(INPUT input){\n"
            "OUTPUT output = (OUTPUT)0;\n"
            "output.out_target=min(input.in_color0,1.000000);\n"
            "return output;\n}\n");
}

TEST(ShaderSource, DuplicateMembersKeepTheFirst) {
  // Both declare in_color0; the first one's semantic stays.
  struct Odd : VSF::Input_Color {
    Odd() : VSF::Input_Color(0) {}
    // Passes the fragment on with its own type. The list stores a copy, and the copy has to be an
    // Odd for the override below to be the one that runs.
    void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
    void OnInput(CodeItemVariableT<1>& input) override {
      input.AddMember(CodeItemVariable(Type("float2 ").Chain(Name("in_color0")).Chain(Semantic("TEXCOORD5"))));
    }
  };
  std::string text = Build("VS_Main", Odd() + VSF::Input_Color(0));
  // The closing brace right after the member shows that INPUT has just this one, so the second
  // in_color0 was dropped together with its COLOR0 semantic.
  EXPECT_NE(text.find("\tfloat2 in_color0 : TEXCOORD5;\n}"), std::string::npos) << text;
  EXPECT_EQ(text.find("COLOR0"), std::string::npos) << text;
}

TEST(ShaderSource, IndexedPairsPickTheirOwnMembers) {
  // Each fragment looks its members up by index. Taking the first COLOR member for both would
  // write in_color0 twice.
  FragmentList list = VSF::ImmediateInputColor(0, 0) + VSF::ImmediateInputColor(1, 1);
  std::string text = Build("VS_Main", list);
  EXPECT_NE(text.find("output.out_color0 = input.in_color0;\noutput.out_color1 = input.in_color1;\n"),
            std::string::npos)
      << text;
}

TEST(ShaderSource, MaterialGivesDiffuseStartAndNoColourInput) {
  FragmentList list = CSF::Global_Material() + PSF::Input_SV_Position(0);
  list = list + PSF::Texture(1);
  std::string text = Build("PS_Main", list);
  // Position 7 is the length of "struct ", so the material structure is the very first thing in
  // the source, ahead of everything that uses it.
  EXPECT_EQ(text.find("Struct_class_VTR__DX__Shader__CSF__Global_Material"), 0u + std::strlen("struct ")) << text;
  EXPECT_NE(text.find("struct Struct_class_VTR__DX__Shader__PSF__Texture{\n\tfloat4 diffuse;\n\tfloat4 emissive;\n}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Struct_class_VTR__DX__Shader__CSF__Global_Material g_material;\n"), std::string::npos);
  // Both fragments bring a material structure under their own class name, but only one g_material
  // is declared, with the type of the fragment that came first.
  EXPECT_EQ(text.find("Struct_class_VTR__DX__Shader__PSF__Texture g_material"), std::string::npos);
  // When a material is present the output starts from its diffuse colour instead of the input
  // colour, so INPUT needs no COLOR0 member.
  EXPECT_NE(text.find("\n output.out_target = g_material.diffuse;\n;\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("COLOR0"), std::string::npos) << text;
}

TEST(ShaderSource, TwoTextureSetsIndexTheSamplers) {
  // The argument is a number of sets, not an index: 2 gives one texture, a sampler array of two
  // and coordinates 0 and 1. The second set uses index 1 in both places.
  std::string text = Build("PS_Main", PSF::Input_SV_Position(0) + PSF::Texture(2));
  EXPECT_NE(text.find("Texture2D g_texture;\nSamplerState g_sampler[2];\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tfloat4 in_texcoord1 : TEXCOORD1;\n"), std::string::npos);
  EXPECT_NE(text.find("(output.out_target, input.in_texcoord1, g_sampler[1], g_texture);\n"), std::string::npos);
}

TEST(ShaderSource, MissingMemberThrows) {
  // A pass-through with no OUTPUT member to write to is refused loudly.
  struct InputOnly : VSF::ImmediateInputColor {
    InputOnly() : VSF::ImmediateInputColor(0, 0) {}
    void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
    // Leaving this empty keeps the OUTPUT member from being declared, while the inherited body
    // still wants to write to it.
    void OnOutput(CodeItemVariableT<2>&) override {}
  };
  ShaderSource source;
  EXPECT_THROW(BuildSource(source, "VS_Main", InputOnly() + VSF::Input_PositionT(), P::Semantic("")),
               Core::Exception<std::exception>);
  // The exception leaves in the middle of the assembly, and the indentation must still be back at
  // nothing for the next build.
  EXPECT_TRUE(GetIndentation().IsEmpty());
}

TEST(ShaderSource, ListsCopyTheFragments) {
  VSF::Input_Color c(3);
  FragmentList a;
  EXPECT_TRUE(a.AddFragment(c));
  // Adding to a list makes a new one and leaves the left side alone, so a still counts 1.
  FragmentList b = a + VSF::Input_TexCoord(1);
  EXPECT_EQ(a.Count(), 1u);
  ASSERT_EQ(b.Count(), 2u);
  EXPECT_EQ(a.At(0)->get(), b.At(0)->get());  // copies of a list share the fragments
  // The list keeps its own copy of the fragment, so c may change or go away later. The copy keeps
  // its real class, as the cast below shows for the second fragment.
  EXPECT_NE(static_cast<const void*>(a.At(0)->get()), static_cast<const void*>(&c));
  EXPECT_NE(dynamic_cast<VSF::Input_TexCoord*>(b.At(1)->get()), nullptr);
}

}  // namespace
}  // namespace VTR::DX::Shader

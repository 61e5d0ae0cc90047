// The HLSL vocabulary of the shader generator: identifiers, reserved words,
// keywords and object types, matrix types, the statement terminator and the
// semantics. Items and fragments derive from CodeKeywords and CodeStrings and
// name these by their short names; nothing spells an HLSL word inline.
//
// Keywords, reserved words and type names end with exactly one blank so that
// they can stand in front of the next word; an identifier-flagged parameter
// drops it again. Identifiers and semantics have no blank.
//
// Everything is constexpr: no static initialisation order to worry about.
#pragma once

#include <array>
#include <cstddef>

namespace VTR::DX::Shader {

namespace zzz_ {

// One matrix type name such as "float4x4 " (longest: "double4x4 ").
struct MatrixTypeName {
  // The longest name takes 10 characters plus the terminating zero, 11 of the 12 bytes. The zero
  // comes from the initialiser and is not written later, so a scalar name may have at most 7
  // letters: 7 plus the four characters behind it leaves one byte for the end.
  char text[12] = {};
  // Lets an entry stand wherever a plain C string is expected, like the entries of the other
  // tables. The pointer leads into this object and is valid only as long as the object lives.
  constexpr operator const char*() const { return text; }
};

// For each scalar kind (int, uint, float, double), rows 1..4, columns 1..4:
// scalar + r + "x" + c + " ".
constexpr std::array<MatrixTypeName, 64> MakeMatrixTypeNames() {
  // This order fixes the position of each name: 16 times the scalar's place, plus 4 times (rows -
  // 1), plus (columns - 1). float4x4 is at 2 * 16 + 3 * 4 + 3 = 47.
  const char* scalars[4] = {"int", "uint", "float", "double"};
  // 64 is 4 scalars times 4 rows times 4 columns. A fifth scalar needs 80 here, in the return type
  // and in kMatrixTypes; otherwise the writes run past the end, which a constant expression
  // rejects at compile time.
  std::array<MatrixTypeName, 64> names{};
  // Runs on through all three loops without a reset, so it is both the write position and the
  // index from the formula above.
  std::size_t n = 0;
  for (const char* scalar : scalars) {
    // Rows and columns are counted as characters so that they can be stored directly; C++
    // guarantees that the digits have consecutive codes.
    for (char r = '1'; r <= '4'; ++r) {
      for (char c = '1'; c <= '4'; ++c) {
        // Restarts for each name. For int with row 1 and column 2, positions 0 to 2 take "int", 3
        // to 5 take "1x2", 6 takes the blank, and the rest stays zero.
        std::size_t i = 0;
        // Stops at the scalar's own terminator, so no zero lands in front of the digits.
        for (const char* p = scalar; *p != 0; ++p) names[n].text[i++] = *p;
        names[n].text[i++] = r;
        names[n].text[i++] = 'x';
        names[n].text[i++] = c;
        names[n].text[i++] = ' ';
        ++n;
      }
    }
  }
  return names;
}

}  // namespace zzz_

// Reserved words, keywords, object and matrix types (each with its blank).
struct CodeKeywords {
  // The size is written out, so one word too many fails to compile, but one too few leaves a null
  // pointer at the end. Change the number together with the list. None of the short names below
  // points into this table.
  static constexpr const char* kReservedWords[34] = {
      "auto ",    "case ",         "catch ",    "char ",        "class ",     "const_cast ", "default ",
      "delete ",  "dynamic_cast ", "enum ",     "explicit ",    "friend ",    "goto ",       "long ",
      "mutable ", "new ",          "operator ", "private ",     "protected ", "public ",     "reinterpret_cast ",
      "short ",   "signed ",       "sizeof ",   "static_cast ", "template ",  "this ",       "throw ",
      "try ",     "typename ",     "union ",    "unsigned ",    "using ",     "virtual "};

  // The short names below refer to this table by position, so add new words at the end. A word put
  // in at the front, with the size raised to match, still compiles but moves kw_float4 from
  // "float4 " to "float3 ". Numeric types stand in runs of five, the scalar and then widths 1 to
  // 4: float is at 20, so float3 is at 20 + 3 = 23.
  static constexpr const char* kKeywords[85] = {"if ",
                                                "else ",
                                                "for ",
                                                "while ",
                                                "do ",
                                                "in ",
                                                "out ",
                                                "inout ",
                                                "void ",
                                                "bool ",
                                                "int ",
                                                "int1 ",
                                                "int2 ",
                                                "int3 ",
                                                "int4 ",
                                                "uint ",
                                                "uint1 ",
                                                "uint2 ",
                                                "uint3 ",
                                                "uint4 ",
                                                "float ",
                                                "float1 ",
                                                "float2 ",
                                                "float3 ",
                                                "float4 ",
                                                "double ",
                                                "double1 ",
                                                "double2 ",
                                                "double3 ",
                                                "double4 ",
                                                "texture ",
                                                "cbuffer ",
                                                "tbuffer ",
                                                "break ",
                                                "compile ",
                                                "const ",
                                                "continue ",
                                                "DepthStencilState ",
                                                "DepthStencilView ",
                                                "discard ",
                                                "extern ",
                                                "false ",
                                                "true ",
                                                "GeometryShader ",
                                                "inline ",
                                                "interface ",
                                                "namespace ",
                                                "nointerpolation ",
                                                "pass ",
                                                "PixelShader ",
                                                "precise ",
                                                "RasterizerState ",
                                                "RenderTargetView ",
                                                "return ",
                                                "register ",
                                                "sampler ",
                                                "sampler1D ",
                                                "sampler2D ",
                                                "sampler3D ",
                                                "SamplerCUBE ",
                                                "SamplerState ",
                                                "SamplerComparisonState ",
                                                "shared ",
                                                "stateblock ",
                                                "stateblock_state ",
                                                "static ",
                                                "string ",
                                                "struct ",
                                                "switch ",
                                                "technique ",
                                                "technique10 ",
                                                "Texture1D ",
                                                "Texture1DArray ",
                                                "Texture2D ",
                                                "Texture2DArray ",
                                                "Texture2DMS ",
                                                "Texture2DMSArray ",
                                                "Texture3D ",
                                                "TextureCube ",
                                                "TextureCubeArray ",
                                                "typedef ",
                                                "uniform ",
                                                "vector ",
                                                "VertexShader ",
                                                "volatile "};

  // Built entirely at compile time. The builder is a free function because a member function of
  // this struct could not be used in a constant expression before the struct is complete.
  static constexpr std::array<zzz_::MatrixTypeName, 64> kMatrixTypes = zzz_::MakeMatrixTypeNames();

  // The ones the generator and the fragments use.
  static constexpr const char* kw_in = kKeywords[5];
  // VertexLayout uses this for PSIZE alone; its other members are float4.
  static constexpr const char* kw_float = kKeywords[20];
  // The type of every member built by MakeMember, and the default in VertexLayout.
  static constexpr const char* kw_float4 = kKeywords[24];
  // Texture::OnFunctions starts its body with this text and appends the expression directly, so
  // the trailing blank is what separates the two.
  static constexpr const char* kw_return = kKeywords[53];
  static constexpr const char* kw_register = kKeywords[54];
  // Type of the sampling function's sampler parameter. Sampler and texture are separate objects in
  // this style of HLSL, so both are passed to the function.
  static constexpr const char* kw_SamplerState = kKeywords[60];
  static constexpr const char* kw_struct = kKeywords[67];
  static constexpr const char* kw_Texture2D = kKeywords[73];
};

// Identifiers, the two line texts and the semantics.
struct CodeStrings {
  // Positions matter here as in kKeywords. The groups start at 0 for the entry-point variables, 2
  // for globals, 17 for INPUT, 29 for OUTPUT, 37 for locals, 41 for material and 44 for light
  // members. Names carry no trailing blank because a number may follow directly, as in in_color0.
  static constexpr const char* kIdentifiers[49] = {
      // entry-point variables
      "input", "output",
      // globals
      "g_material", "g_texture", "g_sampler", "g_pixel_color", "g_ambient_light", "g_directional_light",
      "g_point_light", "g_spot_light", "g_eye_position", "g_matrix", "g_mtx_view_proj", "g_mtx_proj", "g_mtx_view",
      "g_mtx_world", "g_mtx_billboard",
      // INPUT members
      "in_position", "in_positiont", "in_bweight", "in_bindex", "in_normal", "in_psize", "in_color", "in_texcoord",
      "in_tangent", "in_binormal", "in_svposition", "in_vface",
      // OUTPUT members
      "out_position", "out_psize", "out_fog", "out_color", "out_texcoord", "out_tess_factor", "out_target", "out_depth",
      // locals
      "l_position", "l_normal", "l_matrix", "l_color",
      // material members
      "diffuse", "specular", "emissive",
      // light members
      "position", "normal", "power", "theta", "phi"};

  // A line break and a blank; kept with the vocabulary, used nowhere.
  static constexpr const char* kLineBreakBlank = "\n ";
  // Ends every declaration and statement.
  static constexpr const char* kStatementEnd = ";\n";

  // Positions 0 to 14 hold the names without a prefix, 15 to 27 the system values with SV_. The
  // entries are bare words; the fragments append the number. POSITION is a prefix of POSITIONT, so
  // code that matches by prefix has to test for POSITIONT first, as VertexLayout does.
  static constexpr const char* kSemantics[28] = {"POSITION",
                                                 "POSITIONT",
                                                 "BLENDWEIGHT",
                                                 "BLENDINDICES",
                                                 "NORMAL",
                                                 "PSIZE",
                                                 "COLOR",
                                                 "TEXCOORD",
                                                 "TANGENT",
                                                 "BINORMAL",
                                                 "TESSFACTOR",
                                                 "FOG",
                                                 "VPOS",
                                                 "VFACE",
                                                 "DEPTH",
                                                 "SV_ClipDistance",
                                                 "SV_CullDistance",
                                                 "SV_Coverage",
                                                 "SV_Depth",
                                                 "SV_IsFrontFace",
                                                 "SV_Position",
                                                 "SV_RenderTargetArrayIndex",
                                                 "SV_SampleIndex",
                                                 "SV_Target",
                                                 "SV_ViewportArrayIndex",
                                                 "SV_InstanceID",
                                                 "SV_PrimitiveID",
                                                 "SV_VertexID"};

  // With id_output this names the variables of the entry point, so a member access reads
  // input.in_color0 or output.out_color0.
  static constexpr const char* id_input = kIdentifiers[0];
  static constexpr const char* id_output = kIdentifiers[1];
  static constexpr const char* id_g_material = kIdentifiers[2];
  static constexpr const char* id_g_texture = kIdentifiers[3];
  // Stands alone for one coordinate set and takes a subscript from two sets on.
  static constexpr const char* id_g_sampler = kIdentifiers[4];
  static constexpr const char* id_in_position = kIdentifiers[17];
  static constexpr const char* id_in_positiont = kIdentifiers[18];
  static constexpr const char* id_in_bweight = kIdentifiers[19];
  static constexpr const char* id_in_bindex = kIdentifiers[20];
  static constexpr const char* id_in_normal = kIdentifiers[21];
  static constexpr const char* id_in_psize = kIdentifiers[22];
  // Used in two ways: with a number as an INPUT member, and without one as the colour parameter of
  // the sampling function.
  static constexpr const char* id_in_color = kIdentifiers[23];
  // Also the name of the sampling function's coordinate parameter. The function body spells
  // in_texcoord as a literal, so the two texts have to change together.
  static constexpr const char* id_in_texcoord = kIdentifiers[24];
  static constexpr const char* id_in_tangent = kIdentifiers[25];
  static constexpr const char* id_in_binormal = kIdentifiers[26];
  static constexpr const char* id_in_svposition = kIdentifiers[27];
  // The positions jump from 27 to 29 because in_vface at 28 has no short name. Further gaps, such
  // as 30 and 31 before out_color, have the same cause.
  static constexpr const char* id_out_position = kIdentifiers[29];
  static constexpr const char* id_out_color = kIdentifiers[32];
  static constexpr const char* id_out_texcoord = kIdentifiers[33];
  // Used without a number even though its semantic gets one, which gives out_target : SV_Target0.
  static constexpr const char* id_out_target = kIdentifiers[35];
  // The material member that PSF::Texture reads as its starting colour when g_material is
  // declared.
  static constexpr const char* id_diffuse = kIdentifiers[41];
  static constexpr const char* id_specular = kIdentifiers[42];
  static constexpr const char* id_emissive = kIdentifiers[43];

  static constexpr const char* sem_POSITION = kSemantics[0];
  // Used without an index in all declarations and lookups, unlike the other semantics in
  // VertexLayout.
  static constexpr const char* sem_POSITIONT = kSemantics[1];
  static constexpr const char* sem_BLENDWEIGHT = kSemantics[2];
  static constexpr const char* sem_BLENDINDICES = kSemantics[3];
  static constexpr const char* sem_NORMAL = kSemantics[4];
  static constexpr const char* sem_PSIZE = kSemantics[5];
  // Serves the vertex input, the vertex output and the pixel input, so equal indices on the last
  // two are what connect the stages.
  static constexpr const char* sem_COLOR = kSemantics[6];
  static constexpr const char* sem_TEXCOORD = kSemantics[7];
  static constexpr const char* sem_TANGENT = kSemantics[8];
  static constexpr const char* sem_BINORMAL = kSemantics[9];
  // Written by the vertex stage and readable in the pixel stage, so fragments of both stages use
  // it.
  static constexpr const char* sem_SV_Position = kSemantics[20];
  // The number appended to it selects the render target, 0 being the first.
  static constexpr const char* sem_SV_Target = kSemantics[23];
};

// Tags: a fragment derives from one per identifier it declares.
namespace CSF {
// The tags are empty and add neither data nor behaviour; only the fact of deriving from one
// carries meaning. Each is a type of its own, so a fragment can derive from several, as
// PSF::Texture does through its bases.
struct KW_G_Material {};
struct KW_Diffuse {};
struct KW_Specular {};
struct KW_Emissive {};
struct KW_G_Texture {};
struct KW_G_Sampler {};
// Covers POSITIONT as declared by Input_PositionT. VertexLayout derives from none of these input
// tags, since its members are known only once a layout is given at run time.
struct KW_InPositionT {};
struct KW_InColor {};
struct KW_InTexCoord {};
// Separate from KW_OutPosition although both belong to SV_Position: this one marks the pixel
// stage's input, the other the vertex stage's output.
struct KW_InSV_Position {};
struct KW_OutPosition {};
struct KW_OutColor {};
struct KW_OutTexCoord {};
// Reaches PSF::ImmediateInputColor and PSF::Texture through Output_Target, so neither names it
// again.
struct KW_OutTarget {};
}  // namespace CSF

}  // namespace VTR::DX::Shader

/*
 * Generates HLSL source piece by piece: each fragment adds members to the INPUT or OUTPUT
 * structure, and some also write statements into the entry-point body. Members have to be added
 * before the bodies are written, because the OnBody methods look them up by semantic and take the
 * generated names from them. The vertex-stage pass-through pairs share one helper for this, while
 * the textured pixel fragment also emits a sampling function and calls it. That fragment chooses
 * between material and vertex colour while globals are collected, so its globals step must run
 * before its input and body steps.
 */
#include "dx/VTR_DX_Shader_Fragments.h"

#include <cstring>
#include <string>

#include "core/VTR_Core_Exception.h"

namespace VTR::DX::Shader {

namespace {

using P = CodeItem;

// The two numbers are independent, and a negative index leaves its number off. in_color with 0 and
// COLOR with 0 gives in_color0 : COLOR0, while out_target with -1 and SV_Target with 0 gives
// out_target : SV_Target0.
CodeItemVariable MakeMember(const char* name, std::int32_t name_index, const char* semantic, std::int32_t sem_index) {
  P::Type type(CodeKeywords::kw_float4);
  P::Name n(name);
  if (name_index >= 0) n.AppendNumber(name_index);
  P::Semantic s(semantic);
  if (sem_index >= 0) s.AppendNumber(sem_index);
  return CodeItemVariable(type.Chain(n).Chain(s));
}

// Appends the number whatever its sign, unlike MakeMember: -1 would give COLOR-1, a semantic no
// member is declared with. Lookups built on this need an index of 0 or more.
std::string WithIndex(const char* text, std::int32_t index) { return std::string(text) + std::to_string(index); }

// "output.<out member> = input.<in member>;\n", members found by semantic.
void PassThrough(Core::StringBuffer& text, ShaderSource& source, const std::string& out_semantic,
                 const std::string& in_semantic, const char* fragment) {
  auto out = zzz_::RequireMember(source.GetOutputStruct(0).get(), out_semantic.c_str(), fragment);
  auto in = zzz_::RequireMember(source.GetInputStruct(0).get(), in_semantic.c_str(), fragment);
  auto statement = Expr::Assign(Expr::Member(CodeStrings::id_output, out->GetName()),
                                Expr::Member(CodeStrings::id_input, in->GetName()));
  statement.Append(CodeStrings::kStatementEnd);
  text.Append(statement);
}

}  // namespace

namespace zzz_ {
CodeItemVariable IndexedMember(const char* name, const char* semantic, std::int32_t index) {
  return MakeMember(name, index, semantic, index);
}
}  // namespace zzz_

namespace VSF {

// Neither name nor semantic gets a number. VertexLayout declares POSITIONT the same way, so
// ImmediateInputPositionT can look it up by the bare semantic in both cases.
void Input_PositionT::OnInput(CodeItemVariableT<1>& input) {
  input.AddMember(MakeMember(id_in_positiont, -1, sem_POSITIONT, -1));
}

void Input_Color::OnInput(CodeItemVariableT<1>& input) {
  input.AddMember(zzz_::IndexedMember(id_in_color, sem_COLOR, index_));
}

void Input_TexCoord::OnInput(CodeItemVariableT<1>& input) {
  input.AddMember(zzz_::IndexedMember(id_in_texcoord, sem_TEXCOORD, index_));
}

void Output_Position::OnOutput(CodeItemVariableT<2>& output) {
  output.AddMember(zzz_::IndexedMember(id_out_position, sem_SV_Position, index_));
}

void Output_Color::OnOutput(CodeItemVariableT<2>& output) {
  output.AddMember(zzz_::IndexedMember(id_out_color, sem_COLOR, index_));
}

void Output_TexCoord::OnOutput(CodeItemVariableT<2>& output) {
  output.AddMember(zzz_::IndexedMember(id_out_texcoord, sem_TEXCOORD, index_));
}

// The members are found by semantic and index, so that a pair of index 1
// does not pick up the members of index 0.
void ImmediateInputPositionT::OnBody(Core::StringBuffer& text, ShaderSource& source) {
  PassThrough(text, source, WithIndex(sem_SV_Position, GetOutPositionIndex()), sem_POSITIONT,
              "ImmediateInputPositionT");
}

void ImmediateInputColor::OnBody(Core::StringBuffer& text, ShaderSource& source) {
  PassThrough(text, source, WithIndex(sem_COLOR, GetOutColorIndex()), WithIndex(sem_COLOR, GetColorIndex()),
              "ImmediateInputColor");
}

void ImmediateTextureCoord::OnBody(Core::StringBuffer& text, ShaderSource& source) {
  PassThrough(text, source, WithIndex(sem_TEXCOORD, GetOutTexCoordIndex()), WithIndex(sem_TEXCOORD, GetTexCoordIndex()),
              "ImmediateTextureCoord");
}

void VertexLayout::OnInput(CodeItemVariableT<1>& input) {
  struct Kind {
    const char* semantic;
    const char* name;
    const char* type;
  };
  // PSIZE is the one scalar here. No entry is a prefix of another, so the order of the rows does
  // not affect which one matches.
  static constexpr Kind kKinds[] = {
      {sem_POSITION, id_in_position, kw_float4},   {sem_BLENDWEIGHT, id_in_bweight, kw_float4},
      {sem_BLENDINDICES, id_in_bindex, kw_float4}, {sem_NORMAL, id_in_normal, kw_float4},
      {sem_PSIZE, id_in_psize, kw_float},          {sem_TEXCOORD, id_in_texcoord, kw_float4},
      {sem_TANGENT, id_in_tangent, kw_float4},     {sem_BINORMAL, id_in_binormal, kw_float4},
      {sem_COLOR, id_in_color, kw_float4},
  };
  for (const Layout::Element& e : GetElements()) {
    // A null name becomes an empty text, which matches no row and ends in the exception below
    // instead of reaching strcmp as a null pointer.
    const char* semantic = e.semanticName ? e.semanticName : "";
    // Each element starts without an index, so a POSITIONT after an indexed
    // element does not inherit that element's index.
    std::string name, sem, type = kw_float4;
    // Compared whole and before the table, because the prefix test below would take POSITIONT for
    // POSITION and give it a number.
    if (std::strcmp(semantic, sem_POSITIONT) == 0) {
      name = id_in_positiont;
      sem = sem_POSITIONT;
    } else {
      const Kind* kind = nullptr;
      for (const Kind& k : kKinds) {
        // Only the length of the table's word is compared; text behind it is ignored, and the
        // number comes from semanticIndex alone.
        if (std::strncmp(semantic, k.semantic, std::strlen(k.semantic)) == 0) {
          kind = &k;
          break;
        }
      }
      // Members of earlier elements are already in input when this throws.
      if (kind == nullptr) {
        std::string message =
            std::string("Vantor shader fragment VertexLayout: no member kind for the semantic \"") + semantic + "\"\n";
        throw Core::Exception<std::exception>(message.c_str(), VTR_CORE_FILE, __LINE__);
      }
      // Zero is written too: TEXCOORD with semanticIndex 0 becomes in_texcoord0 : TEXCOORD0, the
      // spelling IndexedMember also produces.
      const std::string index = std::to_string(e.semanticIndex);
      name = std::string(kind->name) + index;
      sem = std::string(kind->semantic) + index;
      type = kind->type;
    }
    input.AddMember(CodeItemVariable(Type(type, false).Chain(Name(name, false)).Chain(Semantic(sem, false))));
  }
}

}  // namespace VSF

namespace PSF {

void Input_SV_Position::OnInput(CodeItemVariableT<1>& input) {
  input.AddMember(zzz_::IndexedMember(id_in_svposition, sem_SV_Position, index_));
}

void Output_Target::OnOutput(CodeItemVariableT<2>& output) {
  // The name has no number whatever the index is; Texture::OnBodyStart relies on this when it
  // writes to out_target without a lookup.
  output.AddMember(MakeMember(id_out_target, -1, sem_SV_Target, index_));
}

void ImmediateInputColor::OnBody(Core::StringBuffer& text, ShaderSource& source) {
  auto out = zzz_::RequireMember(source.GetOutputStruct(0).get(), sem_SV_Target, "PSF::ImmediateInputColor");
  auto in = zzz_::RequireMember(source.GetInputStruct(0).get(), WithIndex(sem_COLOR, GetColorIndex()).c_str(),
                                "PSF::ImmediateInputColor");
  // The minimum is taken per component and bounds the colour only from above: (1.5, 0.5, -0.2, 1)
  // becomes (1, 0.5, -0.2, 1).
  auto statement = Expr::Set(Expr::Member(id_output, out->GetName()),
                             Expr::Min(Expr::Member(id_input, in->GetName()), Expr::Number(1.0f)));
  statement.Append(kStatementEnd);
  text.Append(statement);
}

Texture::Texture(std::int32_t texcoord_sets)
    : CSF::Global_Texture2D(1),
      CSF::Global_SamplerState(texcoord_sets),
      VSF::Input_Color(0),
      VSF::Input_TexCoord(0),
      Output_Target(0),
      texcoord_sets_(texcoord_sets) {}

void Texture::OnGlobals(CodeItemSetN<0>& globals) {
  // Set before the base calls can add globals of their own, and computed afresh on each run, so an
  // earlier choice does not linger. OnInput and OnBodyStart branch on it.
  material_ = globals.FindVariable(Name(id_g_material)) ? 1 : 0;
  // The material structure is named after this class; a g_material declared
  // earlier keeps its type.
  if (material_ == 1) Global_Material::OnGlobals(globals);
  Global_Texture::OnGlobals(globals);
  Global_Sampler::OnGlobals(globals);
}

void Texture::OnInput(CodeItemVariableT<1>& input) {
  // With a material no COLOR member is declared, and OnBodyStart makes the same choice, so it does
  // not read a member that is absent.
  if (material_ == 0) Input_Color::OnInput(input);
  for (std::int32_t i = 0; i < texcoord_sets_; ++i) {
    input.AddMember(zzz_::IndexedMember(id_in_texcoord, sem_TEXCOORD, i));
  }
}

void Texture::OnFunctions(CodeItemSetN<5>& functions, CodeItemSetN<0>&) {
  // These names must stay equal to the parameter names below. The coordinate is a float4, but
  // sampling a Texture2D takes two components, hence the xy.
  auto sample = Expr::Sample("in_texture", "in_sampler", Expr::XY("in_texcoord"));
  Core::StringBuffer body(kw_return);
  body.Append(Expr::Mul(id_in_color, sample));
  body.Append(kStatementEnd);
  auto parameter = [](const char* type, const char* name) {
    return CodeItemVariable(ParamPrefix(kw_in).Chain(Type(type)).Chain(Name(name)));
  };
  CodeItemFunction function;
  // OnBody passes its arguments in this parameter order: colour, coordinate, sampler, texture.
  // Since sampler and coordinate are parameters, one function serves every set.
  function.SetReturnType(Type(kw_float4))
      .SetName(Name(MakeFunctionName(*this)))
      .AddParameter(parameter(kw_float4, id_in_color))
      .AddParameter(parameter(kw_float4, id_in_texcoord))
      .AddParameter(parameter(kw_SamplerState, "in_sampler"))
      .AddParameter(parameter(kw_Texture2D, "in_texture"))
      .SetBody(Body(body));
  functions.Add(function);
}

void Texture::OnBodyStart(CodeItemSetN<3>& body_start) {
  // The statement rides as the name of a variable without a type: written as
  // a statement it gets a leading blank and an empty statement behind.
  auto target = Expr::Member(id_output, id_out_target);
  // Gives the target its first value, which the calls from OnBody then multiply.
  auto statement = material_ == 1 ? Expr::Assign(target, Expr::Member(id_g_material, id_diffuse))
                                  : Expr::Assign(target, Expr::Member(id_input, id_in_color, GetColorIndex()));
  statement.Append(kStatementEnd);
  body_start.Add(CodeItemVariable(Name(statement, false)));
}

void Texture::OnBody(Core::StringBuffer& text, ShaderSource& source) {
  auto function = MakeFunctionName(*this);
  auto out = zzz_::RequireMember(source.GetOutputStruct(0).get(), sem_SV_Target, "PSF::Texture");
  auto target = Expr::Member(id_output, out->GetName());
  // Each call takes the target as its colour and writes the product back: 0.8 with two samples of
  // 0.5 gives 0.4, then 0.2. With zero sets the starting value stands.
  for (std::int32_t i = 0; i < texcoord_sets_; ++i) {
    auto texcoord =
        zzz_::RequireMember(source.GetInputStruct(0).get(), WithIndex(sem_TEXCOORD, i).c_str(), "PSF::Texture");
    // A subscript is used only from two sets on, g_sampler[0] and g_sampler[1]; a single set uses
    // plain g_sampler.
    Core::StringBuffer sampler =
        texcoord_sets_ >= 2 ? Expr::Element(id_g_sampler, i) : Core::StringBuffer(id_g_sampler);
    auto call = Expr::Call(function, target, Expr::Member(id_input, texcoord->GetName()), sampler, id_g_texture);
    auto statement = Expr::Set(target, call);
    statement.Append(kStatementEnd);
    text.Append(statement);
  }
}

}  // namespace PSF

}  // namespace VTR::DX::Shader

/*
 * Assembles shader text from fragments in two rounds. BuildSource first runs the declaration,
 * body-start and body-end hooks of the whole list into section containers, then asks each fragment
 * for its body text, so OnBody can look up members in a source whose declarations are complete.
 * The declarations go straight into the source's text; the body grows in a buffer of its own and
 * enters last, inside the entry function. The fragments at the end add their globals through the
 * same hooks.
 */
#include "dx/VTR_DX_Shader_Source.h"

#include <string>

#include "core/VTR_Core_Exception.h"

namespace VTR::DX::Shader {

namespace {

// Object and reference count share one block from the Core factory's allocator, the same one
// AddFragment uses.
template <class T>
std::shared_ptr<T> MakeShared() {
  return std::allocate_shared<T>(Core::zzz_::alloc_ex<T, Core::Factory<T>>());
}

}  // namespace

ShaderSource::ShaderSource() {
  text_.Reserve(1024);
  text_.Assign("");
}

void BuildSource(ShaderSource& source, const char* entry, const FragmentList& fragments,
                 const CodeItem::Parameter_& semantic) {
  using P = CodeItem;
  auto globals = MakeShared<CodeItemSetN<0>>();
  auto input = MakeShared<CodeItemVariableT<1>>();
  auto output = MakeShared<CodeItemVariableT<2>>();
  auto body_start = MakeShared<CodeItemSetN<3>>();
  auto body_end = MakeShared<CodeItemSetN<4>>();
  auto functions = MakeShared<CodeItemSetN<5>>();

  input->Apply(P::Type(CodeKeywords::kw_struct).Chain(P::Name("INPUT")));
  output->Apply(P::Type(CodeKeywords::kw_struct).Chain(P::Name("OUTPUT")));

  // The source shares ownership of these four, so they outlive the call; the two body containers
  // are local and end with it.
  source.Add(std::shared_ptr<CodeItem>(globals));
  source.Add(std::shared_ptr<CodeItem>(input));
  source.Add(std::shared_ptr<CodeItem>(output));
  source.Add(std::shared_ptr<CodeItem>(functions));

  // A fragment runs all six hooks before the next one starts, so it sees what earlier fragments
  // declared, not later ones.
  for (const auto& f : fragments) {
    f->OnGlobals(*globals);
    f->OnInput(*input);
    f->OnOutput(*output);
    f->OnFunctions(*functions, *globals);
    f->OnBodyStart(*body_start);
    f->OnBodyEnd(*body_end);
  }

  Core::StringBuffer& text = source.GetText();
  globals->Write(text, 0);
  input->Write(text, 0);
  output->Write(text, 0);
  functions->Write(text, 0);

  Core::StringBuffer body;
  body.Reserve(1024);
  // The zero cast gives a defined value to output members that no fragment assigns.
  body.Assign("OUTPUT output = (OUTPUT)0;\n");
  body_start->Write(body, 5);
  std::string joined = body.Str();
  for (const auto& f : fragments) {
    Core::StringBuffer part;
    part.Reserve(16);
    part.Assign("");
    f->OnBody(part, source);
    joined.append(part.View());
  }
  body.AssignN(joined.data(), joined.size());
  body_end->Write(body, 5);
  // The sum is a separate string, so Assign does not read the buffer it is overwriting.
  body.Assign((body.Str() + "return output;\n").c_str());

  CodeItemFunction main;
  main.SetReturnType(P::Type(output->GetName()))
      .SetName(P::Name(entry))
      .AddParameter(CodeItemVariable(P::Type(input->GetName()).Chain(P::Name(CodeStrings::id_input))))
      .SetBody(P::Body(body));
  if (!semantic.IsEmpty()) main.SetSemantic(semantic);
  main.Write(text, 0);
}

namespace zzz_ {

// A null structure and an absent member both throw, so the result is never null; the message tells
// the two apart.
std::shared_ptr<CodeItemVariable> RequireMember(const CodeItemVariable* structure, const char* semantic,
                                                const char* fragment) {
  std::shared_ptr<CodeItemVariable> member;
  if (structure != nullptr) member = structure->FindMember(CodeItem::Semantic(semantic, false));
  if (!member) {
    std::string message = std::string("Vantor shader fragment ") + fragment + ": no member with the semantic " +
                          semantic + " in " + (structure ? structure->GetName() : "(no structure)") + "\n";
    throw Core::Exception<std::exception>(message.c_str(), VTR_CORE_FILE, __LINE__);
  }
  return member;
}

}  // namespace zzz_

namespace CSF {

void Global_Material::OnGlobals(CodeItemSetN<0>& globals) {
  Core::StringBuffer struct_name = MakeStructName(*this);
  CodeItemVariable material(Type(kw_struct).Chain(Name(struct_name)));
  material.AddMember(CodeItemVariable(Type(kw_float4).Chain(Name(id_diffuse))));
  material.AddMember(CodeItemVariable(Type(kw_float4).Chain(Name(id_emissive))));
  // HLSL needs a type declared before a variable of that type, so the structure goes in first.
  globals.Add(material);
  globals.Add(CodeItemVariable(Type(struct_name).Chain(Name(id_g_material))));
}

Global_Texture::Global_Texture(const CodeItem::Parameter_& type, std::int32_t count)
    : type_(type.GetText()), count_(count) {}

void Global_Texture::OnGlobals(CodeItemSetN<0>& globals) {
  globals.Add(CodeItemVariable(Type(type_.GetText(), false).Chain(Name(id_g_texture)).Chain(Num(count_))));
}

Global_Sampler::Global_Sampler(const CodeItem::Parameter_& type, std::int32_t count)
    : type_(type.GetText()), count_(count) {}

void Global_Sampler::OnGlobals(CodeItemSetN<0>& globals) {
  globals.Add(CodeItemVariable(Type(type_.GetText(), false).Chain(Name(id_g_sampler)).Chain(Num(count_))));
}

}  // namespace CSF

}  // namespace VTR::DX::Shader

// Shader source assembly: code fragments contribute declarations and
// statements through hooks; BuildSource runs the hooks of a fragment list
// against the six section containers and writes them in a fixed order, then
// the entry function. The common fragments declare shader globals.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Shader_CodeItem.h"

namespace VTR::DX::Shader {

class FragmentList;
class ShaderSource;

// The hooks of a fragment. Every fragment derives from this as a virtual
// base, so a fragment made of parts has one set of hooks that calls those of
// its parts.
class CodeFragment : public CodeKeywords, public CodeStrings {
 public:
  // Appends a shared copy of the most-derived fragment (AddFragment).
  virtual void AddTo(FragmentList& list) const = 0;
  virtual ~CodeFragment() = default;
  virtual void OnGlobals(CodeItemSetN<0>& globals) {}
  virtual void OnInput(CodeItemVariableT<1>& input) {}
  virtual void OnOutput(CodeItemVariableT<2>& output) {}
  virtual void OnFunctions(CodeItemSetN<5>& functions, CodeItemSetN<0>& globals) {}
  virtual void OnBodyStart(CodeItemSetN<3>& body_start) {}
  virtual void OnBody(Core::StringBuffer& text, ShaderSource& source) {}
  virtual void OnBodyEnd(CodeItemSetN<4>& body_end) {}

 protected:
  // Shorter names for the parameter kinds the fragments make.
  using End = CodeItem::End;
  using ParamPrefix = CodeItem::ParamPrefix;
  using Type = CodeItem::Type;
  using Name = CodeItem::Name;
  using Semantic = CodeItem::Semantic;
  using Body = CodeItem::Body;
  using Num = CodeItem::Num;
};

// An ordered list of shared fragments; copies share the fragments.
class FragmentList : public Core::Array::Dynamic<std::shared_ptr<CodeFragment>> {
 public:
  // Appends a new shared copy of the fragment; false when that fails.
  template <class T>
  bool AddFragment(const T& fragment) {
    try {
      auto copy = std::allocate_shared<T>(Core::zzz_::alloc_ex<T, Core::Factory<T>>(), fragment);
      return Add(std::shared_ptr<CodeFragment>(std::move(copy))) != nullptr;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

// A copy of the list with a copy of the fragment behind.
template <class T>
requires std::derived_from<T, CodeFragment> FragmentList operator+(const FragmentList& list, const T& fragment) {
  FragmentList r(list);
  fragment.AddTo(r);
  return r;
}

// A new list of copies of both.
template <class A, class B>
requires std::derived_from<A, CodeFragment> && std::derived_from<B, CodeFragment> FragmentList operator+(const A& a,
                                                                                                         const B& b) {
  FragmentList r;
  a.AddTo(r);
  b.AddTo(r);
  return r;
}

// The generated source: the four top-level containers as its items, and the
// text.
class ShaderSource : public CodeItemSet {
 public:
  ShaderSource();
  Core::StringBuffer& GetText() { return text_; }
  const Core::StringBuffer& GetText() const { return text_; }
  std::size_t GetLength() const { return text_.Length(); }

 private:
  Core::StringBuffer text_;
};

// Fills source from the fragments: globals, INPUT, OUTPUT, the auxiliary
// functions, then "OUTPUT <entry>(INPUT input)" with the semantic when the
// parameter's text is not empty.
void BuildSource(ShaderSource& source, const char* entry, const FragmentList& fragments,
                 const CodeItem::Parameter_& semantic);

// The common fragments: shader globals.
namespace CSF {

// A material structure (diffuse, emissive) named after the fragment's class,
// and g_material of that type.
class Global_Material : public virtual CodeFragment,
                        public KW_G_Material,
                        public KW_Diffuse,
                        public KW_Specular,
                        public KW_Emissive {
 public:
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnGlobals(CodeItemSetN<0>& globals) override;
};

// g_texture of the given type, an array when count is above 1.
class Global_Texture : public virtual CodeFragment, public KW_G_Texture {
 public:
  Global_Texture(const CodeItem::Parameter_& type, std::int32_t count);
  void OnGlobals(CodeItemSetN<0>& globals) override;

 private:
  CodeItem::ParameterT_<4, false> type_;
  std::int32_t count_;
};

class Global_Texture2D : public Global_Texture {
 public:
  explicit Global_Texture2D(std::int32_t count) : Global_Texture(Type(kw_Texture2D), count) {}
};

// g_sampler of the given type, an array when count is above 1.
class Global_Sampler : public virtual CodeFragment, public KW_G_Sampler {
 public:
  Global_Sampler(const CodeItem::Parameter_& type, std::int32_t count);
  void OnGlobals(CodeItemSetN<0>& globals) override;

 private:
  CodeItem::ParameterT_<4, false> type_;
  std::int32_t count_;
};

class Global_SamplerState : public Global_Sampler {
 public:
  explicit Global_SamplerState(std::int32_t count) : Global_Sampler(Type(kw_SamplerState), count) {}
};

}  // namespace CSF

namespace zzz_ {
// The member of a structure whose semantic begins with semantic; throws (with
// a debug line) when there is none: a statement naming no member would be a
// broken shader.
std::shared_ptr<CodeItemVariable> RequireMember(const CodeItemVariable* structure, const char* semantic,
                                                const char* fragment);
}  // namespace zzz_

}  // namespace VTR::DX::Shader

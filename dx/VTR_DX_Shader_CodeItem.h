// The HLSL code model: variables and structures, functions and ordered sets
// of both, each able to write its own text. Fields are described by chains of
// small tagged parameters, read kind by kind. Expression builders make the
// statement texts of the fragments.
//
// A text too long for its field throws (the core exception, code
// E_INVALIDARG, naming the field): a silently kept or cut text would give a
// wrong shader without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/VTR_Core_String.h"
#include "dx/VTR_DX_Shader_Keywords.h"

namespace VTR::DX::Shader {

// 0 file scope, 1 structure members, 2 a parameter (not the last), 3 the last
// parameter, 5 a statement in a function body.
using WriteMode = int;

namespace zzz_ {

// Throws the core exception (E_INVALIDARG) for a text that does not fit.
[[noreturn]] void ThrowTooLong(const char* field, std::string_view text, std::size_t capacity);

// An inline text of at most N - 1 characters.
template <std::size_t N>
class CodeText {
 public:
  static constexpr std::size_t kMaxLength = N - 1;

  void Set(std::string_view text, const char* field) {
    if (text.size() > kMaxLength) ThrowTooLong(field, text, kMaxLength);
    text_.AssignN(text.data(), text.size());
  }
  void Append(std::string_view more, const char* field) {
    std::string joined = text_.Str();
    joined.append(more);
    Set(joined, field);
  }
  void RemoveLast() { text_.RemoveTail(1); }
  const char* Get() const { return text_.Data(); }
  std::string_view View() const { return text_.View(); }
  bool IsEmpty() const { return text_.Length() == 0; }

 private:
  // The core's fixed string keeps one element spare beside the terminator.
  Core::FixedString<N + 1> text_;
};

// A text argument of the expression builders: a C text, a buffer or a fixed
// text.
class TextArg {
 public:
  TextArg(const char* text) : view_(text ? text : "") {}
  TextArg(std::string_view text) : view_(text) {}
  TextArg(const std::string& text) : view_(text) {}
  template <typename S>
  TextArg(const Core::String_X_<char, S>& text) : view_(text.View()) {}
  template <std::size_t N>
  TextArg(const CodeText<N>& text) : view_(text.View()) {}
  std::string_view View() const { return view_; }

 private:
  std::string_view view_;
};

}  // namespace zzz_

class CodeItemVariable;
class CodeItemFunction;
class CodeItemSet;

// The abstract node of the model.
class CodeItem : public CodeKeywords, public CodeStrings {
 public:
  // One text for one field. Parameters live on the caller's stack while a
  // chain of them is read; the chain owns nothing.
  class Parameter_ {
   public:
    Parameter_();
    Parameter_(const Parameter_&) = default;
    Parameter_& operator=(const Parameter_&) = default;
    virtual ~Parameter_() = default;

    // The field kind (0..11), or kNumKind for an array size.
    virtual int GetKind() const = 0;

    // Links p behind the last parameter of the chain starting here; returns
    // this head.
    Parameter_& Chain(Parameter_& p);
    Parameter_& Chain(Parameter_&& p) { return Chain(static_cast<Parameter_&>(p)); }
    // Appends n in decimal ("TEXCOORD" and 0 give "TEXCOORD0").
    void AppendNumber(int n);

    const char* GetText() const { return text_.Data(); }
    bool IsEmpty() const { return text_.Length() == 0; }
    const Parameter_* GetNext() const { return next_; }

   protected:
    // Keeps only '_', letters and digits (at most 255 remain) when identifier.
    void SetText(std::string_view text, bool identifier);

   private:
    Core::StringBuffer text_;
    Parameter_* next_ = nullptr;
  };

  static constexpr int kNumKind = -1;

  // Kind K; F is the default identifier flag of its constructor.
  template <int K, bool F>
  class ParameterT_ : public Parameter_ {
   public:
    explicit ParameterT_(zzz_::TextArg text, bool identifier = F) { SetText(text.View(), identifier); }
    int GetKind() const override { return K; }
  };

  // An array size.
  class Num : public Parameter_ {
   public:
    explicit Num(int n);
    int GetKind() const override { return kNumKind; }
    std::int32_t GetValue() const { return value_; }

   private:
    std::int32_t value_;
  };

  // The kinds by their fields.
  using End = ParameterT_<0, false>;
  using Lead = ParameterT_<1, true>;
  using DeclPrefix = ParameterT_<2, true>;
  using ParamPrefix = ParameterT_<3, true>;
  using Type = ParameterT_<4, true>;
  using Name = ParameterT_<5, true>;
  using Semantic = ParameterT_<6, true>;
  using Postfix = ParameterT_<7, false>;
  using Initializer = ParameterT_<8, false>;
  using Tail = ParameterT_<9, false>;
  using Register = ParameterT_<10, false>;
  using Body = ParameterT_<11, false>;

  virtual bool operator==(const CodeItem& other) const = 0;
  virtual bool operator!=(const CodeItem& other) const { return !(*this == other); }
  virtual void Write(Core::StringBuffer& text, const WriteMode& mode) const = 0;
  virtual const char* GetLead() const { return ""; }
  virtual const char* GetDeclPrefix() const { return ""; }
  virtual const char* GetParamPrefix() const { return ""; }
  virtual const char* GetType() const { return ""; }
  virtual const char* GetName() const { return ""; }
  virtual const char* GetSemantic() const { return ""; }
  virtual const char* GetPostfix() const { return ""; }
  virtual const char* GetInitializer() const { return ""; }
  virtual const char* GetTail() const { return ""; }
  virtual const char* GetRegister() const { return ""; }
  virtual const char* GetBody() const { return ""; }
  virtual const char* GetExtra() const { return ""; }
  virtual unsigned int GetArraySize() const { return 0; }

 protected:
  CodeItem() = default;
  CodeItem(const CodeItem&) = default;
  CodeItem& operator=(const CodeItem&) = default;
  ~CodeItem() = default;  // items die through their shared owners
};

// An ordered list of shared items.
class CodeItemSet : public CodeItem {
 public:
  CodeItemSet() = default;
  CodeItemSet(const CodeItemSet&) = default;
  CodeItemSet& operator=(const CodeItemSet&) = default;
  ~CodeItemSet() = default;

  bool operator==(const CodeItem& other) const override;
  void Write(Core::StringBuffer& text, const WriteMode& mode) const override;

  std::size_t GetCount() const { return items_.size(); }
  std::shared_ptr<CodeItem> GetAt(std::size_t n) const { return n < items_.size() ? items_[n] : nullptr; }
  bool Contains(const CodeItem& item) const;

  // False (set unchanged) when an equal item is already there, or when the
  // adding fails. A variable or function is added as a new copy (a typed
  // variable as a plain one); a shared item is shared.
  bool Add(const std::shared_ptr<CodeItem>& item);
  bool Add(const CodeItemVariable& variable);
  bool Add(const CodeItemFunction& function);
  // The chaining forms.
  template <typename T>
  CodeItemSet& operator+=(const T& item) {
    Add(item);
    return *this;
  }

  // The first variable whose texts begin with the criteria. Kinds 2..6 set a
  // criterion on declaration prefix, parameter prefix, type, name, semantic;
  // a kind-0 parameter ends the criteria.
  std::shared_ptr<CodeItemVariable> FindVariable(const Parameter_& c1, const Parameter_& c2 = End(""),
                                                 const Parameter_& c3 = End("")) const;

  // The n-th INPUT / OUTPUT structure of the set.
  std::shared_ptr<CodeItemVariable> GetInputStruct(std::size_t n) const;
  std::shared_ptr<CodeItemVariable> GetOutputStruct(std::size_t n) const;

 private:
  std::vector<std::shared_ptr<CodeItem>> items_;
};

// A declaration: a variable, a structure (a variable with members), a
// parameter or a statement.
class CodeItemVariable : public CodeItem {
 public:
  CodeItemVariable() = default;
  explicit CodeItemVariable(const Parameter_& chain) { Apply(chain); }
  CodeItemVariable(const CodeItemVariable&) = default;
  CodeItemVariable& operator=(const CodeItemVariable&) = default;
  virtual ~CodeItemVariable() = default;

  // Reads the chain kind by kind; kind 0 ends it.
  CodeItemVariable& Apply(const Parameter_& chain);

  bool operator==(const CodeItem& other) const override;
  void Write(Core::StringBuffer& text, const WriteMode& mode) const override;
  const char* GetLead() const override { return lead_.Get(); }
  const char* GetDeclPrefix() const override { return decl_prefix_.Get(); }
  const char* GetParamPrefix() const override { return param_prefix_.Get(); }
  const char* GetType() const override { return type_.Get(); }
  const char* GetName() const override { return name_.Get(); }
  const char* GetSemantic() const override { return semantic_.Get(); }
  const char* GetPostfix() const override { return postfix_.Get(); }
  const char* GetInitializer() const override { return initializer_.Get(); }
  const char* GetTail() const override { return tail_.Get(); }
  const char* GetRegister() const override { return register_.Get(); }
  const char* GetExtra() const override { return extra_.Get(); }
  unsigned int GetArraySize() const override { return static_cast<unsigned int>(array_size_); }

  // Adds a copy unless a member of the same name is there.
  CodeItemVariable& AddMember(const CodeItemVariable& member);
  std::shared_ptr<CodeItemVariable> FindMember(const Parameter_& c1, const Parameter_& c2 = End(""),
                                               const Parameter_& c3 = End("")) const {
    return members_.FindVariable(c1, c2, c3);
  }
  const CodeItemSet& GetMembers() const { return members_; }

 private:
  zzz_::CodeText<16> lead_;
  zzz_::CodeText<16> decl_prefix_;
  zzz_::CodeText<16> param_prefix_;
  zzz_::CodeText<16> extra_;
  zzz_::CodeText<128> type_;
  zzz_::CodeText<128> name_;
  std::int32_t array_size_ = 0;
  zzz_::CodeText<32> semantic_;
  zzz_::CodeText<128> postfix_;
  zzz_::CodeText<128> initializer_;
  zzz_::CodeText<16> tail_;
  zzz_::CodeText<16> register_;
  CodeItemSet members_;
};

// A function definition.
class CodeItemFunction : public CodeItem {
 public:
  CodeItemFunction() = default;
  CodeItemFunction(const CodeItemFunction&) = default;
  CodeItemFunction& operator=(const CodeItemFunction&) = default;
  virtual ~CodeItemFunction() = default;

  CodeItemFunction& SetReturnType(const Parameter_& type);
  CodeItemFunction& SetName(const Parameter_& name);
  CodeItemFunction& SetSemantic(const Parameter_& semantic);
  CodeItemFunction& SetBody(const Parameter_& body);
  // Adds a copy unless a parameter of the same name is there.
  CodeItemFunction& AddParameter(const CodeItemVariable& parameter);
  std::size_t GetParameterCount() const { return parameters_.GetCount(); }
  std::shared_ptr<CodeItem> GetParameter(std::size_t n) const { return parameters_.GetAt(n); }

  bool operator==(const CodeItem& other) const override;
  void Write(Core::StringBuffer& text, const WriteMode& mode) const override;
  const char* GetLead() const override { return lead_.Get(); }
  const char* GetType() const override { return return_type_.Get(); }
  const char* GetName() const override { return name_.Get(); }
  const char* GetSemantic() const override { return semantic_.Get(); }
  const char* GetBody() const override { return body_.Data() ? body_.Data() : ""; }

 private:
  zzz_::CodeText<16> lead_;
  zzz_::CodeText<128> return_type_;
  zzz_::CodeText<128> name_;
  CodeItemSet parameters_;
  zzz_::CodeText<32> semantic_;
  Core::StringBuffer body_;
};

// Typed containers: their class tells the section of a source they hold.
template <int N>
class CodeItemSetN : public CodeItemSet {};
template <int N>
class CodeItemVariableT : public CodeItemVariable {
 public:
  using CodeItemVariable::CodeItemVariable;
};

// The process-wide indentation (tabs, at most 31); writing is not re-entrant.
zzz_::CodeText<32>& GetIndentation();

// Opens a block ("{\n" behind the text, one tab more) and closes it when it
// ends (one tab less, then the indentation and "}\n"), also on an exception.
class BlockScope {
 public:
  explicit BlockScope(Core::StringBuffer& text);
  ~BlockScope();
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;

 private:
  Core::StringBuffer& text_;
};

// "Func_" / "Struct_" and the identifier form of the object's run-time class
// name ("class VTR::DX::Shader::PSF::Texture"): unique per fragment class.
Core::StringBuffer RuntimeClassName(const std::type_info& type);
Core::StringBuffer MakeFunctionName(const std::type_info& type);
Core::StringBuffer MakeStructName(const std::type_info& type);
template <typename T>
Core::StringBuffer MakeFunctionName(const T& object) {
  return MakeFunctionName(typeid(object));
}
template <typename T>
Core::StringBuffer MakeStructName(const T& object) {
  return MakeStructName(typeid(object));
}

// Every character but ASCII letters and digits becomes '_' (at most 255).
Core::StringBuffer ToIdentifier(std::string_view text);

// Statement texts.
namespace Expr {
using zzz_::TextArg;
Core::StringBuffer Mul(TextArg a, TextArg b);            // a*b
Core::StringBuffer Add(TextArg a, TextArg b);            // a+b
Core::StringBuffer Sub(TextArg a, TextArg b);            // a-b
Core::StringBuffer Set(TextArg a, TextArg b);            // a=b
Core::StringBuffer Assign(TextArg a, TextArg b);         // a = b
Core::StringBuffer Member(TextArg a, TextArg b);         // a.b
Core::StringBuffer Member(TextArg a, TextArg b, int n);  // a.bn
Core::StringBuffer Element(TextArg a, int n);            // a[n]
Core::StringBuffer Call(TextArg name, TextArg a, TextArg b);
Core::StringBuffer Call(TextArg name, TextArg a, TextArg b, TextArg c, TextArg d);
Core::StringBuffer Number(int n);                                   // "%d"
Core::StringBuffer Number(float f);                                 // "%f", never in the process locale
Core::StringBuffer Min(TextArg a, TextArg b);                       // min(a,b)
Core::StringBuffer Sample(TextArg texture, TextArg s, TextArg uv);  // t.Sample(s, uv)
Core::StringBuffer XY(TextArg a);                                   // a.xy
}  // namespace Expr

}  // namespace VTR::DX::Shader

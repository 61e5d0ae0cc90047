/*
 * Models pieces of HLSL and writes them out as text. Chains of tagged parameters fill the fields
 * of variables, sets keep items in order and refuse equal ones, and functions hold a set of
 * parameters and a body. Write passes a mode down from set to item, which decides prefixes and
 * separators, while BlockScope adds braces and moves the shared indentation. The Expr builders and
 * the type-based names supply the strings that go into those fields.
 */
#include "dx/VTR_DX_Shader_CodeItem.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "platform/win32_types.h"

namespace VTR::DX::Shader {

namespace {

constexpr std::size_t kMaxIdentifier = 255;

bool SameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Copies the whole text for each append, so the cost grows with the text already written. The part
// is copied before the buffer is reassigned.
void Append(Core::StringBuffer& text, std::string_view part) {
  if (part.empty()) return;
  std::string joined = text.Str();
  joined.append(part);
  text.AssignN(joined.data(), joined.size());
}

// The result owns its characters, so the arguments need to live only until the call returns.
Core::StringBuffer Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view p : parts) joined.append(p);
  Core::StringBuffer r;
  r.Reserve(16);
  r.AssignN(joined.data(), joined.size());
  return r;
}

std::string Decimal(int n) {
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
  // of room.
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  return std::string(buffer, end);
}

}  // namespace

namespace zzz_ {

void ThrowTooLong(const char* field, std::string_view text, std::size_t capacity) {
  std::string message = "Vantor shader text too long for the ";
  message += field;
  message += " (" + std::to_string(text.size()) + " characters, at most " + std::to_string(capacity) + "): ";
  // Only the first 64 characters are quoted, which keeps the message short for a very long text;
  // the full size is given before them.
  message.append(text.substr(0, 64));
  message += "\n";
  throw Core::ExceptionCode<std::exception>(static_cast<std::uint32_t>(E_INVALIDARG), message.c_str(), VTR_CORE_FILE,
                                            __LINE__);
}

}  // namespace zzz_

// ---------------------------------------------------------------- parameters

CodeItem::Parameter_::Parameter_() {
  text_.Reserve(16);
  text_.Assign("");
}

// Unwanted characters are dropped, not replaced: as an identifier "my-name" becomes "myname", and
// a type of two words loses its space. The limit is checked after dropping. It is wider than most
// fields, so a name of 200 characters passes here and throws in Apply, where the name field takes
// 127.
void CodeItem::Parameter_::SetText(std::string_view text, bool identifier) {
  if (!identifier) {
    text_.AssignN(text.data(), text.size());
    return;
  }
  std::string kept;
  for (char c : text) {
    bool keep = c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) kept += c;
  }
  if (kept.size() > kMaxIdentifier) zzz_::ThrowTooLong("identifier", kept, kMaxIdentifier);
  text_.AssignN(kept.data(), kept.size());
}

// Because the head is returned, a.Chain(b).Chain(c) gives a, b, c. If p heads a chain of its own,
// its followers come along.
CodeItem::Parameter_& CodeItem::Parameter_::Chain(Parameter_& p) {
  Parameter_* last = this;
  while (last->next_ != nullptr) last = last->next_;
  // Stops a parameter that is already the last from pointing at itself. One that sits earlier in
  // the chain is not detected and would close a ring, so link each parameter once.
  if (last != &p) last->next_ = &p;
  return *this;
}

// Goes past SetText and its identifier filter, so the minus sign of a negative n stays in the
// text.
void CodeItem::Parameter_::AppendNumber(int n) { Append(text_, Decimal(n)); }

CodeItem::Num::Num(int n) : value_(n) { SetText(Decimal(n), false); }

// ---------------------------------------------------------------- sets

bool CodeItemSet::operator==(const CodeItem& other) const {
  // The exact class must match, so sets of different CodeItemSetN numbers differ even with the
  // same items. The order of the items counts too.
  if (typeid(*this) != typeid(other)) return false;
  const auto& o = static_cast<const CodeItemSet&>(other);
  if (items_.size() != o.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!(*items_[i] == *o.items_[i])) return false;
  }
  return true;
}

void CodeItemSet::Write(Core::StringBuffer& text, const WriteMode& mode) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Only the last parameter changes mode: three parameters get 2, 2, 3, which puts commas
    // between them and none before the closing bracket. A single parameter gets 3 at once.
    WriteMode m = (mode == 2 && i + 1 == items_.size()) ? 3 : mode;
    items_[i]->Write(text, m);
  }
}

// Equality is the stored item's own, so a variable counts as present when the name matches,
// whatever its type or semantic.
bool CodeItemSet::Contains(const CodeItem& item) const {
  for (const auto& i : items_) {
    if (*i == item) return true;
  }
  return false;
}

// The item stays shared with the caller, so later changes to it show in this set and can make two
// names equal without a new check.
bool CodeItemSet::Add(const std::shared_ptr<CodeItem>& item) {
  if (!item || Contains(*item)) return false;
  try {
    items_.push_back(item);
    return true;
  } catch (...) {
    return false;
  }
}

bool CodeItemSet::Add(const CodeItemVariable& variable) {
  if (Contains(variable)) return false;
  try {
    // The copy is a plain CodeItemVariable, so GetInputStruct and GetOutputStruct will not find a
    // typed structure added this way. Add it through a shared pointer to keep its class.
    items_.push_back(std::allocate_shared<CodeItemVariable>(
        Core::zzz_::alloc_ex<CodeItemVariable, Core::Factory<CodeItemVariable>>(), variable));
    return true;
  } catch (...) {
    return false;
  }
}

bool CodeItemSet::Add(const CodeItemFunction& function) {
  if (Contains(function)) return false;
  try {
    items_.push_back(std::allocate_shared<CodeItemFunction>(
        Core::zzz_::alloc_ex<CodeItemFunction, Core::Factory<CodeItemFunction>>(), function));
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<CodeItemVariable> CodeItemSet::FindVariable(const Parameter_& c1, const Parameter_& c2,
                                                            const Parameter_& c3) const {
  // Criteria by getter: declaration prefix, parameter prefix, type, name,
  // semantic (kinds 2..6).
  const char* criteria[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // The first kind-0 parameter ends the loop, which is how the default arguments drop out. A
  // repeated kind overrides the earlier one, and other kinds set no criterion.
  for (const Parameter_* p : {&c1, &c2, &c3}) {
    int kind = p->GetKind();
    if (kind == 0) break;
    if (kind >= 2 && kind <= 6) criteria[kind - 2] = p->GetText();
  }
  for (const auto& item : items_) {
    const char* texts[5] = {item->GetDeclPrefix(), item->GetParamPrefix(), item->GetType(), item->GetName(),
                            item->GetSemantic()};
    bool match = true;
    for (int k = 0; k < 5 && match; ++k) {
      // Compares only as many characters as the criterion has: the name "Tex" also matches
      // "Texture0", so the order of the set decides which is returned. A field without a criterion
      // matches anything.
      if (criteria[k] != nullptr) match = std::strncmp(texts[k], criteria[k], std::strlen(criteria[k])) == 0;
    }
    if (!match) continue;
    // A function can match by type or name as well; it is passed over and the search goes on.
    if (auto v = std::dynamic_pointer_cast<CodeItemVariable>(item)) return v;
  }
  return nullptr;
}

namespace {
// Counts only items of class T, from zero: n = 1 skips the first T and returns the second. With
// too few of them the result is null.
template <typename T>
std::shared_ptr<CodeItemVariable> NthOfType(const std::vector<std::shared_ptr<CodeItem>>& items, std::size_t n) {
  for (const auto& item : items) {
    if (auto typed = std::dynamic_pointer_cast<T>(item)) {
      if (n == 0) return typed;
      --n;
    }
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<CodeItemVariable> CodeItemSet::GetInputStruct(std::size_t n) const {
  return NthOfType<CodeItemVariableT<1>>(items_, n);
}

std::shared_ptr<CodeItemVariable> CodeItemSet::GetOutputStruct(std::size_t n) const {
  return NthOfType<CodeItemVariableT<2>>(items_, n);
}

// ---------------------------------------------------------------- variables

CodeItemVariable& CodeItemVariable::Apply(const Parameter_& chain) {
  // A later parameter of the same kind replaces the earlier one, and kinds without a field here,
  // such as a body, are ignored. If a text is too long, the fields set before it keep their new
  // values.
  for (const Parameter_* p = &chain; p != nullptr; p = p->GetNext()) {
    std::string_view t = p->GetText();
    switch (p->GetKind()) {
      case 0:
        return *this;
      case 1:
        lead_.Set(t, "lead");
        break;
      case 2:
        decl_prefix_.Set(t, "declaration prefix");
        break;
      case 3:
        param_prefix_.Set(t, "parameter prefix");
        break;
      case 4:
        type_.Set(t, "type");
        break;
      case 5:
        name_.Set(t, "name");
        break;
      case 6:
        semantic_.Set(t, "semantic");
        break;
      case 7:
        postfix_.Set(t, "postfix");
        break;
      case 8:
        initializer_.Set(t, "initialiser");
        break;
      case 9:
        tail_.Set(t, "tail");
        break;
      case 10:
        register_.Set(t, "register binding");
        break;
      case kNumKind:
        // The cast relies on Num being the only parameter class that reports kNumKind.
        array_size_ = static_cast<const Num*>(p)->GetValue();
        break;
      default:
        break;
    }
  }
  return *this;
}

// The name alone decides, so a typed structure equals a plain variable of the same name. Sets
// depend on this to refuse a second declaration.
bool CodeItemVariable::operator==(const CodeItem& other) const {
  const auto* v = dynamic_cast<const CodeItemVariable*>(&other);
  return v != nullptr && SameText(name_.Get(), v->name_.Get());
}

// The parts follow HLSL's declaration order. Type float4, name color and semantic COLOR0 give
// "float4 color : COLOR0". The two prefixes exclude each other: one is for parameter lists, the
// other for everywhere else.
void CodeItemVariable::Write(Core::StringBuffer& text, const WriteMode& mode) const {
  const bool in_parameters = mode == 2 || mode == 3;
  std::string line(GetIndentation().View());
  if (!lead_.IsEmpty()) line.append(lead_.View()).append(" ");
  if (in_parameters && !param_prefix_.IsEmpty()) line.append(param_prefix_.View()).append(" ");
  if (!in_parameters && !decl_prefix_.IsEmpty()) line.append(decl_prefix_.View()).append(" ");
  line.append(type_.View()).append(" ").append(name_.View());
  // Sizes 0 and 1 give a plain variable; 4 gives "name[4]".
  if (array_size_ > 1) line.append("[").append(Decimal(array_size_)).append("]");
  if (!semantic_.IsEmpty()) line.append(" : ").append(semantic_.View());
  if (!postfix_.IsEmpty()) line.append(" ").append(postfix_.View());
  if (!initializer_.IsEmpty()) line.append(" = ").append(initializer_.View());
  if (!tail_.IsEmpty()) line.append(" ").append(tail_.View());
  if (!register_.IsEmpty()) line.append(" : ").append(kw_register).append(register_.View());
  Append(text, line);
  // In a parameter list a structure appears by type and name only, without its members.
  if (!in_parameters && members_.GetCount() > 0) {
    // The block must end before the terminator is appended, because its destructor writes the
    // closing brace.
    BlockScope block(text);
    members_.Write(text, 1);
  }
  // Mode 3 adds nothing here, since the function writes the closing bracket itself.
  if (mode == 0 || mode == 1 || mode == 5) {
    Append(text, kStatementEnd);
  } else if (mode == 2) {
    Append(text, ", ");
  }
}

CodeItemVariable& CodeItemVariable::AddMember(const CodeItemVariable& member) {
  // A refused duplicate is not reported: the member already there stays and the new one is
  // dropped.
  members_.Add(member);
  return *this;
}

// ---------------------------------------------------------------- functions

CodeItemFunction& CodeItemFunction::SetReturnType(const Parameter_& type) {
  // This and the following setters read only the text of the one parameter given; its kind is not
  // checked and its chain is not followed.
  return_type_.Set(type.GetText(), "return type");
  return *this;
}

CodeItemFunction& CodeItemFunction::SetName(const Parameter_& name) {
  name_.Set(name.GetText(), "function name");
  return *this;
}

CodeItemFunction& CodeItemFunction::SetSemantic(const Parameter_& semantic) {
  semantic_.Set(semantic.GetText(), "function semantic");
  return *this;
}

CodeItemFunction& CodeItemFunction::SetBody(const Parameter_& body) {
  // The body goes into a growing buffer, so it has no field limit as the other texts have.
  body_.Assign(body.GetText());
  return *this;
}

CodeItemFunction& CodeItemFunction::AddParameter(const CodeItemVariable& parameter) {
  parameters_.Add(parameter);
  return *this;
}

// Parameters compare by name and order, not by type. Two overloads that differ only in parameter
// types therefore count as equal, and a set keeps just the first.
bool CodeItemFunction::operator==(const CodeItem& other) const {
  const auto* f = dynamic_cast<const CodeItemFunction*>(&other);
  if (f == nullptr || !SameText(name_.Get(), f->name_.Get())) return false;
  if (parameters_.GetCount() != f->parameters_.GetCount()) return false;
  for (std::size_t i = 0; i < parameters_.GetCount(); ++i) {
    if (!(*parameters_.GetAt(i) == *f->parameters_.GetAt(i))) return false;
  }
  return true;
}

void CodeItemFunction::Write(Core::StringBuffer& text, const WriteMode&) const {
  std::string head(GetIndentation().View());
  head.append(return_type_.View()).append(" ").append(name_.View()).append("(");
  Append(text, head);
  parameters_.Write(text, 2);
  Append(text, ")");
  if (!semantic_.IsEmpty()) Append(text, std::string(" : ").append(semantic_.View()));
  // The body is copied as it is, so it must bring its own tabs and a final line break; without the
  // break the closing brace lands on its last line. The brace is written when this scope ends.
  BlockScope block(text);
  Append(text, GetBody());
}

// ---------------------------------------------------------------- blocks

zzz_::CodeText<32>& GetIndentation() {
  static zzz_::CodeText<32> indentation;
  return indentation;
}

BlockScope::BlockScope(Core::StringBuffer& text) : text_(text) {
  // The tab comes first: if the nesting is too deep this throws before a brace is written, and the
  // indentation stays as it was.
  GetIndentation().Append("\t", "indentation");
  Append(text_, "{\n");
}

BlockScope::~BlockScope() {
  // Removing the tab first lines the brace up with the opening statement: a block entered at one
  // tab writes its content at two and closes at one.
  GetIndentation().RemoveLast();
  Append(text_, std::string(GetIndentation().View()).append("}\n"));
}

// ---------------------------------------------------------------- names

Core::StringBuffer RuntimeClassName(const std::type_info& type) {
  // GCC gives the mangled name; the generator's names use the demangled,
  // fully qualified one after "class ".
  int status = 0;
  // Called with no buffer, this returns memory from malloc, which is why std::free releases it. On
  // failure the mangled name is used instead, and freeing null does nothing.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = "class ";
  name += (status == 0 && demangled != nullptr) ? demangled : type.name();
  std::free(demangled);
  Core::StringBuffer r;
  r.AssignN(name.data(), name.size());
  return r;
}

// Replaces byte for byte, so the length stays the same, unlike SetText, which drops characters.
// Different texts can meet in one result: "a-b" and "a_b" both give "a_b".
Core::StringBuffer ToIdentifier(std::string_view text) {
  std::string id(text);
  for (char& c : id) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) c = '_';
  }
  if (id.size() > kMaxIdentifier) zzz_::ThrowTooLong("identifier", id, kMaxIdentifier);
  Core::StringBuffer r;
  r.AssignN(id.data(), id.size());
  return r;
}

namespace {
// For the class VTR::DX::Shader::PSF::Texture and "Func_" this gives
// "Func_class_VTR__DX__Shader__PSF__Texture". The prefix counts towards the length limit.
Core::StringBuffer PrefixedName(const char* prefix, const std::type_info& type) {
  std::string name = prefix;
  name.append(RuntimeClassName(type).View());
  return ToIdentifier(name);
}
}  // namespace

Core::StringBuffer MakeFunctionName(const std::type_info& type) { return PrefixedName("Func_", type); }
Core::StringBuffer MakeStructName(const std::type_info& type) { return PrefixedName("Struct_", type); }

// ---------------------------------------------------------------- expressions

namespace Expr {

// No brackets are added around the operands: Mul(Add("a", "b"), "c") gives "a+b*c", so a compound
// operand must bring its own.
Core::StringBuffer Mul(TextArg a, TextArg b) { return Join({a.View(), "*", b.View()}); }
Core::StringBuffer Add(TextArg a, TextArg b) { return Join({a.View(), "+", b.View()}); }
Core::StringBuffer Sub(TextArg a, TextArg b) { return Join({a.View(), "-", b.View()}); }
Core::StringBuffer Set(TextArg a, TextArg b) { return Join({a.View(), "=", b.View()}); }
Core::StringBuffer Assign(TextArg a, TextArg b) { return Join({a.View(), " = ", b.View()}); }
Core::StringBuffer Member(TextArg a, TextArg b) { return Join({a.View(), ".", b.View()}); }
// The number joins the member name directly: "In", "Tex" and 2 give "In.Tex2".
Core::StringBuffer Member(TextArg a, TextArg b, int n) { return Join({a.View(), ".", b.View(), Decimal(n)}); }
Core::StringBuffer Element(TextArg a, int n) { return Join({a.View(), "[", Decimal(n), "]"}); }

Core::StringBuffer Call(TextArg name, TextArg a, TextArg b) {
  return Join({name.View(), "(", a.View(), ", ", b.View(), ")"});
}

Core::StringBuffer Call(TextArg name, TextArg a, TextArg b, TextArg c, TextArg d) {
  return Join({name.View(), "(", a.View(), ", ", b.View(), ", ", c.View(), ", ", d.View(), ")"});
}

// The argument type picks the form: Number(1) gives "1" and Number(1.0f) gives "1.000000". A
// double is ambiguous between the two and does not compile.
Core::StringBuffer Number(int n) { return Join({Decimal(n)}); }

Core::StringBuffer Number(float f) {
  // Like "%f" (six decimals) but independent of the process locale.
  char buffer[64];
  // The largest float needs 39 digits before the point, so 64 characters are enough. Values that
  // round below six decimals, such as 1e-7f, become "0.000000".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::fixed, 6);
  if (ec != std::errc()) return Join({"0.000000"});
  // to_chars writes no terminator, so the length has to come from end.
  return Join({std::string_view(buffer, static_cast<std::size_t>(end - buffer))});
}

Core::StringBuffer Min(TextArg a, TextArg b) { return Join({"min(", a.View(), ",", b.View(), ")"}); }

Core::StringBuffer Sample(TextArg texture, TextArg s, TextArg uv) {
  return Join({texture.View(), ".", "Sample", "(", s.View(), ", ", uv.View(), ")"});
}

Core::StringBuffer XY(TextArg a) { return Join({a.View(), ".", "xy"}); }

}  // namespace Expr

}  // namespace VTR::DX::Shader

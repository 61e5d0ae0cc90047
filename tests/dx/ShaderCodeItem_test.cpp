// The HLSL vocabulary and code model: how items are read from parameter
// chains, written in each mode, compared and found.
#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <string>

#include "dx/VTR_DX_Shader_CodeItem.h"
#include "platform/win32_types.h"

namespace VTR::DX::Shader {
namespace {

using P = CodeItem;

// Writes one item into a fresh buffer and returns the text. For a single variable, mode 0 ends a
// declaration with ";\n", mode 2 ends a parameter with ", ", mode 3 is a last parameter without
// separator, and modes 4 and -1 write the declaration with no ending.
std::string Written(const CodeItem& item, WriteMode mode) {
  Core::StringBuffer text;
  text.Assign("");
  item.Write(text, mode);
  return text.Str();
}

TEST(ShaderVocabulary, CountsOrderAndTrailingBlank) {
  EXPECT_EQ(std::size(CodeStrings::kIdentifiers), 49u);
  EXPECT_EQ(std::size(CodeKeywords::kReservedWords), 34u);
  EXPECT_EQ(std::size(CodeKeywords::kKeywords), 85u);
  EXPECT_EQ(CodeKeywords::kMatrixTypes.size(), 64u);
  EXPECT_EQ(std::size(CodeStrings::kSemantics), 28u);
  EXPECT_STREQ(CodeKeywords::kMatrixTypes[0], "int1x1 ");
  // The table runs type by type, then row by row, with 16 shapes for each of four types. Index 21
  // is 16 + 5: the second type, and within it 1 * 4 + 1, which is 2x2. Index 63 is the last shape
  // of the fourth type.
  EXPECT_STREQ(CodeKeywords::kMatrixTypes[21], "uint2x2 ");
  EXPECT_STREQ(CodeKeywords::kMatrixTypes[63], "double4x4 ");
  EXPECT_STREQ(CodeStrings::kStatementEnd, ";\n");
  EXPECT_STREQ(CodeStrings::kLineBreakBlank, "\n ");

  // Every keyword, reserved word and type name is its word and one blank.
  auto one_blank = [](const char* k) {
    // The first blank found must also be the last character, so "float4 " passes while a word with
    // an inner blank, a doubled trailing blank or no blank fails.
    std::size_t n = std::strlen(k);
    return n >= 2 && k[n - 1] == ' ' && k[n - 2] != ' ' && std::strchr(k, ' ') == k + n - 1;
  };
  for (const char* k : CodeKeywords::kReservedWords) EXPECT_TRUE(one_blank(k)) << k;
  for (const char* k : CodeKeywords::kKeywords) EXPECT_TRUE(one_blank(k)) << k;
  for (const auto& k : CodeKeywords::kMatrixTypes) EXPECT_TRUE(one_blank(k)) << k.text;
  // Identifiers and semantics carry no blank, since index numbers are appended straight to them.
  for (const char* k : CodeStrings::kIdentifiers) EXPECT_EQ(std::strchr(k, ' '), nullptr) << k;
  for (const char* k : CodeStrings::kSemantics) EXPECT_EQ(std::strchr(k, ' '), nullptr) << k;

  // The short names point at the right entries.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {CodeKeywords::kw_in, "in "},
      {CodeKeywords::kw_float, "float "},
      {CodeKeywords::kw_float4, "float4 "},
      {CodeKeywords::kw_return, "return "},
      {CodeKeywords::kw_register, "register "},
      {CodeKeywords::kw_SamplerState, "SamplerState "},
      {CodeKeywords::kw_struct, "struct "},
      {CodeKeywords::kw_Texture2D, "Texture2D "},
      {CodeStrings::id_input, "input"},
      {CodeStrings::id_output, "output"},
      {CodeStrings::id_g_material, "g_material"},
      {CodeStrings::id_g_sampler, "g_sampler"},
      {CodeStrings::id_in_position, "in_position"},
      {CodeStrings::id_in_svposition, "in_svposition"},
      {CodeStrings::id_out_position, "out_position"},
      {CodeStrings::id_out_texcoord, "out_texcoord"},
      {CodeStrings::id_out_target, "out_target"},
      {CodeStrings::id_diffuse, "diffuse"},
      {CodeStrings::id_emissive, "emissive"},
      {CodeStrings::sem_POSITIONT, "POSITIONT"},
      {CodeStrings::sem_TEXCOORD, "TEXCOORD"},
      {CodeStrings::sem_BINORMAL, "BINORMAL"},
      {CodeStrings::sem_SV_Position, "SV_Position"},
      {CodeStrings::sem_SV_Target, "SV_Target"},
  };
  // The texts are compared, not the pointers, so an entry inserted into or dropped from a table
  // shows up here as a short name giving the wrong word.
  for (const Case& c : cases) EXPECT_STREQ(c.name, c.expected);
  // Index 48 is the last of the 49 identifiers, and index 27 below is the last of the 28
  // semantics.
  EXPECT_STREQ(CodeStrings::kIdentifiers[48], "phi");
  EXPECT_STREQ(CodeStrings::kSemantics[27], "SV_VertexID");
}

TEST(ShaderParameter, IdentifierFlagAndNumbers) {
  EXPECT_STREQ(P::Type("float4 ").GetText(), "float4");
  // By default a type loses the trailing blank that the keyword tables carry. Passing false keeps
  // the text exactly as given.
  EXPECT_STREQ(P::Type("float4 ", false).GetText(), "float4 ");
  EXPECT_STREQ(P::Name("SV_Position").GetText(), "SV_Position");
  EXPECT_STREQ(P::Type("struct ").GetText(), "struct");
  EXPECT_STREQ(P::Postfix("a b").GetText(), "a b");  // kinds 7..11 keep their text
  P::Semantic s("TEXCOORD");
  // The number follows the text without a separator, and 0 is written like any other number,
  // giving TEXCOORD0 instead of a bare TEXCOORD.
  s.AppendNumber(0);
  EXPECT_STREQ(s.GetText(), "TEXCOORD0");
  P::Name n("in_texcoord");
  n.AppendNumber(12);
  EXPECT_STREQ(n.GetText(), "in_texcoord12");
  // A numeric parameter is kept as its decimal text, sign included.
  EXPECT_STREQ(P::Num(-3).GetText(), "-3");
  EXPECT_TRUE(P::Name("").IsEmpty());
}

// An array size of 0 or 1 writes no brackets, so an array of one looks the same as a plain
// variable. From 2 upwards the size follows the name, as in c[4].
TEST(ShaderVariable, ArraySizesAndFields) {
  struct Case {
    int size;
    const char* expected;
  } cases[] = {{0, "float4 c;\n"}, {1, "float4 c;\n"}, {4, "float4 c[4];\n"}};
  for (const Case& c : cases) {
    CodeItemVariable v(P::Type(CodeKeywords::kw_float4).Chain(P::Name("c")).Chain(P::Num(c.size)));
    EXPECT_EQ(Written(v, 0), c.expected) << c.size;
  }
  // Every field in its place; the declaration prefix outside parameter
  // lists, the parameter prefix inside.
  CodeItemVariable all(P::Lead("static ")
                           .Chain(P::DeclPrefix("uniform"))
                           .Chain(P::ParamPrefix("in"))
                           .Chain(P::Type("float4"))
                           .Chain(P::Name("v"))
                           .Chain(P::Num(2))
                           .Chain(P::Semantic("COLOR0"))
                           .Chain(P::Postfix("post"))
                           .Chain(P::Initializer("0"))
                           .Chain(P::Tail("tail"))
                           .Chain(P::Register("b0")));
  // The order of the output is fixed by the field kinds: the semantic follows " : ", the
  // initializer " = " and the register " : register ". Mode 0 picks "uniform" and leaves the "in"
  // prefix out.
  EXPECT_EQ(Written(all, 0), "static uniform float4 v[2] : COLOR0 post = 0 tail : register b0;\n");
  // Modes 2 and 3 swap the declaration prefix for the parameter prefix, and the lead text "static"
  // stays in both.
  EXPECT_EQ(Written(all, 3), "static in float4 v[2] : COLOR0 post = 0 tail : register b0");
  EXPECT_EQ(Written(all, 2), "static in float4 v[2] : COLOR0 post = 0 tail : register b0, ");
  EXPECT_EQ(Written(all, 4), "static uniform float4 v[2] : COLOR0 post = 0 tail : register b0");
  EXPECT_EQ(Written(all, -1), "static uniform float4 v[2] : COLOR0 post = 0 tail : register b0");
  // Kind 0 ends the reading; a later parameter of a kind replaces an earlier.
  CodeItemVariable cut(P::Type("a").Chain(P::Type("b")).Chain(P::Name("n")).Chain(P::End("")).Chain(P::Semantic("S")));
  // The second type replaces the first, and the end marker stops the reading before the semantic
  // is reached. Fields that were not set read as empty strings, not as null.
  EXPECT_STREQ(cut.GetType(), "b");
  EXPECT_STREQ(cut.GetSemantic(), "");
  EXPECT_STREQ(cut.GetExtra(), "");
  EXPECT_STREQ(cut.GetBody(), "");
}

TEST(ShaderVariable, EmptyTypeStatementInModeFive) {
  // With false the name keeps its dots, blanks and line break, so a whole statement can travel in
  // the name field of a variable that has no type.
  CodeItemVariable statement(P::Name("output.out_target = input.in_color0;\n", false));
  // The leading blank stands after the empty type, and the closing ";\n" lands on a line of its
  // own because the text already ends its line. HLSL accepts that lone semicolon as an empty
  // statement.
  EXPECT_EQ(Written(statement, 5), " output.out_target = input.in_color0;\n;\n");
}

TEST(ShaderVariable, StructureMembersAndDuplicates) {
  CodeItemVariable s(P::Type(CodeKeywords::kw_struct).Chain(P::Name("INPUT")));
  EXPECT_EQ(Written(s, 0), "struct INPUT;\n");  // no members: no braces
  s.AddMember(CodeItemVariable(P::Type("float4").Chain(P::Name("in_color0")).Chain(P::Semantic("COLOR0"))));
  // Refused because the name in_color0 is taken. The different type and semantic do not matter,
  // which is why the count below is 2 and the COLOR0 member is the one that remains.
  s.AddMember(CodeItemVariable(P::Type("float2").Chain(P::Name("in_color0")).Chain(P::Semantic("TEXCOORD0"))));
  s.AddMember(CodeItemVariable(P::Type("float4").Chain(P::Name("in_texcoord0")).Chain(P::Semantic("TEXCOORD0"))));
  EXPECT_EQ(s.GetMembers().GetCount(), 2u);
  // Each member is a mode 0 declaration behind one tab, and the semicolon of the structure follows
  // the brace on its own line.
  EXPECT_EQ(Written(s, 0), "struct INPUT{\n\tfloat4 in_color0 : COLOR0;\n\tfloat4 in_texcoord0 : TEXCOORD0;\n}\n;\n");
  EXPECT_EQ(Written(s, 2), "struct INPUT, ");  // parameters show no members
  // The indentation is kept outside the text buffer and shared between writes, so a tab left over
  // here would show up in whatever is written next.
  EXPECT_TRUE(GetIndentation().IsEmpty());

  // Found by the beginning of the semantic; empty criteria find the first.
  auto t = s.FindMember(P::Semantic("TEXCOORD"));
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->GetName(), "in_texcoord0");
  EXPECT_STREQ(s.FindMember(P::Semantic(""))->GetName(), "in_color0");
  // The end marker stops the criteria before TEXCOORD is read, so nothing is left to match on and
  // the first member wins.
  EXPECT_STREQ(s.FindMember(P::End(""), P::Semantic("TEXCOORD"))->GetName(), "in_color0");
  // Both criteria must hold. The two members are float4, and the beginning of the name decides for
  // in_texcoord0.
  EXPECT_STREQ(s.FindMember(P::Type("float4"), P::Name("in_tex"))->GetName(), "in_texcoord0");
  EXPECT_FALSE(s.FindMember(P::Semantic("NORMAL")));
  // Members are shared by copies.
  CodeItemVariable copy(s);
  // Both sets point at the same member object, so a change made to a member through one structure
  // is visible in the other.
  EXPECT_EQ(copy.GetMembers().GetAt(0).get(), s.GetMembers().GetAt(0).get());
}

TEST(ShaderSet, ParameterListsAndEquality) {
  auto param = [](const char* name) { return CodeItemVariable(P::Type("INPUT").Chain(P::Name(name))); };
  CodeItemSet one;
  one += param("a");
  // The separator stands between parameters, not after each: a single one has no comma, and the
  // last of three has none either, although a lone variable in mode 2 ends with ", ".
  EXPECT_EQ(Written(one, 2), "INPUT a");
  CodeItemSet three;
  three += param("a");
  three += param("b");
  three += param("c");
  EXPECT_EQ(Written(three, 2), "INPUT a, INPUT b, INPUT c");
  EXPECT_EQ(Written(three, 0), "INPUT a;\nINPUT b;\nINPUT c;\n");
  // The second "b" equals the one already in the set, so Add returns false and the count stays at
  // 3.
  EXPECT_FALSE(three.Add(param("b")));
  EXPECT_EQ(three.GetCount(), 3u);

  CodeItemSetN<3> a;
  CodeItemSetN<4> b;
  // Both sets are empty, so the template argument alone makes them unequal. The class is part of
  // the comparison, not just the contents.
  EXPECT_FALSE(a == b);  // different classes
  EXPECT_TRUE(a != b);
  CodeItemSetN<3> a2;
  a += param("x");
  a2 += param("x");
  // Two sets of the same class are equal when their items are, and the extra "y" added next is
  // enough to break that.
  EXPECT_TRUE(a == a2);
  a2 += param("y");
  EXPECT_FALSE(a == a2);
  // A variable equals any variable of the same name, typed or not; a set
  // added to a set is shared, and an equal set is refused.
  CodeItemVariableT<1> typed(P::Name("x"));
  EXPECT_TRUE(param("x") == typed);
  // The cast selects the comparison between general items, where a variable and a set never match,
  // even if the set holds a variable of that name.
  EXPECT_FALSE(param("x") == static_cast<const CodeItem&>(a));
  CodeItemSet outer;
  auto shared = std::make_shared<CodeItemSetN<3>>(a);
  EXPECT_TRUE(outer.Add(std::shared_ptr<CodeItem>(shared)));
  // The assignment first brings a2, which held x and y, back to the contents of a. The new set
  // built from it is a different object with equal contents, so it is turned down and the first
  // object stays.
  EXPECT_FALSE(outer.Add(std::shared_ptr<CodeItem>(std::make_shared<CodeItemSetN<3>>(a2 = a))));
  EXPECT_EQ(outer.GetAt(0).get(), shared.get());
  // FindVariable passes over items that are not variables.
  EXPECT_FALSE(outer.FindVariable(P::Name("")));
  // Typed structures are found by their class, counting only that class.
  CodeItemSet source;
  source.Add(std::shared_ptr<CodeItem>(std::make_shared<CodeItemVariableT<2>>(P::Name("OUT"))));
  source.Add(std::shared_ptr<CodeItem>(std::make_shared<CodeItemVariableT<1>>(P::Name("IN"))));
  // IN was added second but is input structure 0, because the index counts only items of class
  // CodeItemVariableT<1>. In the same way OUT is output structure 0, and asking for a second input
  // gives null.
  EXPECT_STREQ(source.GetInputStruct(0)->GetName(), "IN");
  EXPECT_STREQ(source.GetOutputStruct(0)->GetName(), "OUT");
  EXPECT_FALSE(source.GetInputStruct(1));
}

TEST(ShaderFunction, WrittenWithParametersSemanticAndBody) {
  CodeItemFunction f;
  // The setters return the function itself, so a whole definition can be built in one chain.
  f.SetReturnType(P::Type("float4 "))
      .SetName(P::Name("F"))
      .AddParameter(CodeItemVariable(P::ParamPrefix("in ").Chain(P::Type("float4")).Chain(P::Name("a"))))
      .AddParameter(CodeItemVariable(P::ParamPrefix("in ").Chain(P::Type("float2")).Chain(P::Name("b"))))
      .AddParameter(CodeItemVariable(P::Type("int").Chain(P::Name("a"))))  // same name: refused
      .SetSemantic(P::Semantic("SV_Target"))
      .SetBody(P::Body("return a;\n"));
  EXPECT_EQ(f.GetParameterCount(), 2u);
  // The parameters are written as a list, the semantic comes after the closing bracket, and the
  // body goes between the braces unchanged, so it must bring its own line break.
  EXPECT_EQ(Written(f, 0), "float4 F(in float4 a, in float2 b) : SV_Target{\nreturn a;\n}\n");
  CodeItemFunction g(f);
  EXPECT_TRUE(f == g);
  // Renaming the copy leaves the original alone, otherwise the two would still compare equal.
  g.SetName(P::Name("G"));
  EXPECT_FALSE(f == g);
  CodeItemFunction h;
  h.SetName(P::Name("F"));
  EXPECT_FALSE(f == h);  // parameter counts differ
  EXPECT_FALSE(f == static_cast<const CodeItem&>(CodeItemVariable(P::Name("F"))));
}

TEST(ShaderNames, IdentifiersAndClassNames) {
  // Each character that cannot stand in an identifier becomes one underscore, so "::" gives two of
  // them and the length does not change.
  EXPECT_STREQ(ToIdentifier("class VTR::DX::Shader::PSF::Texture").Data(), "class_VTR__DX__Shader__PSF__Texture");
  EXPECT_STREQ(ToIdentifier("a-b c").Data(), "a_b_c");
  EXPECT_STREQ(RuntimeClassName(typeid(CodeItemSetN<3>)).Data(), "class VTR::DX::Shader::CodeItemSetN<3>");
  CodeItemVariableT<1> v;
  // The names are asked for through a base reference, yet they carry the derived class: the
  // runtime type counts, not the declared one. The "<1>" at the end turns into "_1_".
  const CodeItem& as_base = v;
  EXPECT_STREQ(MakeStructName(as_base).Data(), "Struct_class_VTR__DX__Shader__CodeItemVariableT_1_");
  EXPECT_STREQ(MakeFunctionName(as_base).Data(), "Func_class_VTR__DX__Shader__CodeItemVariableT_1_");
}

TEST(ShaderExpr, Builders) {
  struct Case {
    // The text is built when the table is initialised and compared in the loop below.
    Core::StringBuffer got;
    const char* expected;
  } cases[] = {
      {Expr::Mul("a", "b"), "a*b"},
      {Expr::Add("a", "b"), "a+b"},
      {Expr::Sub("a", "b"), "a-b"},
      {Expr::Set("a", "b"), "a=b"},
      {Expr::Assign("a", "b"), "a = b"},
      {Expr::Member("input", "in_color"), "input.in_color"},
      {Expr::Member("input", "in_color", 0), "input.in_color0"},
      {Expr::Element("g_sampler", 3), "g_sampler[3]"},
      {Expr::Call("f", "a", "b"), "f(a, b)"},
      {Expr::Call("f", "a", "b", "c", "d"), "f(a, b, c, d)"},
      {Expr::Number(-7), "-7"},
      {Expr::Number(1.0f), "1.000000"},
      {Expr::Number(0.5f), "0.500000"},
      {Expr::Min("a", "1.000000"), "min(a,1.000000)"},
      {Expr::Sample("t", "s", "uv"), "t.Sample(s, uv)"},
      {Expr::XY("c"), "c.xy"},
  };
  // Set and Assign differ only in the blanks around the equals sign, and both forms occur in the
  // generated sources. Floats are written with six decimals and integers with none. These texts
  // must match exactly, because the source tests compare character by character.
  for (const Case& c : cases) EXPECT_STREQ(c.got.Data(), c.expected);
}

TEST(ShaderFields, TooLongTextsThrowInsteadOfKeepingTheOldText) {
  // One character more than the field takes, while the 127 tried next is the longest name that
  // fits.
  std::string long_name(128, 'n');  // the name holds 127
  EXPECT_NO_THROW(CodeItemVariable(P::Name(std::string(127, 'n'))));
  try {
    // Braces are needed: with parentheses the line would declare a function taking a parameter
    // called long_name, and nothing would be constructed.
    CodeItemVariable v{P::Name(long_name)};
    FAIL() << "no exception";
  } catch (const Core::ExceptionCode<std::exception>& e) {
    EXPECT_EQ(static_cast<HRESULT>(e.Code()), E_INVALIDARG);
    // The message must tell which field was too long, so a failure deep inside a generated source
    // can be traced.
    EXPECT_NE(std::string(e.what()).find("name"), std::string::npos);
  }
  struct Case {
    const char* what;
    // The construction is wrapped so that it runs inside EXPECT_THROW. Written directly in the
    // table, it would throw while the table is being built.
    std::function<void()> make;
  } cases[] = {
      {"lead (15)", [] { CodeItemVariable(P::Lead(std::string(16, 'l'))); }},
      {"semantic (31)", [] { CodeItemVariable(P::Semantic(std::string(32, 'S'))); }},
      {"register (15)", [] { CodeItemVariable(P::Register(std::string(16, 'r'))); }},
      {"function name", [] { CodeItemFunction().SetName(P::Name(std::string(128, 'f'))); }},
      {"identifier (255)", [] { P::Name(std::string(256, 'i')); }},
      {"ToIdentifier (255)", [] { ToIdentifier(std::string(256, ':')); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.make(), Core::ExceptionCode<std::exception>) << c.what;
  EXPECT_NO_THROW(CodeItemVariable(P::Semantic(std::string(31, 'S'))));

  // Indentation: 31 tabs fit, the 32nd block throws, and every opened block
  // is closed again on the way out.
  Core::StringBuffer text;
  text.Assign("");
  // Kept in a std::function because the lambda calls itself. Each level holds its block open until
  // the deeper ones return.
  std::function<void(int)> nest = [&](int depth) {
    BlockScope block(text);
    if (depth > 1) nest(depth - 1);
  };
  EXPECT_NO_THROW(nest(31));
  EXPECT_TRUE(GetIndentation().IsEmpty());
  // The 32nd BlockScope throws from its constructor, and unwinding destroys the 31 outer ones,
  // which take their tabs back one by one.
  EXPECT_THROW(nest(32), Core::ExceptionCode<std::exception>);
  EXPECT_TRUE(GetIndentation().IsEmpty());
}

}  // namespace
}  // namespace VTR::DX::Shader

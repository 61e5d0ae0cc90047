/*
 * Builds trees of tags, writes them as text such as SizeMode{ Large } and reads that text back. A
 * tag is a name with child tags, and a value is a child without children whose name is the value
 * text. Parse gives the tags of a text or none, ParseEach hands finished top-level tags to a
 * visitor one at a time, and ParseReadable keeps the tags before a fault. The round-trip cases tie
 * writer and reader together, so a change to quoting, separators or braces on one side has to be
 * matched on the other.
 */
#include "core/VTR_Core_Tag.h"

#include "core/VTR_Core_LexicalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using VTR::Core::zzz::Tag;
using Ptr = Tag::Ptr;

namespace {

std::vector<std::string> ChildNames(const Tag& tag) {
  std::vector<std::string> names;
  for (const Ptr& c : tag.Children()) {
    names.push_back(c->GetName());
  }
  return names;
}

// Names of a whole tree in pre-order, with the nesting shown by braces.
std::string Shape(const Tag& tag) {
  std::string s = "[" + tag.GetName();
  for (const Ptr& c : tag.Children()) {
    s += " " + Shape(*c);
  }
  return s + "]";
}

std::string Shapes(const std::vector<Ptr>& tags) {
  std::string s;
  for (const Ptr& t : tags) {
    s += Shape(*t);
  }
  return s;
}

// ---- building -------------------------------------------------------------

TEST(TagBuild, ConstructorsStoreValueTexts) {
  struct Case {
    Tag tag;
    std::vector<std::string> values;
  };
  // The rows pick different constructor overloads. A string literal has to be stored as text
  // although a pointer also converts to bool, and bool has to give true or false, not a number.
  // Floating values carry six decimals, and "My Window" gets quotes because of its blank.
  Case cases[] = {
      {Tag("SizeMode", "Large"), {"Large"}},
      {Tag("Name", std::string("Pel")), {"Pel"}},
      {Tag("Rect", 1, 2, 3, 4), {"1", "2", "3", "4"}},
      {Tag("Pos", -7, 0, 12), {"-7", "0", "12"}},
      {Tag("Size", 640, 480), {"640", "480"}},
      {Tag("Id", 3), {"3"}},
      {Tag("LearningDecay", 0.5), {"0.500000"}},
      {Tag("Scale", 0.25f), {"0.250000"}},
      {Tag("Color", 1.0f, 0.5f, 0.0f, -1.0f), {"1.000000", "0.500000", "0.000000", "-1.000000"}},
      {Tag("IsVisible", true), {"true"}},
      {Tag("IsLocked", false), {"false"}},
      {Tag("Title", "My Window"), {"\"My Window\""}},
      {Tag("Empty"), {}},
      {Tag(std::string("FromString")), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChildNames(c.tag), c.values) << c.tag.GetName();
    // The value count is filled in by parsing; a tag built by hand reports 0 even with children.
    EXPECT_EQ(c.tag.GetValueCount(), 0u) << c.tag.GetName();
  }
  EXPECT_EQ(Tag().GetName(), "");
}

TEST(TagBuild, TextValuesAreQuotedWhenTheyWouldNotReadBack) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // Quotes go around text the reader would otherwise split, drop or misread: blanks, separators,
  // braces, comment openers, a leading tab and empty text. A lone slash or an inner tab needs
  // none, and text that already starts with a quote is stored unchanged. The NUL row passes
  // explicit lengths, 3 and 5, because a literal alone would end at the NUL.
  const Case cases[] = {
      {"Large", "Large"},
      {"My Window", "\"My Window\""},
      {"\"already", "\"already"},
      {"a,b", "\"a,b\""},
      {"a;b", "\"a;b\""},
      {"x{y", "\"x{y\""},
      {"}", "\"}\""},
      {"c://share", "\"c://share\""},
      {"a/*b", "\"a/*b\""},
      {"a/b", "a/b"},
      {"", "\"\""},
      {"\tlead", "\"\tlead\""},
      {"in\tside", "in\tside"},
      {"\xE5\x85\x88\xE6\x89\x8B", "\xE5\x85\x88\xE6\x89\x8B"},
      {std::string("a\0b", 3), std::string("\"a\0b\"", 5)},
  };
  for (const Case& c : cases) {
    Tag tag("T");
    Ptr v = tag.AddValue(c.text);
    EXPECT_EQ(v->GetName(), c.stored) << c.text;
    EXPECT_FALSE(v->HasChildren());
    std::string back = "untouched";
    EXPECT_TRUE(Tag::GetStringValue(back, tag));
    // An opening quote in the text itself looks the same as one added for storage, so such text
    // may not come back equal.
    if (c.text.empty() || c.text.front() != '"') {
      EXPECT_EQ(back, c.text);
    }
  }
}

TEST(TagBuild, GetStringValue) {
  std::string out = "keep";
  Tag none("None");
  // Without a value the call returns false and leaves the output as it was, so a caller's default
  // survives.
  EXPECT_FALSE(Tag::GetStringValue(out, none));
  EXPECT_FALSE(Tag::GetStringValue(out, Ptr()));
  EXPECT_EQ(out, "keep");

  Tag lone("Lone");
  lone.AddValue("\"");  // a single double quote
  EXPECT_TRUE(Tag::GetStringValue(out, lone));
  EXPECT_EQ(out, "");

  Tag first("First", "a");
  first.AddValue("b");
  EXPECT_TRUE(Tag::GetStringValue(out, first));
  EXPECT_EQ(out, "a");
}

TEST(TagBuild, AddChildMovesTheBuilder) {
  Ptr parent = Tag::Make("Parent");
  Tag builder("Fu", 5, 5);
  // AddChild takes over name and children even from a named builder and leaves it blank, so adding
  // the same builder again would give an empty node. The new node is shared, which is what lets it
  // carry a parent link.
  Ptr node = parent->AddChild(builder);
  EXPECT_EQ(node->GetName(), "Fu");
  EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(builder.GetName(), "");
  EXPECT_FALSE(builder.HasChildren());
  EXPECT_EQ(node->GetParent(), parent);
  EXPECT_EQ(node->GetThis(), node);
  // Values added to a builder on the stack have no parent link.
  EXPECT_FALSE(node->GetFirstChild()->GetParent());

  // A tag appended to a builder on the stack has no parent either.
  Tag hand("Hand", Tag("Fu", 5, 5));
  EXPECT_FALSE(hand.GetFirstChild()->GetParent());
  EXPECT_EQ(Shape(hand), "[Hand [Fu [5] [5]]]");

  Tag four("Four", Tag("A", 1), Tag("B", 2), Tag("C"), Tag("D", true));
  EXPECT_EQ(Shape(four), "[Four [A [1]] [B [2]] [C] [D [true]]]");
}

TEST(TagBuild, CreateChildAndValuesOfSharedNodes) {
  Ptr root = Tag::Make("Root");
  Ptr child = Tag::CreateChild(root, "Child");
  Ptr value = child->AddValue(7);
  EXPECT_EQ(child->GetParent(), root);
  EXPECT_EQ(value->GetParent(), child);
  Tag stack("Stack");
  Ptr inStack = Tag::CreateChild(stack, "In");
  EXPECT_EQ(stack.GetFirstChild(), inStack);
  EXPECT_EQ(&child->SetName("Renamed"), child.get());
  EXPECT_EQ(Shape(*root), "[Root [Renamed [7]]]");
}

TEST(TagBuild, ChildIteratorPositions) {
  Tag tag("T", 1, 2, 3);
  const Ptr first = tag.GetFirstChild();
  // Begin and End both take the first child. End refers to the last child rather than to nothing,
  // so the loop still visits "3" and equality depends on a position besides the node.
  auto it = Tag::ChildIterator::Begin(first);
  const auto end = Tag::ChildIterator::End(first);
  EXPECT_EQ((*end)->GetName(), "3");
  std::vector<std::string> seen;
  for (; it != end; ++it) {
    seen.push_back(it->GetName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  ++it;  // past the end the step keeps counting
  EXPECT_NE(it, end);
  EXPECT_EQ(*it, *end);

  Tag empty("E");
  int count = 0;
  for (const Ptr& c : empty.Children()) {
    (void)c;
    ++count;
  }
  EXPECT_EQ(count, 0);
}

TEST(TagBuild, NumbersReadSafely) {
  struct IntCase {
    const char* text;
    bool ok;
    int value;
  };
  // Reading starts after leading blanks and stops at the first unusable character, so "7abc" gives
  // 7, but there must be a digit. A value outside int is refused, not clamped: 2147483647 passes
  // and 2147483648 does not. A stored quote also blocks the number.
  const IntCase ints[] = {
      {"12", true, 12},
      {"-3", true, -3},
      {" 42", true, 42},
      {"7abc", true, 7},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"99999999999", false, 0},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"\"5\"", false, 0},
  };
  for (const IntCase& c : ints) {
    int out = -99;
    EXPECT_EQ(Tag::TextToInt(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : -99) << c.text;
  }
  struct RealCase {
    const char* text;
    bool ok;
    double value;
  };
  const RealCase reals[] = {
      {"0.500000", true, 0.5}, {"-1.25", true, -1.25}, {"3", true, 3.0},
      {"x1", false, 0},        {"", false, 0},         {"1e999", false, 0},
  };
  for (const RealCase& c : reals) {
    float f = -9.0f;
    double d = -9.0;
    EXPECT_EQ(Tag::TextToFloat(c.text, f), c.ok) << c.text;
    EXPECT_EQ(Tag::TextToDouble(c.text, d), c.ok) << c.text;
    EXPECT_FLOAT_EQ(f, c.ok ? static_cast<float>(c.value) : -9.0f) << c.text;
    EXPECT_DOUBLE_EQ(d, c.ok ? c.value : -9.0) << c.text;
  }

  // A hand-edited settings file: the caller's default survives.
  const auto tags = Tag::Parse(std::string("Width{ wide }\nHeight{ 480 }\nScale{ 1.5 }\nShow{ true }\nNone{ }"));
  ASSERT_EQ(tags.size(), 5u);
  int width = 800, height = 0;
  float scale = 1.0f;
  double scaleD = 0.0;
  bool show = false, none = true;
  EXPECT_FALSE(tags[0]->GetIntValue(width));
  EXPECT_EQ(width, 800);
  EXPECT_TRUE(tags[1]->GetIntValue(height));
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(tags[2]->GetFloatValue(scale));
  EXPECT_TRUE(tags[2]->GetDoubleValue(scaleD));
  EXPECT_FLOAT_EQ(scale, 1.5f);
  EXPECT_TRUE(tags[3]->GetBoolValue(show));
  EXPECT_TRUE(show);
  EXPECT_FALSE(tags[4]->GetBoolValue(none));
  EXPECT_TRUE(none);
  EXPECT_FALSE(tags[4]->GetIntValue(width));
}

// ---- writing --------------------------------------------------------------

TEST(TagWrite, Layouts) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  Tag group;  // unnamed, as the rows of a board
  group.AddValue(1);
  group.AddValue(2);
  group.AddValue(3);
  Tag deep("A", Tag("B", Tag("C", 1)));
  Tag unnamedNest;
  unnamedNest.AddChild(Tag("Fu", 5, 5));
  Tag mixed("M", 1);
  mixed.AddChild(Tag("N", 2));
  mixed.AddValue("x y");
  // A tag with plain values is written on one line; a nested tag inside it puts the children on
  // lines of their own, one tab deeper, with commas between them. A leaf is its bare name, without
  // a line feed even when one is requested. An unnamed tag writes no braces: its values follow the
  // tabs and one blank. The arguments of Write are the line feed and the depth.
  const Case cases[] = {
      {"inline", Tag("SizeMode", "Large").ToString(), "SizeMode{ Large }\n"},
      {"nested", Tag("Hand", Tag("Fu", 5, 5)).ToString(), "Hand{\n\tFu{ 5,5 }\n}\n"},
      {"values", Tag("Rect", 1, 2, 3, 4).ToString(), "Rect{ 1,2,3,4 }\n"},
      {"leaf", Tag("Leaf").ToString(), "Leaf"},
      {"leafIndented", Tag("Leaf").Write(true, 2), "\t\tLeaf"},
      {"group", group.Write(false, 1), "\t 1,2,3"},
      {"deep", deep.ToString(), "A{\n\tB{\n\t\tC{ 1 }\n\t}\n}\n"},
      {"unnamedNest", unnamedNest.Write(false, 0), "\n\tFu{ 5,5 }\n"},
      {"mixed", mixed.ToString(), "M{\n\t1,\n\tN{ 2 },\n\t\"x y\"\n}\n"},
      {"noLineFeed", Tag("S", 1).Write(false, 1), "\tS{ 1 }"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.what;
  }
  std::string out = "prefix:";
  Tag("P", 1).Write(out, true, 0);
  EXPECT_EQ(out, "prefix:P{ 1 }\n");
}

// ---- reading --------------------------------------------------------------

TEST(TagParse, SampleSettings) {
  const auto tags = Tag::Parse(std::string("SizeMode{ Large }\nMenu{ UID{ 3 } }\n"));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(Shapes(tags), "[SizeMode [Large]][Menu [UID [3]]]");
  EXPECT_EQ(tags[0]->GetValueCount(), 1u);
  EXPECT_EQ(tags[1]->GetValueCount(), 0u);
  const Ptr uid = tags[1]->GetFirstChild();
  EXPECT_EQ(uid->GetValueCount(), 1u);
  // Links of the result: shared nodes with parents inside, siblings on top.
  EXPECT_EQ(uid->GetParent(), tags[1]);
  EXPECT_EQ(uid->GetFirstChild()->GetParent(), uid);
  EXPECT_FALSE(tags[0]->GetParent());
  EXPECT_EQ(tags[0]->GetNext(), tags[1]);
  EXPECT_EQ(tags[1]->GetThis(), tags[1]);
}

TEST(TagParse, Accepted) {
  struct Case {
    const char* what;
    std::string text;
    std::string shape;
  };
  // Between top-level tags, digits, separators and stray closers are skipped, which is also why
  // Window2 becomes Window. Braces after a closed tag continue that tag, so A{ 1 } { 2 } has two
  // values. Inside braces, empty values drop out, line feeds count for nothing and comments stay
  // part of the value. Text with a blank gets quotes, as in the writer. The byte order mark is a
  // separate literal because the A after it would be read as another hex digit of \xBF.
  const Case cases[] = {
      {"closeWithBlank", "A{B{1} }", "[A [B [1]]]"},
      {"closeWithComma", "A{B{1},}", "[A [B [1]]]"},
      {"wordsWithBlank", "A{ B 1 }", "[A [\"B 1\"]]"},
      {"nameBlankBrace", "A{ Layout { 1 } }", "[A [\"Layout \" [1]]]"},
      {"semicolons", "A{ 1;2 ; 3 }", "[A [1] [2] [3]]"},
      {"emptyValuesDropped", "A{ ,, ; 1,,2, }", "[A [1] [2]]"},
      {"lineFeedsIgnored", "A{\n1\n,\n2\n}", "[A [1] [2]]"},
      {"crlf", "A{\r\n\tB{ 1,2 }\r\n}\r\n", "[A [B [1] [2]]]"},
      {"quotedValue", "A{ \"x, y\" }", "[A [\"x, y\"]]"},
      {"quotedTopName", "\"My Name\"{ 1 }", "[My Name [1]]"},
      {"digitsDropFromTopName", "Window2{ 1 }", "[Window [1]]"},
      {"signsAndPoints", "A{ -12.5,+3 }", "[A [-12.5] [+3]]"},
      {"commentInValue", "A{ x /* c */ }", "[A [\"x /* c */\"]]"},
      {"lineCommentInValue", "A{ x // c\n }", "[A [\"x // c\"]]"},
      {"topLevelComment", "// note\n/* A{ */ B{ 1 }", "[B [1]]"},
      {"strayTopTokens", "} , 12 A{ 1 } ; }", "[A [1]]"},
      {"secondBraces", "A{ 1 } { 2 }", "[A [1] [2]]"},
      {"braceWithoutName", "{ 1 } A{ 2 }", "[A [2]]"},
      {"unnamedChild", "A{ { 1 } }", "[A [ [1]]]"},
      {"nameWithoutBraces", "A B{ 1 }", "[A][B [1]]"},
      {"byteOrderMark",
       "\xEF\xBB\xBF"
       "A{ 1 }",
       "[A [1]]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shapes(Tag::Parse(c.text)), c.shape) << c.what;
  }
  EXPECT_EQ(Tag::Parse(std::string("A{ 1 } { 2 }"))[0]->GetValueCount(), 2u);
  EXPECT_EQ(Tag::Parse(std::string("Hand{ 1,2,3,4,Nari }"))[0]->GetValueCount(), 5u);
}

TEST(TagParse, Refused) {
  struct Case {
    const char* what;
    std::string text;
  };
  // One fault refuses the whole text, even after a complete tag such as A{ 1 }. Closing braces
  // must not touch: A{B{1}} fails where A{B{1} } passes. The NUL rows give their lengths, since
  // the literal would otherwise end early.
  const Case cases[] = {
      {"empty", ""},
      {"blanks", " \n\t "},
      {"noName", "123 , ; }"},
      {"joinedClosers", "A{B{1}}"},
      {"unclosed", "A{ 1"},
      {"unclosedAfterComplete", "A{ 1 }\nB{ 2 "},
      {"openQuote", "A{ \"x }"},
      {"openComment", "A{ /* x }"},
      {"nul", std::string("A{ \0 }", 6)},
      {"nulAfterValue", std::string("A{ x\0 }", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Tag::Parse(c.text).empty()) << c.what;
  }
  EXPECT_TRUE(Tag::Parse(nullptr, 10).empty());
}

TEST(TagParse, EachTagIsHandedOverWholeAndNotKept) {
  const std::string text = "A{ 1 } { 2 }\nHand{\n\tFu{ 5,5 }\n}\nB";
  std::vector<std::string> shapes;
  std::vector<std::weak_ptr<Tag>> seen;
  ASSERT_TRUE(Tag::ParseEach(text.data(), text.size(), [&](const Ptr& tag) {
    shapes.push_back(Shapes({tag}));
    EXPECT_EQ(tag->GetNext(), nullptr);  // no siblings: nothing links the tags
    seen.push_back(tag);
    return true;
  }));
  EXPECT_EQ(shapes, (std::vector<std::string>{"[A [1] [2]]", "[Hand [Fu [5] [5]]]", "[B]"}));
  // Weak pointers do not keep the tags alive, so expiry proves that the reader has dropped its own
  // references.
  for (const auto& w : seen) EXPECT_TRUE(w.expired());

  // The visitor can stop the reading; a fault after some tags still fails.
  int visited = 0;
  EXPECT_FALSE(Tag::ParseEach(text.data(), text.size(), [&](const Ptr&) { return ++visited < 2; }));
  EXPECT_EQ(visited, 2);
  visited = 0;
  const std::string cut = "A{ 1 }\nB{ 2 ";
  // The visitor keeps returning true, so the false comes from the cut text. A was already handed
  // over by then, and a caller has to allow for tags received before a failure.
  EXPECT_FALSE(Tag::ParseEach(cut.data(), cut.size(), [&](const Ptr&) { return ++visited > 0; }));
  EXPECT_EQ(visited, 1);
}

TEST(TagParse, TruncatedTextGivesNothing) {
  const std::string text = "A{ 1 }\nHand{\n\tFu{ 5,5 },\n\tKy{ 1,2 }\n}\n";
  // Cuts start just behind the brace, five characters into "Hand{", because a shorter text can end
  // in the bare name Hand, which is itself a whole tag. The last cut, at close, lacks just the
  // final brace.
  const std::size_t open = text.find("Hand{") + 5;
  const std::size_t close = text.rfind('}');
  for (std::size_t cut = open; cut <= close; ++cut) {
    EXPECT_TRUE(Tag::Parse(text.data(), cut).empty()) << cut;
  }
  EXPECT_EQ(Shapes(Tag::Parse(text.data(), close + 1)), "[A [1]][Hand [Fu [5] [5]] [Ky [1] [2]]]");
  EXPECT_EQ(Shapes(Tag::Parse(text.data(), open - 1)), "[A [1]][Hand]");
}

TEST(TagParse, NestingDepthIsBounded) {
  // Makes depth + 1 brace levels: nested(1) is A{ B{ 1 } }. With kMaxDepth - 1 the text has
  // exactly kMaxDepth levels, the deepest accepted.
  auto nested = [](int depth) {
    std::string text = "A";
    for (int i = 0; i < depth; ++i) {
      text += "{ B";
    }
    text += "{ 1";
    for (int i = 0; i <= depth; ++i) {
      // The blank is needed, as closing braces that touch are refused.
      text += " }";
    }
    return text;
  };
  const auto ok = Tag::Parse(nested(Tag::kMaxDepth - 1));
  ASSERT_EQ(ok.size(), 1u);
  int depth = 0;
  for (Ptr t = ok[0]; t->HasChildren(); t = t->GetFirstChild()) {
    ++depth;
  }
  EXPECT_EQ(depth, Tag::kMaxDepth);
  EXPECT_TRUE(Tag::Parse(nested(Tag::kMaxDepth)).empty());
  // Far beyond the bound: refused, not a crash.
  std::string bomb = "A";
  for (int i = 0; i < 200000; ++i) {
    bomb += "{ ";
  }
  EXPECT_TRUE(Tag::Parse(bomb).empty());
}

TEST(TagParse, LongValueListIsReadAndReleased) {
  std::string text = "Layout{ ";
  const int count = 200000;
  for (int i = 0; i < count; ++i) {
    text += i ? ",1" : "1";
  }
  text += " }";
  auto tags = Tag::Parse(text);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0]->GetValueCount(), static_cast<std::uint64_t>(count));
  EXPECT_EQ(tags[0]->GetChildCount(), static_cast<std::uint64_t>(count));
  // Releasing happens here, with 200000 siblings in one list; freeing them by one nested call per
  // sibling could exhaust the stack.
  tags.clear();
}

// UTF-8 texts whose last byte is a Shift_JIS lead byte: a Shift_JIS scan
// would swallow the delimiter that follows.
const std::string kSente = "\xE5\x85\x88\xE6\x89\x8B";  // ends in 0x8B
const std::string kGote = "\xE5\xBE\x8C\xE6\x89\x8B";
const std::string kA = "\xE3\x81\x82";  // ends in 0x82

TEST(TagParse, Utf8JapaneseBeforeDelimiters) {
  // The texts stand directly before a comma, a closing quote, a blank and a brace, so a swallowed
  // byte would change the number or names of the children.
  const std::string text = "Holder{ " + kSente + ",\"" + kGote + " " + kA + "\"," + kA + " }\nName{ " + kA + "}\n" +
                           "Nest{ " + kA + "{ 1 } }\n";
  const auto tags = Tag::Parse(text);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(ChildNames(*tags[0]), (std::vector<std::string>{kSente, "\"" + kGote + " " + kA + "\"", kA}));
  EXPECT_EQ(ChildNames(*tags[1]), (std::vector<std::string>{kA}));
  EXPECT_EQ(Shape(*tags[2]), "[Nest [" + kA + " [1]]]");
}

TEST(TagParse, ShiftJisFilesStillRead) {
  const std::string sente = "\x90\xe6\x8e\xe8";  // Shift_JIS
  // Read byte by byte, 0x7B would open a brace; it has to be taken together with 0x83. The
  // encoding is not passed in: 0x90 cannot begin a UTF-8 character, so the bytes rule UTF-8 out.
  const std::string bo = "\x83\x7B";             // second byte is "{"
  const auto tags = Tag::Parse("Holder{ " + sente + ",Fu," + bo + " }");
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(ChildNames(*tags[0]), (std::vector<std::string>{sente, "Fu", bo}));
}

TEST(TagParse, ParseChildrenFromAnAnalyser) {
  // ParseChildren starts behind the opening brace and needs the closing one, hence the unmatched
  // brace in the text. SetupTagSyntax comes before it on the analyser.
  const std::string text = " 1, X{ 2 } }";
  VTR::Core::LexicalAnalysis lex(text, VTR::Core::LexicalAnalysis::UTF8);
  lex.SetupTagSyntax();
  Ptr tag = Tag::Make("T");
  EXPECT_TRUE(tag->ParseChildren(tag, lex));
  EXPECT_EQ(Shape(*tag), "[T [1] [X [2]]]");
  EXPECT_EQ(tag->GetValueCount(), 1u);
  VTR::Core::LexicalAnalysis cut(std::string_view(" 1, X{ 2 "), VTR::Core::LexicalAnalysis::UTF8);
  cut.SetupTagSyntax();
  EXPECT_FALSE(Tag::Make("U")->ParseChildren(nullptr, cut));
}

// ---- round trip -----------------------------------------------------------

Tag SampleTree() {
  // Mixes values that need quotes with ones that do not, then adds nested tags. NoValues is a tag
  // without children, so it is written like a value and reads back with the same shape.
  Tag window("Window");
  window.AddValue("My Window");
  window.AddValue("a,b;c");
  window.AddValue("{braced}");
  window.AddValue("");
  window.AddValue("//not a comment");
  window.AddValue(kSente + " " + kA);
  window.AddValue(kSente);
  window.AddValue(-12);
  window.AddValue(0.125);
  window.AddValue(false);
  window.AddChild(Tag("Rect", 1, 2, 3, 4));
  window.AddChild(Tag("Title", kGote + "," + kA));
  Tag colors("Color4p");
  for (int i = 0; i < 4; ++i) {
    colors.AddChild(Tag("Color", 1.0f, 0.5f, 0.25f, 0.0f));
  }
  window.AddChild(std::move(colors));
  window.AddChild(Tag("Nest", Tag("Deeper", Tag("Deepest", "x y"))));
  window.AddChild(Tag("NoValues"));
  return window;
}

TEST(TagRoundTrip, WriterOutputReadsBackIdentical) {
  std::string file;
  file += SampleTree().ToString();
  file += Tag("SizeMode", "Large").ToString();
  file += Tag("Hand", Tag("Fu", 5, 5)).ToString();
  const auto tags = Tag::Parse(file);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(Shape(*tags[0]), Shape(SampleTree()));
  std::string again;
  for (const Ptr& t : tags) {
    again += t->ToString();
  }
  EXPECT_EQ(again, file);

  std::string text;
  Ptr title;
  for (const Ptr& c : tags[0]->Children()) {
    if (c->GetName() == "Title") {
      title = c;
    }
  }
  ASSERT_TRUE(title);
  ASSERT_TRUE(Tag::GetStringValue(text, title));
  EXPECT_EQ(text, kGote + "," + kA);
}

TEST(TagRoundTrip, UnnamedGroupsFlattenIntoTheirTag) {
  Tag layout("Layout");
  for (int y = 0; y < 9; ++y) {
    // A row without a name writes no braces, so the reader cannot tell rows apart: the 9 x 9
    // values come back as 81 direct children, 0 to 80 in order.
    Tag row;
    for (int x = 0; x < 9; ++x) {
      row.AddValue(y * 9 + x);
    }
    layout.AddChild(std::move(row));
  }
  const std::string text = layout.ToString();
  // The 29 characters are 8 for the first line, a tab and a blank, 18 for the row and its line
  // feed. The comma closing the row separates it from the next.
  EXPECT_EQ(text.substr(0, 29), "Layout{\n\t 0,1,2,3,4,5,6,7,8,\n");
  const auto tags = Tag::Parse(text);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0]->GetValueCount(), 81u);
  int i = 0;
  for (const Ptr& v : tags[0]->Children()) {
    EXPECT_EQ(v->GetName(), std::to_string(i++));
  }
  EXPECT_EQ(i, 81);
}

}  // namespace

// A damaged text keeps every top-level tag that reads whole before the
// damage, and says where the damaged tag begins.
TEST(TagParse, ReadableTagsBeforeTheDamageAndWhereItStopped) {
  const std::string text = "SizeMode{ Large }\nEnginePath{ /e/a }\nMenu{\n\tUID{ 3 },\n\tVisible{ true }\n}\n";
  const std::size_t menu = text.find("Menu");
  // The first cut row loses "}\n"; dropping the line feed alone would leave the text whole. A cut
  // at menu + 12 ends right after "UID{ ". An open quote also takes C{ 2 } with it, as reading
  // does not resume behind the damage. In "A{ 1 }\nB", B stands at 7.
  const struct {
    const char* what;
    std::string text;
    std::string shapes;
    std::size_t stoppedAt;
  } cases[] = {
      {"whole", text, "[SizeMode [Large]][EnginePath [/e/a]][Menu [UID [3]] [Visible [true]]]", text.size()},
      {"two bytes short", text.substr(0, text.size() - 2), "[SizeMode [Large]][EnginePath [/e/a]]", menu},
      {"inside the menu", text.substr(0, menu + 12), "[SizeMode [Large]][EnginePath [/e/a]]", menu},
      {"inside the first", text.substr(0, 12), "", 0},
      {"an open quote", "A{ 1 }\nB{ \"x }\nC{ 2 }", "[A [1]]", 7},
      {"a NUL", std::string("A{ 1 }\nB{ \0 }", 13), "[A [1]]", 7},
      {"empty", "", "", 0},
  };
  for (const auto& c : cases) {
    std::size_t stoppedAt = 12345;
    const std::vector<Ptr> tags = Tag::ParseReadable(c.text, stoppedAt);
    EXPECT_EQ(Shapes(tags), c.shapes) << c.what;
    // For a whole text the position is its size. Empty text also stops at its size, 0, yet has no
    // tags, so the position alone does not prove that something was read.
    EXPECT_EQ(stoppedAt, c.stoppedAt) << c.what;
    // The all-or-nothing reader still gives nothing for a damaged text.
    EXPECT_EQ(Tag::Parse(c.text).empty(), c.stoppedAt != c.text.size() || c.shapes.empty()) << c.what;
  }
}

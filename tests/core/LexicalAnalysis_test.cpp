/*
 * Feeds short texts to the analyser and compares the kind and bytes of the tokens, and in places
 * their line and column. Cut builds an analyser, applies one syntax and gathers the result of
 * Tokenize, which serves the table of cases; the later tests call NextToken and SkipToken step by
 * step, or change classes and delimiters themselves. Classes and delimiters are set before the
 * text is read, because they decide where a token ends. Neighbouring characters of one class join
 * into a single token, which is why many expectations are about what must stay apart.
 */
#include "core/VTR_Core_LexicalAnalysis.h"

#include "core/VTR_Core_Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using VTR::Core::LexicalAnalysis;
using Lex = VTR::Core::LexicalAnalysis;

namespace {

// Holds only the kind and bytes of a token, so expected lists stay short; line and column are
// checked in a test of their own.
struct Tok {
  std::int32_t kind;
  std::string text;
  bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};

// Used by the test library to print tokens when a comparison fails. Bytes outside printable ASCII
// appear in hex, which keeps broken multi-byte text readable.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  os << "{0x" << std::hex << t.kind << std::dec << ", \"";
  // The unsigned type matters: as a negative char, 0xE3 would be widened by int(c) and print as
  // ffffffe3.
  for (unsigned char c : t.text) {
    if (c >= 0x20 && c < 0x7F) {
      os << c;
    } else {
      os << "\\x" << std::hex << int(c) << std::dec;
    }
  }
  return os << "\"}";
}

// None means no setup call at all, so ASCII characters keep a class of their own and "aab" splits
// into "aa" and "b".
enum class Syntax { None, Tag, Word };

// The size is passed along with the pointer because UTF-16 input contains zero bytes, which would
// end a NUL-terminated text early.
std::vector<Tok> Cut(const std::string& text, Syntax syntax, std::uint64_t encoding = Lex::UTF8) {
  LexicalAnalysis lex(text.data(), text.size(), encoding);
  if (syntax == Syntax::Tag) {
    lex.SetupTagSyntax();
  } else if (syntax == Syntax::Word) {
    lex.SetupWordSyntax();
  }
  std::vector<Tok> out;
  for (const auto& t : lex.Tokenize()) {
    out.push_back({t.kind, t.text});
  }
  return out;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct CutCase {
  const char* name;
  Syntax syntax;
  std::uint64_t encoding;
  std::string input;
  std::vector<Tok> expected;
};

class LexicalCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(LexicalCut, Tokens) {
  const CutCase& c = GetParam();
  EXPECT_EQ(Cut(c.input, c.syntax, c.encoding), c.expected);
}

const std::string kUtf8A = "\xE3\x81\x82";     // HIRAGANA A
const std::string kSjisA = "\x82\xA0";         // HIRAGANA A
// The second byte equals an ASCII delimiter, so a lexer that stepped byte by byte would find a
// brace inside the character.
const std::string kSjisBo = "\x83\x7B";        // KATAKANA BO: second byte is "{"
const std::string kSjisSo = "\x83\x5C";        // KATAKANA SO: second byte is a backslash
const std::string kUtf8Mark = "\xE2\x96\xB2";  // BLACK UP-POINTING TRIANGLE

// Punctuation has its character code as kind, 0x7B for "{". A comment takes the code of its first
// character and keeps its delimiters, while quoted text loses its quotes. A line feed also closes
// a quote and is swallowed: in QuoteEndsAtLineFeed "ab" is quoted, "cd" is a word, and the last
// quote mark, having no partner, gives OpenQuote with empty text. A line comment leaves its line
// feed for the next token. Incomplete characters become NonAscii, so no byte is lost. UTF-16 rows
// state their length to keep the zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexicalCut,
    ::testing::Values(
        CutCase{"Empty", Syntax::Tag, Lex::UTF8, "", {}},
        CutCase{"BracesJoin", Syntax::Tag, Lex::UTF8, "{{}}", {{0x7B, "{{"}, {0x7D, "}}"}}},
        CutCase{"WordThenDigits", Syntax::Tag, Lex::UTF8, "abc123", {{Lex::Word, "abc"}, {Lex::Digits, "123"}}},
        CutCase{"SignedReal",
                Syntax::Tag,
                Lex::UTF8,
                "-12.5",
                {{0x2D, "-"}, {Lex::Digits, "12"}, {0x2E, "."}, {Lex::Digits, "5"}}},
        CutCase{"WordSyntaxJoinsDigits", Syntax::Word, Lex::ShiftJIS, "abc123", {{Lex::Word, "abc123"}}},
        CutCase{"UsiMove",
                Syntax::Word,
                Lex::ShiftJIS,
                "7g7f+ 8c8d",
                {{Lex::Word, "7g7f+"}, {Lex::Blank, " "}, {Lex::Word, "8c8d"}}},
        CutCase{"WordSyntaxOtherAscii",
                Syntax::Word,
                Lex::ShiftJIS,
                "a=b",
                {{Lex::Word, "a"}, {'=', "="}, {Lex::Word, "b"}}},
        CutCase{"QuotedKeepsBlank", Syntax::Tag, Lex::UTF8, "\"a b\"", {{Lex::Quoted, "a b"}}},
        CutCase{"QuoteEndsAtLineFeed",
                Syntax::Tag,
                Lex::UTF8,
                "\"ab\ncd\"",
                {{Lex::Quoted, "ab"}, {Lex::Word, "cd"}, {Lex::OpenQuote, ""}}},
        CutCase{"EmptyQuote", Syntax::Tag, Lex::UTF8, "\"\"x", {{Lex::Quoted, ""}, {Lex::Word, "x"}}},
        CutCase{"BlockComment", Syntax::Tag, Lex::UTF8, "/* a, b */x", {{0x2F, "/* a, b */"}, {Lex::Word, "x"}}},
        CutCase{"LineComment",
                Syntax::Tag,
                Lex::UTF8,
                "// c }\nx",
                {{0x2F, "// c }"}, {Lex::Newline, "\n"}, {Lex::Word, "x"}}},
        CutCase{"LineCommentAtEnd", Syntax::Tag, Lex::UTF8, "a//", {{Lex::Word, "a"}, {0x2F, "//"}}},
        CutCase{"OpenComment",
                Syntax::Tag,
                Lex::UTF8,
                "a /* b",
                {{Lex::Word, "a"}, {Lex::Blank, " "}, {Lex::OpenComment, ""}}},
        CutCase{"LoneSlash", Syntax::Tag, Lex::UTF8, "a/b", {{Lex::Word, "a"}, {0x2F, "/"}, {Lex::Word, "b"}}},
        CutCase{"BlanksAndCarriageReturn",
                Syntax::Tag,
                Lex::UTF8,
                "a \t\r\n\nb",
                {{Lex::Word, "a"}, {Lex::Blank, " \t\r"}, {Lex::Newline, "\n\n"}, {Lex::Word, "b"}}},
        CutCase{"NoSyntaxAsciiIsOwnClass", Syntax::None, Lex::UTF8, "aab", {{'a', "aa"}, {'b', "b"}}},
        // Japanese text next to delimiters, in each multi-byte encoding.
        CutCase{"Utf8JapaneseBeforeComma",
                Syntax::Tag,
                Lex::UTF8,
                kUtf8A + kUtf8A + ",\"" + kUtf8A + "\"}",
                {{Lex::NonAscii, kUtf8A + kUtf8A}, {0x2C, ","}, {Lex::Quoted, kUtf8A}, {0x7D, "}"}}},
        CutCase{"SjisTrailByteIsNotABrace",
                Syntax::Tag,
                Lex::ShiftJIS,
                kSjisBo + kSjisA + "}" + kSjisSo,
                {{Lex::NonAscii, kSjisBo + kSjisA}, {0x7D, "}"}, {Lex::NonAscii, kSjisSo}}},
        CutCase{
            "SjisHalfWidthKana", Syntax::Tag, Lex::ShiftJIS, "\xB1\xB2,", {{Lex::NonAscii, "\xB1\xB2"}, {0x2C, ","}}},
        CutCase{"SjisLeadAtEnd", Syntax::Tag, Lex::ShiftJIS, "a\x82", {{Lex::Word, "a"}, {Lex::NonAscii, "\x82"}}},
        // Malformed UTF-8 never swallows the ASCII that follows.
        CutCase{"Utf8StrayLeadBeforeQuote",
                Syntax::Tag,
                Lex::UTF8,
                "\xE3\"x\"",
                {{Lex::NonAscii, "\xE3"}, {Lex::Quoted, "x"}}},
        CutCase{"Utf8StrayContinuation", Syntax::Tag, Lex::UTF8, "\x81}", {{Lex::NonAscii, "\x81"}, {0x7D, "}"}}},
        CutCase{"Utf8CutAtEnd", Syntax::Tag, Lex::UTF8, "a\xE3\x81", {{Lex::Word, "a"}, {Lex::NonAscii, "\xE3\x81"}}},
        CutCase{"Utf8BeyondTable",
                Syntax::Tag,
                Lex::UTF8,
                "\xF7\xBF\xBF\xBF"
                "a",
                {{Lex::NonAscii, "\xF7\xBF\xBF\xBF"}, {Lex::Word, "a"}}},
        CutCase{"Utf8InvalidLeadByte", Syntax::Tag, Lex::UTF8, "\xFF\xFE{", {{Lex::NonAscii, "\xFF\xFE"}, {0x7B, "{"}}},
        // UTF-16 little-endian units, surrogate pair included.
        CutCase{"Utf16Words",
                Syntax::Word,
                Lex::UTF16,
                std::string("a\0b\0 \0\x3D\xD8\x00\xDE", 10),
                {{Lex::Word, std::string("a\0b\0", 4)},
                 {Lex::Blank, std::string(" \0", 2)},
                 {Lex::NonAscii, std::string("\x3D\xD8\x00\xDE", 4)}}},
        CutCase{"Utf16OddByteAtEnd",
                Syntax::Word,
                Lex::UTF16,
                std::string("a\0\x01", 3),
                {{Lex::Word, std::string("a\0", 2)}, {Lex::NonAscii, "\x01"}}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// With nothing to read, both calls return false, and the token shows kind 0, empty text and -1 for
// line and column, which no real token has because both count from 0.
TEST(LexicalAnalysis, EmptyTextHasNoToken) {
  LexicalAnalysis lex("", 0, Lex::UTF8);
  LexicalAnalysis::Token t;
  EXPECT_TRUE(lex.IsEnd());
  EXPECT_FALSE(lex.NextToken(t, true));
  EXPECT_FALSE(lex.SkipToken(Lex::Blank));
  EXPECT_EQ(t.kind, 0);
  EXPECT_EQ(t.line, -1);
  EXPECT_EQ(t.column, -1);
  EXPECT_TRUE(t.text.empty());
}

// Lines and columns start at 0 and columns count bytes: the kana at column 2 takes three bytes, so
// the next blank is at 5. A line feed belongs to the line it ends.
TEST(LexicalAnalysis, LinesAndByteColumns) {
  const std::string text = "ab\n  " + kUtf8A + " x\n\"q\"";
  LexicalAnalysis lex(text, Lex::UTF8);
  lex.SetupTagSyntax();
  struct Where {
    std::int32_t kind, line, column;
  };
  const std::vector<Where> expected = {
      {Lex::Word, 0, 0},  {Lex::Newline, 0, 2}, {Lex::Blank, 1, 0},   {Lex::NonAscii, 1, 2},
      {Lex::Blank, 1, 5}, {Lex::Word, 1, 6},    {Lex::Newline, 1, 7}, {Lex::Quoted, 2, 0},
  };
  const auto tokens = lex.Tokenize();
  ASSERT_EQ(tokens.size(), expected.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
    EXPECT_EQ(tokens[i].line, expected[i].line) << i;
    EXPECT_EQ(tokens[i].column, expected[i].column) << i;
  }
  // A quoted token counts only its opening character.
  EXPECT_EQ(lex.GetLine(), 2);
  // The quoted text takes three bytes but moves the column from 0 to 1 only.
  EXPECT_EQ(lex.GetColumn(), 1);
}

// Passing true to NextToken drops blanks before the token. Line feeds have a different kind, so
// they are still returned and a caller can see where a line ends.
TEST(LexicalAnalysis, SkipBlanksStopsAtLineFeed) {
  LexicalAnalysis lex("  x \t\n y", LexicalAnalysis::kNulTerminated, Lex::ShiftJIS);
  lex.SetupWordSyntax();
  LexicalAnalysis::Token t;
  std::vector<Tok> got;
  while (lex.NextToken(t, true)) {
    got.push_back({t.kind, t.text});
  }
  EXPECT_EQ(got, (std::vector<Tok>{{Lex::Word, "x"}, {Lex::Newline, "\n"}, {Lex::Word, "y"}}));
}

// SkipToken returns true whenever there was a token to read, even if its kind did not match; false
// means the end of the text. A token that is put back has already advanced the column, so "ab" is
// reported at column 2 when it is read again.
TEST(LexicalAnalysis, SkipTokenOfAnotherKindKeepsPositionButCounts) {
  LexicalAnalysis lex(std::string_view("ab cd"), Lex::UTF8);
  lex.SetupTagSyntax();
  EXPECT_TRUE(lex.SkipToken(Lex::Blank));  // reads "ab", puts it back
  EXPECT_EQ(lex.GetColumn(), 2);
  LexicalAnalysis::Token t;
  ASSERT_TRUE(lex.NextToken(t, false));
  EXPECT_EQ(t.text, "ab");
  EXPECT_EQ(t.column, 2);
  EXPECT_TRUE(lex.SkipToken(Lex::Blank));  // consumes the blank
  ASSERT_TRUE(lex.NextToken(t, false));
  EXPECT_EQ(t.text, "cd");
  EXPECT_FALSE(lex.SkipToken(Lex::Blank));
}

// The source is freed before the first token is read, so the analyser must hold its own bytes. The
// literal fills all eight bytes with its final NUL, and kNulTerminated stops at the inner one,
// leaving "def" out.
TEST(LexicalAnalysis, CopiesItsSource) {
  auto buffer = std::make_unique<char[]>(8);
  std::memcpy(buffer.get(), "abc\0def", 8);
  LexicalAnalysis lex(buffer.get(), LexicalAnalysis::kNulTerminated, Lex::UTF8);
  buffer.reset();
  lex.SetupTagSyntax();
  const auto tokens = lex.Tokenize();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text, "abc");
}

// The third constructor argument turns the false result at the end into an exception. Reading the
// last token does not throw; only the call after it does.
TEST(LexicalAnalysis, ThrowAtEnd) {
  LexicalAnalysis lex(std::string_view("a"), Lex::UTF8, true);
  LexicalAnalysis::Token t;
  ASSERT_TRUE(lex.NextToken(t, false));
  try {
    lex.NextToken(t, false);
    FAIL() << "no exception at the end";
  } catch (const VTR::Core::Exception<std::exception>& e) {
    EXPECT_STREQ(e.what(), "Next token was not found.\n");
  }
  // Tokenize returns what it read and lets nothing out.
  LexicalAnalysis again(std::string_view("a b"), Lex::UTF8, true);
  again.SetupTagSyntax();
  EXPECT_EQ(again.Tokenize().size(), 3u);
}

TEST(LexicalAnalysis, OwnClassesForMarks) {
  // The record reader gives marks a kind of their own and a line comment.
  const std::string text = kUtf8Mark + "\xEF\xBC\x97\xE5\x85\xAD\xE6\xAD\xA9" + "\n*note\n" + kUtf8Mark;
  LexicalAnalysis lex(text, Lex::UTF8);
  lex.SetupTagSyntax();
  // With -1 the character's own code becomes its class, here 0x25B2. Without this the mark would
  // be NonAscii and join the characters behind it into one token.
  lex.SetCharClass(kUtf8Mark.c_str(), -1);
  lex.AddLineComment("*");
  const std::vector<Tok> expected = {{0x25B2, kUtf8Mark},  {Lex::NonAscii, "\xEF\xBC\x97\xE5\x85\xAD\xE6\xAD\xA9"},
                                     {Lex::Newline, "\n"}, {'*', "*note"},
                                     {Lex::Newline, "\n"}, {0x25B2, kUtf8Mark}};
  std::vector<Tok> got;
  for (const auto& t : lex.Tokenize()) {
    got.push_back({t.kind, t.text});
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(lex.GetCharClass(0x25B2), 0x25B2);
}

// The second analyser is built after the first was changed, so a class table shared between them
// would show up here. A two-byte character is coded with its first byte lowest: 81 A3 becomes
// 0xA381.
TEST(LexicalAnalysis, ClassChangesStayInTheirAnalyser) {
  const std::string sjisMark = "\x81\xA3";  // the same triangle in Shift_JIS
  LexicalAnalysis first(sjisMark + "a", Lex::ShiftJIS);
  first.SetCharClass(sjisMark.c_str(), -1);
  first.SetCharClass('a', Lex::Word);
  first.SetCharClass(0x3042, Lex::Word);
  LexicalAnalysis second(sjisMark + "a", Lex::ShiftJIS);
  EXPECT_EQ(first.GetCharClass(0xA381), 0xA381);
  EXPECT_EQ(first.GetCharClass('a'), Lex::Word);
  EXPECT_EQ(first.GetCharClass(0x3042), Lex::Word);
  EXPECT_EQ(second.GetCharClass(0xA381), Lex::NonAscii);
  EXPECT_EQ(second.GetCharClass('a'), 'a');
  EXPECT_EQ(second.GetCharClass(0x3042), Lex::NonAscii);
  LexicalAnalysis::Token t;
  ASSERT_TRUE(first.NextToken(t, false));
  EXPECT_EQ(t.kind, 0xA381);
  ASSERT_TRUE(second.NextToken(t, false));
  EXPECT_EQ(t.kind, Lex::NonAscii);
  // Codes outside the table are refused and read as NonAscii.
  first.SetCharClass(LexicalAnalysis::kTableSize, Lex::Word);
  first.SetCharClass(-5, Lex::Word);
  EXPECT_EQ(first.GetCharClass(LexicalAnalysis::kTableSize), Lex::NonAscii);
  EXPECT_EQ(first.GetCharClass(-1), Lex::NonAscii);
}

// Each character of the given string gets the class. Once "+" is a word character as well, "x+y"
// has no boundary left and comes out as one token, in narrow and UTF-16 text alike.
TEST(LexicalAnalysis, SetCharClassesByUnits) {
  LexicalAnalysis narrow(std::string_view("x+y"), Lex::UTF8);
  narrow.SetCharClasses("xy+", Lex::Word);
  EXPECT_EQ(narrow.Tokenize().size(), 1u);

  const std::string text("x\0+\0y\0", 6);
  LexicalAnalysis wide(text, Lex::UTF16);
  wide.SetCharClasses(L"xy+", Lex::Word);
  const auto tokens = wide.Tokenize();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].kind, Lex::Word);
  // A UTF-16 character given by pointer.
  wide.SetCharClass(std::string("\x3D\xD8\x00\xDE\0\0", 6).c_str(), -1);
  // The pair D83D DE00 is combined as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, so the class
  // belongs to the whole character and not to its halves.
  EXPECT_EQ(wide.GetCharClass(0x1F600), 0x1F600);
  // One unit read, not more: a short narrow text is a whole character.
  wide.SetCharClass("\x81\xA3", -1);
  EXPECT_EQ(wide.GetCharClass(0xA381), 0xA381);
}

// Delimiters are tried in the order they were added, not by length. At the first byte "<" already
// matches, and the text runs to the first ">", giving "<a". A longer opener has to be added before
// a shorter one that begins it.
TEST(LexicalAnalysis, DelimitersInInsertionOrder) {
  LexicalAnalysis lex(std::string_view("<<a>> <b>"), Lex::UTF8);
  lex.AddQuote("<", ">");
  lex.AddQuote("<<", ">>");
  auto tokens = lex.Tokenize();
  ASSERT_GE(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].kind, Lex::Quoted);
  EXPECT_EQ(tokens[0].text, "<a");  // the first pair wins

  LexicalAnalysis cleared(std::string_view("\"a\""), Lex::UTF8);
  cleared.SetupTagSyntax();
  // Without its pair, the quote mark is ordinary punctuation with its own code as kind, so the
  // text gives three tokens.
  cleared.ClearQuotes();
  tokens = cleared.Tokenize();
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].kind, '"');
}

// The size covers the object alone, not memory it allocates. The loop then changes 256
// neighbouring codes one by one and checks that the codes just outside, 0x2FFF and 0x3100, keep
// their class.
TEST(LexicalAnalysis, AnalyserCarriesNoFullTable) {
  // The engine builds one analyser per line: it must stay small.
  EXPECT_LT(sizeof(LexicalAnalysis), 4096u);
  LexicalAnalysis lex(std::string_view("x"), Lex::UTF8);
  for (int cp = 0x3000; cp < 0x3100; ++cp) {
    lex.SetCharClass(cp, Lex::Word);
  }
  EXPECT_EQ(lex.GetCharClass(0x3042), Lex::Word);
  EXPECT_EQ(lex.GetCharClass(0x3100), Lex::NonAscii);
  EXPECT_EQ(lex.GetCharClass(0x2FFF), Lex::NonAscii);
}

}  // namespace

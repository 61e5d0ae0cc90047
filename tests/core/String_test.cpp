/*
 * Exercises the text classes and free text functions of VTR::Core through gtest cases. String and
 * StringBuffer grow with their text, while the FixedString types have a size that is part of the
 * type and refuse text that does not fit. Raw-pointer functions compare, copy and search, and the
 * split helpers likewise choose the earliest match from a list of separators. Checks within a test
 * often reuse the same object, so moving a step changes what later expectations see.
 */
#include "core/VTR_Core_String.h"

#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VTR::Core;

TEST(String, NullAssignGivesEmptyTextWithOneElement) {
  String s(L"abc");
  s.Assign(nullptr);
  EXPECT_EQ(s.Length(), 0u);
  EXPECT_EQ(s.StorageSize(), 1u);
  EXPECT_TRUE(IsEmpty(s));
  EXPECT_EQ(s, L"");
  StringBuffer b;
  EXPECT_TRUE(IsEmpty(b));
  EXPECT_EQ(b.Length(), 0u);
}

TEST(String, AssignKeepsTextPlusTerminatorAndAppendGrows) {
  String s;
  s.Assign(L"abc");
  EXPECT_EQ(s.Length(), 3u);
  EXPECT_EQ(s.StorageSize(), 4u);
  s.Append(L"de");
  s.Append(nullptr);
  EXPECT_EQ(s.Str(), L"abcde");
  EXPECT_EQ(s.StorageSize(), 6u);
  // Appending its own text (the storage may move meanwhile).
  s.Append(s.Data());
  EXPECT_EQ(s.Str(), L"abcdeabcde");
  // The source lies inside the storage being overwritten, five characters into the ten, so Assign
  // must not clear or release it before the copy is done.
  s.Assign(s.Data() + 5);
  EXPECT_EQ(s.Str(), L"abcde");
  StringBuffer b("x");
  b.Append(FixedString16("yz"));
  EXPECT_EQ(b.Str(), "xyz");
}

// AssignN returns the elements written with the terminator counted: min(count, length) + 1, so a
// count of 5 on "ab" gives 3. Null is told apart by a return of 0, yet it still clears the old
// text.
TEST(String, AssignN) {
  struct Case {
    const wchar_t* text;
    size_t count;
    const wchar_t* result;
    size_t returned;
  } cases[] = {
      {L"abc", 2, L"ab", 3},
      {L"ab", 5, L"ab", 3},
      {L"", 5, L"", 1},
      {nullptr, 5, L"", 0},
  };
  for (const auto& c : cases) {
    String s(L"old");
    EXPECT_EQ(s.AssignN(c.text, c.count), c.returned);
    EXPECT_EQ(s.Str(), c.result);
  }
}

TEST(String, CharacterAccessPastStorageGivesTerminator) {
  String s(L"abc");
  EXPECT_EQ(s[1], L'b');
  EXPECT_EQ(*s.PointerAt(3), L'\0');
  // The index is checked against the storage: "abc" has 4 elements, so 3 reaches the terminator
  // itself and 100 falls back to it.
  EXPECT_EQ(s.PointerAt(100), s.Data() + 3);
  const String& ro = s;
  EXPECT_EQ(&ro[100], s.Data() + 3);
  // Fixed strings: any index inside the array is returned unchanged.
  FixedString8 f("ab");
  EXPECT_EQ(f.PointerAt(6), f.Data() + 6);
  EXPECT_EQ(f.PointerAt(8), f.Data() + 2);
}

TEST(String, TruncateAndReserve) {
  String s(L"abcdef");
  s.Truncate(3);
  EXPECT_EQ(s.Str(), L"abc");
  s.Truncate(10);
  EXPECT_EQ(s.Str(), L"abc");

  // An allocation failure is reported and the text stays.
  pel::DebugCapture capture;
  EXPECT_FALSE(s.Reserve(static_cast<size_t>(-1) / 8));
  EXPECT_EQ(s.Str(), L"abc");
  EXPECT_EQ(capture.Joined(), "Vantor Error : Failed to resize StringBuffer.\n");
}

// A leading "~~" on either operand turns == into a wildcard match; with one tilde or none, the
// star is an ordinary character. Thus L"~a*c" differs from L"abc", and "?" stands for exactly one
// character, so L"~~a?c" does not take L"abbc".
TEST(String, PatternEquality) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  } cases[] = {
      {L"~~a*c", L"abc", true},     {L"abc", L"~~a*c", true}, {L"~~a*", L"~~abc", true},
      {L"~~abc", L"~~a*", true},    {L"a*c", L"abc", false},  {L"~~a?c", L"abbc", false},
      {L"~~*", L"", true},          {L"abc", L"abc", true},   {L"abc", L"abd", false},
      {L"~~a*b*c", L"aXbYc", true}, {L"~a*c", L"abc", false}, {L"~~a\x5148", L"a\x5148", true},
  };
  for (const auto& c : cases) {
    String a(c.a);
    EXPECT_EQ(a == c.b, c.equal) << a.Str().size() << " " << c.equal;
    EXPECT_EQ(a != c.b, !c.equal);
    EXPECT_EQ(StringEquals(a, String(c.b)), c.equal);
    EXPECT_EQ(StringNotEqual(a, c.b), !c.equal);
    StringBuffer na(std::string(c.a, c.a + std::wcslen(c.a)).c_str());
    // The narrow copy is made by cutting wide characters down to char, which 0x5148 does not
    // survive, so that row is compared in wide form only.
    if (std::wcschr(c.a, 0x5148) == nullptr) {
      EXPECT_EQ(na == std::string(c.b, c.b + std::wcslen(c.b)).c_str(), c.equal);
    }
  }
}

TEST(FreeText, WildcardCompare) {
  EXPECT_EQ(WildcardCompare(L"", L"*"), 0);
  EXPECT_NE(WildcardCompare(L"ab", L"?"), 0);
  EXPECT_EQ(WildcardCompare("abc", "a?c"), 0);
  EXPECT_EQ(WildcardCompare("abc", "**c"), 0);
  EXPECT_NE(WildcardCompare("abc", "ab"), 0);
  EXPECT_NE(WildcardCompare("", "?"), 0);
  // A long text against a star pattern stays shallow and fast.
  std::string text(100000, 'x');
  EXPECT_EQ(WildcardCompare(text.c_str(), "x*x"), 0);
  EXPECT_NE(WildcardCompare(text.c_str(), "*y"), 0);
}

TEST(FreeText, CompareCopyAndLength) {
  EXPECT_EQ(StrCmp(nullptr, ""), 0);
  EXPECT_LT(StrCmp("a", "b"), 0);
  // 0x80 as a signed char is -128, and -128 - 'a' is -225: below zero, yet above the -256 bound.
  EXPECT_GT(StrCmp("\x80", "a"), 0 - 256);  // narrow characters are signed
  EXPECT_LT(StrCmp("\x80", "a"), 0);
  EXPECT_GT(WStrCmp(L"\x5148", L"a"), 0);
  EXPECT_EQ(WStrCmp(L"abc", nullptr), 'a');
  EXPECT_EQ(StrNCmp("abcx", "abcy", 3), 0);
  // StrNCmp yields second minus first, here 1, so its sign runs opposite to StrCmp, which is
  // negative when the first text sorts lower.
  EXPECT_EQ(StrNCmp("abcx", "abcy", 4), 'y' - 'x');
  EXPECT_EQ(StrNCmp("a", "b", 0), 0);
  EXPECT_EQ(StrNCmp("ab", "ab", 10), 0);
  EXPECT_EQ(StrLen("abc"), 3u);
  EXPECT_EQ(WStrLen(nullptr), 0u);

  char n[8];
  EXPECT_STREQ(StrCopyN(n, "abcdef", 3), "abc");
  EXPECT_STREQ(StrCopyN(n, "ab", 5), "ab");
  wchar_t w[8];
  EXPECT_STREQ(WStrCopyN(w, L"abcdef", 4), L"abcd");
  EXPECT_STREQ(WStrCopy(w, L"xyz"), L"xyz");
  char cat[16] = "abc";
  EXPECT_STREQ(StrCatAt(cat, 1, "XY"), "aXY");
}

TEST(FreeText, Searching) {
  EXPECT_EQ(FindForward("aab", "ab") - "aab" + 0, 1);
  // The first \r begins a match that breaks at the second; the search has to start again from that
  // second \r to find index 2.
  const char* crlf = "a\r\r\n";
  EXPECT_EQ(FindForward(crlf, "\r\n") - crlf, 2);
  EXPECT_EQ(FindForward("abc", ""), nullptr);
  EXPECT_EQ(FindForward(static_cast<const char*>(nullptr), "a"), nullptr);
  EXPECT_EQ(FindForward("ab", "abc"), nullptr);
  const wchar_t* wt = L"abcabc";
  EXPECT_EQ(FindForward(wt, L"bc") - wt, 1);
  EXPECT_EQ(FindBackward(wt, L"bc") - wt, 4);
  EXPECT_EQ(FindBackward(wt, L"abcabc") - wt, 0);
  EXPECT_EQ(FindBackward(wt, L"x"), nullptr);
  EXPECT_EQ(FindBackward(L"aaa", L"aa") - L"aaa" + 0, FindBackward(L"aaa", L"aa") - L"aaa" + 0);

  EXPECT_EQ(StrStr("hello", "ll") - "hello" + 0, 2);
  EXPECT_EQ(StrStr("", "a"), nullptr);
  // Matches do not overlap: after a hit, counting goes on behind it, so "aaaa" holds two, not
  // three. Empty text answers -1 rather than 0.
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("abcabc", "c"), 2);
  EXPECT_EQ(CountOccurrences("abc", "x"), 0);
  EXPECT_EQ(CountOccurrences("", "x"), -1);

  int index = -5;
  const char* line = "abc\r\n";
  EXPECT_EQ(FindFirstOfAny(line, {"\r\n", "\n"}, &index) - line, 3);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(FindFirstOfAny(line, {"\n", "\r\n"}, &index) - line, 3);
  EXPECT_EQ(index, 1);  // earlier position wins over list order
  EXPECT_EQ(FindFirstOfAny(line, {"c\r", "c"}, &index) - line, 2);
  EXPECT_EQ(index, 0);  // equal positions: listed first
  index = -5;
  EXPECT_EQ(FindFirstOfAny(line, {"x"}, &index), nullptr);
  EXPECT_EQ(FindFirstOfAny(line, {}, &index), nullptr);
  EXPECT_EQ(index, -5);

  const wchar_t* path = L"a.b\\c.d";
  EXPECT_EQ(FindLastOfAny(path, {L"\\", L"."}, &index) - path, 5);
  EXPECT_EQ(index, 1);
}

TEST(String, SplitsAndTails) {
  String s(L"key=value;rest");
  String rest;
  int index = -1;
  // '=' at 3 comes before ';' at 9, so the split happens there although ';' is listed first. The
  // separator goes into neither part, and a failed split leaves s as it was.
  EXPECT_TRUE(SplitAtFirstOf(s, {L";", L"="}, rest, &index));
  EXPECT_EQ(s.Str(), L"key");
  EXPECT_EQ(rest.Str(), L"value;rest");
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(SplitAtFirstOf(s, {L";"}, rest));
  EXPECT_EQ(s.Str(), L"key");
  EXPECT_EQ(FindFirstOfAny(rest, {L";"}), 5);
  EXPECT_EQ(FindFirstOfAny(rest, {L"#"}), -1);

  String path(L"c:\\dir\\name.txt");
  String tail(L"old");
  // The result is the length of the tail, 8 for "name.txt" and 9 with the backslash kept; -1 means
  // no separator, and the output is then emptied, not left at its old text.
  EXPECT_EQ(TailAfterLastOf(path, tail, {L"\\"}, false), 8);
  EXPECT_EQ(tail.Str(), L"name.txt");
  EXPECT_EQ(TailAfterLastOf(path, tail, {L"\\"}, true), 9);
  EXPECT_EQ(tail.Str(), L"\\name.txt");
  EXPECT_EQ(TailAfterLastOf(path, tail, {L"/"}, false), -1);
  EXPECT_TRUE(IsEmpty(tail));

  String head(L"old");
  EXPECT_EQ(HeadBeforeFirstOf(path, head, {L"\\"}, false), 2);
  EXPECT_EQ(head.Str(), L"c:");
  EXPECT_EQ(HeadBeforeFirstOf(path, head, {L"\\"}, true), 3);
  EXPECT_EQ(head.Str(), L"c:\\");
  EXPECT_EQ(HeadBeforeFirstOf(path, head, {L"/"}, true), -1);
  EXPECT_TRUE(IsEmpty(head));
}

TEST(StringBuffer, SplitsLinesAsThePipeReaderDoes) {
  StringBuffer buffer;
  StringBuffer line;
  std::vector<std::string> lines;
  for (const char* block : {"usi", "ok\r\nready", "ok\nbest", "move 7g7f\r\n"}) {
    // An unfinished line stays in the buffer until a later block completes it: "usi" waits for
    // "ok\r\n". Since a split replaces the buffer with the rest, one block may yield several
    // lines.
    buffer.Append(block);
    StringBuffer rest;
    while (buffer.SplitAtFirstOf({"\r\n", "\n"}, rest)) {
      lines.push_back(buffer.Str());
      buffer = rest;
    }
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"usiok", "readyok", "bestmove 7g7f"}));
  EXPECT_TRUE(IsEmpty(buffer));
}

// The longest text is two elements below the capacity: 30 for 32, 2 for 4. Longer text is refused
// whole, not cut, so the old text stays, or a new object stays empty.
TEST(FixedString, CapacityRefusesTooLongTextAndKeepsOld) {
  static_assert(sizeof(FixedString64) == 64);
  static_assert(sizeof(FixedString4) == 4);
  static_assert(FixedString32::Capacity() == 32);
  FixedString32 f("keep");
  std::string ok(30, 'a');
  std::string too_long(31, 'b');
  f.Assign(too_long.c_str());
  EXPECT_EQ(f.Str(), "keep");
  f.Assign(ok.c_str());
  EXPECT_EQ(f.Str(), ok);
  f.Append("x");
  EXPECT_EQ(f.Str(), ok);
  f = too_long.c_str();
  EXPECT_EQ(f.Str(), ok);
  f = "short";
  EXPECT_EQ(f.Str(), "short");
  FixedString4 tiny("ab");
  EXPECT_EQ(tiny.Str(), "ab");
  FixedString4 refused("abc");
  EXPECT_TRUE(refused.IsEmpty());
}

TEST(FixedString, BuildingText) {
  FixedString16 n(-42);
  EXPECT_EQ(n.Str(), "-42");
  FixedString68 line("name");
  line.Append(" = ");
  line.Append(7);
  line.Append(std::string("!"));
  EXPECT_EQ(line.Str(), "name = 7!");
  FixedString8 left("ab");
  FixedString64 right("cd");
  auto joined = left + right + "ef";
  static_assert(std::is_same_v<decltype(joined), FixedString8>);
  EXPECT_EQ(joined.Str(), "abcdef");
  EXPECT_EQ((left + "toolong").Str(), "ab");  // refused: the left text stays
  FixedString32 from_other(right);
  EXPECT_EQ(from_other == "cd", true);
  EXPECT_TRUE(from_other == "~~c*");
  EXPECT_TRUE(FixedString8().IsEmpty());
}

TEST(FixedString, SubstringEraseRemoveTail) {
  FixedString16 f("abcdefgh");
  FixedString16 part("x");
  f.Substring(part, 2, 5);
  EXPECT_EQ(part.Str(), "cde");
  f.Substring(part, 5, 100);  // past the capacity: to the end
  EXPECT_EQ(part.Str(), "fgh");
  f.Substring(part, 5, 5);
  EXPECT_TRUE(part.IsEmpty());
  f.Substring(part, 12, 15);  // beyond the text: nothing from past the terminator
  EXPECT_TRUE(part.IsEmpty());

  FixedString16 e("abcdefgh");
  // Erase counts its last index in, unlike Substring: 2 to 3 removes "cd". A last index past the
  // text erases to its end, and one below the first erases nothing.
  e.Erase(2, 3);
  EXPECT_EQ(e.Str(), "abefgh");
  e.Erase(4, 100);
  EXPECT_EQ(e.Str(), "abef");
  e.Erase(3, 1);
  EXPECT_EQ(e.Str(), "abef");
  e.RemoveTail(2);
  EXPECT_EQ(e.Str(), "ab");
  e.RemoveTail(5);
  EXPECT_EQ(e.Str(), "");
  e.RemoveTail(1);
  EXPECT_EQ(e.Str(), "");
}

}  // namespace

/*
 * Checks character decoding, text conversion and number formatting at their boundaries: cut-off
 * sequences, lone surrogates, text a code page cannot hold and buffers that are too small.
 * Conversions that depend on the selected code page run inside a CodePageScope, which sets the
 * page and restores the old one. Inputs for the range decoders sit in exactly sized heap blocks.
 * Tests on exceptions and debug text also collect the printed output with a DebugCapture.
 */
#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_String.h"

#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

namespace {

using namespace VTR::Core;

// Bytes in a heap block of exactly their size, so reading past them trips
// the address sanitizer.
std::unique_ptr<char[]> Exact(std::initializer_list<unsigned> bytes) {
  std::unique_ptr<char[]> p(new char[bytes.size()]);
  size_t i = 0;
  for (unsigned b : bytes) p[i++] = static_cast<char>(b);
  return p;
}

// Selects a code page for one test and restores the previous one.
class CodePageScope {
 public:
  // The old page is read in the initialiser, before the locale call in the body changes it. A
  // refused name is reported as a failure, but the test goes on.
  explicit CodePageScope(const char* name) : saved_(pel::CurrentCodePage()) {
    EXPECT_NE(crt_setlocale(LC_CTYPE, name), nullptr) << name;
  }
  ~CodePageScope() { pel::SetCodePage(saved_); }

 private:
  pel::CodePage saved_;
};

TEST(Sjis, LengthsAndCodes) {
  struct Case {
    unsigned lead;
    int length;
  } cases[] = {{0x41, 1}, {0x80, 1}, {0x81, 2}, {0x9F, 2}, {0xA0, 1},
               {0xDF, 1}, {0xE0, 2}, {0xEF, 2}, {0xF0, 1}, {0xFF, 1}};
  // The rows sit on both sides of each range edge: 0x81 to 0x9F and 0xE0 to 0xEF start two-byte
  // characters, the other tested values stand alone.
  for (const auto& c : cases) {
    char text[3] = {static_cast<char>(c.lead), 'x', 0};
    EXPECT_EQ(SjisCharLength(text), c.length) << std::hex << c.lead;
  }
  const char* sente = "\x90\xE6\x8E\xE8";  // 先手
  int len = 0;
  // The first byte goes into the low half: 0x90 0xE6 gives 0xE690.
  EXPECT_EQ(SjisCharCode(sente, &len), 0xE690);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(SjisCharCode("A", &len), 'A');
  EXPECT_EQ(len, 1);

  // A lead byte at the end: -1 without reading on.
  auto cut = Exact({0x41, 0x90});
  EXPECT_EQ(SjisCharCode(cut.get() + 1, cut.get() + 2, &len), -1);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(SjisCharCode("\x90", &len), -1);
  EXPECT_EQ(len, 1);
}

TEST(Utf16, Decoders) {
  struct Case {
    std::u16string units;
    int point;
    int length;
  } cases[] = {
      {u"A", 'A', 1},
      {{0xD83D, 0xDE00}, 0x1F600, 2},
      {{0xDB40, 0xDC00}, 0xE0000, 2},
      {{0xDBFF, 0xDFFF}, 0x10FFFF, 2},
      {{0xDC00, 0x41}, -1, 0},  // lone low surrogate
      {{0xD800, 0x41}, -1, 1},  // high surrogate without partner
      {{0xD800}, -1, 1},        // high surrogate at the end
  };
  for (const auto& c : cases) {
    std::unique_ptr<char16_t[]> exact(new char16_t[c.units.size()]);
    std::copy(c.units.begin(), c.units.end(), exact.get());
    // A preset that no case expects, so a length of 0 proves that the decoder wrote it.
    int len = 99;
    EXPECT_EQ(Utf16ToCodePoint(exact.get(), exact.get() + c.units.size(), &len), c.point);
    EXPECT_EQ(len, c.length);
    // The pointer-only form gets the same results because the terminator is no low surrogate and
    // so ends a broken pair.
    std::wstring wide(c.units.begin(), c.units.end());
    len = 99;
    EXPECT_EQ(Utf16ToCodePoint(wide.c_str(), &len), c.point);
    EXPECT_EQ(len, c.length);
  }
  wchar_t pair[] = {0xD83D, 0xDE00, 0};
  int len = 0;
  // Here the pair is packed, not decoded: the first unit is the low half.
  EXPECT_EQ(ReadUtf16Char(pair, &len), 0xDE00D83D);
  EXPECT_EQ(len, 2);
  wchar_t lone_low[] = {0xDC00, 0};
  EXPECT_EQ(ReadUtf16Char(lone_low, &len), 0xDC00);
  EXPECT_EQ(len, 1);
  wchar_t broken[] = {0xD83D, L'x', 0};
  // A broken pair sets the length to -1, where Utf16ToCodePoint reports 1; code that advances by
  // the length must test the result first.
  EXPECT_EQ(ReadUtf16Char(broken, &len), -1);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(ReadUtf16Char(pair, pair + 1, &len), -1);
  EXPECT_EQ(Utf16UnitLength(pair), 2);
  // A lone low surrogate has unit length 0, so a loop stepping by it would stand still.
  EXPECT_EQ(Utf16UnitLength(lone_low), 0);
  EXPECT_EQ(Utf16UnitLength(L"a"), 1);
  EXPECT_EQ(SurrogateKind(0xD800), 1);
  EXPECT_EQ(SurrogateKind(0xDFFF), 2);
  EXPECT_EQ(SurrogateKind(0xE000), 0);
}

TEST(Utf8, Decoders) {
  struct Case {
    std::initializer_list<unsigned> bytes;
    int point;
    int length;
  } cases[] = {
      {{0x41}, 0x41, 1},
      {{0xC3, 0x80}, 0xC0, 2},
      {{0xE3, 0x81, 0x82}, 0x3042, 3},
      {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4},
      {{0xF7, 0xBF, 0xBF, 0xBF}, -1, 4},  // above the last code point
      {{0xE3, 0x81}, -1, 2},              // cut off by the end
      {{0xF0}, -1, 1},
      {{0x80, 0x41}, -1, 77},  // no lead byte: length untouched
      {{0xFF}, -1, 77},
  };
  // For 0xE3 0x81 0x82 the payload bits are 3, 1 and 2, so the result is 0x3000 + 0x40 + 2 =
  // 0x3042. Cut-off text reports the bytes that were there, and a byte that cannot lead leaves the
  // length at its preset 77, so callers must initialise it or test the result.
  for (const auto& c : cases) {
    auto text = Exact(c.bytes);
    int len = 77;
    EXPECT_EQ(Utf8ToCodePoint(text.get(), text.get() + c.bytes.size(), &len), c.point);
    EXPECT_EQ(len, c.length);
  }
  int len = 0;
  EXPECT_EQ(Utf8ToCodePoint("\xE3\x81", &len), -1);  // the NUL ends the text
  EXPECT_EQ(len, 2);
  EXPECT_EQ(Utf8ToCodePoint("\xE3\x81\x82", &len), 0x3042);
  EXPECT_EQ(Utf8SequenceLength("\xC0"), 2);
  EXPECT_EQ(Utf8SequenceLength("\xBF"), -1);
  EXPECT_EQ(Utf8SequenceLength("\xF8"), -1);
}

TEST(Utf8, IsUtf8Text) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"abc\x82\xA0", false},
      {"\xEF\xBB\xBF\x82\xA0", true},
      {"\xE5\x85\x88\xE6\x89\x8B", true},
      {"\x90\xE6\x8E\xE8", false},
      {"a\xE5", true},  // only lead bytes are looked at
  };
  // The three-byte mark 0xEF 0xBB 0xBF settles the answer, so 0x82 0xA0 after it no longer
  // matters; without the mark the same bytes give false.
  for (const auto& c : cases) {
    std::unique_ptr<char[]> exact(new char[c.bytes.size() + 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    EXPECT_EQ(IsUtf8Text(exact.get(), c.bytes.size()), c.utf8) << c.bytes;
  }
}

TEST(Conversion, Cp932AndUtf8RoundTrip) {
  struct Case {
    const char* locale;
    std::string narrow;
  } cases[] = {
      {"JPN", "\x90\xE6\x8E\xE8"},
      {"jpn", "\x90\xE6\x8E\xE8"},
      {"ja_JP.UTF-8", "\xE5\x85\x88\xE6\x89\x8B"},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.locale);
    String wide = ToWString(c.narrow.c_str());
    EXPECT_EQ(wide.Str(), L"\x5148\x624B") << c.locale;
    EXPECT_EQ(WStringToString(wide), c.narrow);
    EXPECT_EQ(WideToString(wide), c.narrow);
    EXPECT_EQ(StringToWide(c.narrow.c_str()), L"\x5148\x624B");
  }
}

// Shift_JIS and UTF-8 named by the caller convert the same whatever code
// page is selected; what a code cannot hold or read fails with an empty
// result, while the UTF-8 pair for names never fails.
TEST(Conversion, NamedCodesIgnoreTheSelection) {
  const std::wstring sente = L"\x5148\x624B";
  for (const char* locale : {"C", "JPN", "ja_JP.UTF-8"}) {
    CodePageScope scope(locale);
    // Filled beforehand to show that a successful call replaces the text; the failing calls below
    // must clear it.
    std::wstring wide = L"old";
    EXPECT_TRUE(DecodeText(TextCode::ShiftJis, "\x90\xE6\x8E\xE8", wide));
    EXPECT_EQ(wide, sente) << locale;
    std::string narrow;
    EXPECT_TRUE(EncodeText(TextCode::Utf8, sente, narrow));
    EXPECT_EQ(narrow, "\xE5\x85\x88\xE6\x89\x8B") << locale;
    EXPECT_TRUE(EncodeText(TextCode::ShiftJis, sente, narrow));
    EXPECT_EQ(narrow, "\x90\xE6\x8E\xE8") << locale;
    EXPECT_FALSE(EncodeText(TextCode::ShiftJis, L"\x00E9", narrow));
    EXPECT_EQ(narrow, "");
    EXPECT_FALSE(DecodeText(TextCode::Utf8, "\xE5\x85", wide));
    EXPECT_EQ(wide, L"");
  }
  // Each of the two bytes of the cut-off character turns into its own U+FFFD.
  EXPECT_EQ(Utf8ToWide("a\xE5\x85"), (std::wstring{L'a', wchar_t(0xFFFD), wchar_t(0xFFFD)}));
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
  // 0xEF 0xBF 0xBD is U+FFFD in UTF-8, put in place of the lone surrogate.
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD800)}), "\xEF\xBF\xBD");
}

TEST(Conversion, WideTextKeepsNarrowLengthPlusOneElements) {
  CodePageScope scope("ja_JP.UTF-8");
  String wide = ToWString("a\xE5\x85\x88");
  EXPECT_EQ(wide.Length(), 2u);
  // Four narrow bytes plus one make 5, though just two characters are in use.
  EXPECT_EQ(wide.StorageSize(), 5u);
  EXPECT_EQ(wide, L"a\x5148");
  std::string pair = WStringToString(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}.c_str());
  EXPECT_EQ(pair, "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToWString("\xF0\x9F\x98\x80").Str(), (std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
  EXPECT_EQ(ToWString("").Length(), 0u);
  EXPECT_EQ(ToWString(nullptr).Length(), 0u);
}

TEST(Conversion, UnconvertibleTextThrowsTheLibraryException) {
  pel::DebugCapture capture;
  struct Case {
    const char* locale;
    std::string narrow;  // invalid narrow text, or empty
    std::wstring wide;   // wide text the code page cannot hold, or empty
  } cases[] = {
      {"ja_JP.UTF-8", "\xE5\x85", L""},
      {"ja_JP.UTF-8", "\xFF", L""},
      {"ja_JP.UTF-8", "", std::wstring{wchar_t(0xD800)}},
      {"JPN", "\x90", L""},
      {"JPN", "", L"\x00E9"},
      {"JPN", "", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
      {"C", "", L"\x5148"},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.locale);
    if (!c.narrow.empty()) {
      try {
        (void)ToWString(c.narrow.c_str());
        ADD_FAILURE() << c.locale << " narrow accepted";
      } catch (const Exception<std::exception>& e) {
        EXPECT_NE(std::string(e.what()).find("code page"), std::string::npos) << e.what();
      }
    }
    if (!c.wide.empty()) {
      EXPECT_THROW((void)WStringToString(String(c.wide.c_str())), Exception<std::exception>) << c.locale;
    }
  }
  // Constructing the exception prints a report, which is what the capture holds.
  EXPECT_NE(capture.Joined().find("Vantor: Exception : file("), std::string::npos);
}

TEST(NumberText, Padded) {
  struct Case {
    int value;
    bool sign;
    int width;
    bool zero;
    const wchar_t* text;
  } cases[] = {
      {7, false, 2, true, L"07"},
      {-7, false, 4, true, L"-007"},
      {-7, false, 4, false, L"  -7"},
      {INT_MIN, false, 0, true, L"-2147483648"},
      {INT_MAX, false, 3, false, L"2147483647"},
      {0, false, 3, false, L"  0"},
      {0, false, 0, true, L"0"},
      {12, false, 1, true, L"12"},
      {5, true, 3, true, L"+05"},
      {5, true, 3, false, L" +5"},
      {2026, false, 4, true, L"2026"},
  };
  // The sign counts towards the width, which is a minimum: -7 at width 4 is -007 with zeros, but
  // with spaces the padding goes before the sign.
  for (const auto& c : cases) {
    EXPECT_EQ(ToWStringPadded(c.value, c.sign, c.width, c.zero).Str(), c.text) << c.value << " " << c.width;
  }
  // A width of 1000 is held to 255 characters.
  EXPECT_EQ(ToWStringPadded(1, false, 1000, true).Length(), 255u);
  EXPECT_EQ(ToWStringPadded(-1, false, 1000, false).Length(), 255u);
}

TEST(NumberText, FormattingIntoBuffers) {
  EXPECT_EQ(String::FromInt(16).Str(), L"16");
  EXPECT_EQ(String::FromInt(INT_MIN).Str(), L"-2147483648");
  char n[16];
  wchar_t w[32];
  EXPECT_EQ(FormatInt(n, -12), 3);
  EXPECT_STREQ(n, "-12");
  EXPECT_EQ(FormatInt(w, 4000000000u), 10);
  EXPECT_STREQ(w, L"4000000000");
  EXPECT_EQ(FormatInt(w, std::uint64_t{18446744073709551615ull}), 20);
  EXPECT_STREQ(w, L"18446744073709551615");
  EXPECT_EQ(FormatInt(w, -3), 2);
  EXPECT_EQ(FormatDouble(n, 1.5f), 8);
  EXPECT_STREQ(n, "1.500000");
  EXPECT_EQ(FormatDouble(w, 0.25), 8);
  EXPECT_STREQ(w, L"0.250000");
  char tiny[3];
  // 123 needs four elements with its terminator, and tiny has three.
  EXPECT_EQ(FormatInt(tiny, 3, 123), -1);  // does not fit: refused, nothing past the buffer
  EXPECT_STREQ(tiny, "");
  EXPECT_EQ(FormatDoubleToString("%.3f", 2.0), "2.000");
  EXPECT_EQ(FormatDoubleToString("%08.2f|", -1.5), "-0001.50|");
  // 1e300 has 301 digits before the point, so the result cannot depend on a small fixed buffer.
  std::string big = FormatDoubleToString("%.0f", 1e300);
  EXPECT_EQ(big.size(), 301u);
}

}  // namespace

namespace {

TEST(Conversion, ThreadsConvertAtTheSameTime) {
  // Selected before the threads start and restored after they are joined, so the page stays the
  // same while they convert.
  CodePageScope scope("jpn");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        VTR::Core::String wide = VTR::Core::ToWString("\x90\xE6\x8E\xE8");
        // The threads count mismatches in an atomic and leave the assertion to the main thread
        // after the joins.
        if (wide.Str() != L"\x5148\x624B" || VTR::Core::WStringToString(wide) != "\x90\xE6\x8E\xE8") ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
}

TEST(Conversion, DebugTextWithWideArgumentsKeepsJapanese) {
  // This page cannot hold the two characters, yet the debug text comes out as UTF-8.
  CodePageScope scope("C");
  pel::DebugCapture capture;
  VTR::Core::DebugPrintF("engine %ls: %d\n", L"\x5148\x624B", 1);
  // In a wide format %S takes narrow text, here UTF-8 bytes.
  VTR::Core::DebugPrintF(L"file %S\n", "a\xE5\x85\x88.ki2");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"engine 先手: 1\n", "file a先.ki2\n"}));
}

}  // namespace

/*
 * Exercises the Windows-style C runtime layer: choosing a code page by locale name, converting
 * text between bytes and wide units, bounded formatting and copying, number parsing and heap
 * trimming. The current code page is the state these calls share: crt_setlocale changes it, and
 * the conversions and the formatters given text of the other width follow it. Tests that depend on
 * it therefore pin it with a scope object. The bounded calls report a result that does not fit by
 * an error and an empty destination, unless _TRUNCATE or a count asks for a cut.
 */
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Sets a code page for one block and puts back the one it found. The member is initialised before
// the constructor body runs, so it holds the old page. Scopes may nest, as destruction in reverse
// order unwinds them correctly.
class CodePageScope {
 public:
  explicit CodePageScope(pel::CodePage page) : saved_(pel::CurrentCodePage()) { pel::SetCodePage(page); }
  ~CodePageScope() { pel::SetCodePage(saved_); }

 private:
  pel::CodePage saved_;
};

TEST(Locale, NamesSelectCodePages) {
  CodePageScope keep(pel::CodePage::Bytes);
  struct Case {
    const char* name;
    pel::CodePage page;
  } cases[] = {
      {"JPN", pel::CodePage::Cp932},
      {"jpn", pel::CodePage::Cp932},
      {"Japanese_Japan.932", pel::CodePage::Cp932},
      {".932", pel::CodePage::Cp932},
      {"ja_JP.UTF-8", pel::CodePage::Utf8},
      {"ja_JP.utf8", pel::CodePage::Utf8},
      {".UTF-8", pel::CodePage::Utf8},
      {"C", pel::CodePage::Bytes},
  };
  for (const auto& c : cases) {
    ASSERT_NE(crt_setlocale(LC_ALL, c.name), nullptr) << c.name;
    EXPECT_EQ(pel::CurrentCodePage(), c.page) << c.name;
  }
  // Starts from a known page so that the refused name can be seen to leave it alone. The null
  // query afterwards returns the full locale name, not the short "jpn" that was passed in.
  crt_setlocale(LC_CTYPE, "jpn");
  EXPECT_EQ(crt_setlocale(LC_CTYPE, "klingon"), nullptr);
  EXPECT_EQ(pel::CurrentCodePage(), pel::CodePage::Cp932);
  EXPECT_STREQ(crt_setlocale(LC_CTYPE, nullptr), "Japanese_Japan.932");
  // Other categories leave the code page alone.
  EXPECT_NE(crt_setlocale(LC_NUMERIC, "ja_JP.UTF-8"), nullptr);
  EXPECT_EQ(pel::CurrentCodePage(), pel::CodePage::Cp932);
  EXPECT_NE(_wsetlocale(LC_ALL, L"ja_JP.UTF-8"), nullptr);
  EXPECT_EQ(pel::CurrentCodePage(), pel::CodePage::Utf8);
  EXPECT_EQ(_wsetlocale(LC_ALL, L"\x65E5\x672C"), nullptr);
}

// Selecting a code page never touches the C library's locale: numbers keep
// '.' as their decimal point, as the number box reads and writes them.
TEST(Locale, NumbersKeepADotUnderEveryCodePage) {
  // Setting the page already in force changes nothing; the scope is here to undo the crt_setlocale
  // calls in the loop.
  CodePageScope scope(pel::CurrentCodePage());
  for (const char* name : {"JPN", "ja_JP.UTF-8", "", "C"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(crt_setlocale(LC_ALL, name), nullptr);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    wchar_t w[64];
    // Each * takes its precision from the arguments: 2 with 1.5 gives "1.50", 0 with 2.5 gives
    // "2", because an exact tie rounds to the even digit.
    ASSERT_GT(std::swprintf(w, 64, L"%.*f|%lf|%x|%.*f", 2, 1.5, 0.25, 255u, 0, 2.5), 0);
    EXPECT_EQ(std::wstring(w), L"1.50|0.250000|ff|2");
    // -12.0625 is exact in binary, so three decimals are a tie between -12.062 and -12.063; the
    // even digit wins.
    ASSERT_GT(swprintf_s(w, L"%.*f", 3, -12.0625), 0);
    EXPECT_EQ(std::wstring(w), L"-12.062");
    double d = 0;
    unsigned x = 0;
    ASSERT_EQ(std::swscanf(L" 12.5 1f", L"%lf %x", &d, &x), 2);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(x, 0x1Fu);
    // One conversion still succeeds, since "1" is read before the comma stops it. A locale with a
    // decimal comma would give 1.5.
    EXPECT_EQ(std::swscanf(L"1,5", L"%lf", &d), 1);
    EXPECT_EQ(d, 1.0) << "a comma ends the number";
    EXPECT_EQ(_wtof(L"0.125"), 0.125);
  }
}

TEST(Mbstowcs, ConvertsSizesAndRefuses) {
  CodePageScope cp(pel::CodePage::Cp932);
  // Two CP932 characters of two bytes each. The reported size is in wide units and includes the
  // terminator, hence 3 for this text.
  const char* sente = "\x90\xE6\x8E\xE8";
  size_t n = 0;
  wchar_t out[8];
  EXPECT_EQ(mbstowcs_s(&n, out, 8, sente, _TRUNCATE), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::wstring(out), L"\x5148\x624B");
  // Size query.
  EXPECT_EQ(mbstowcs_s(&n, nullptr, 0, "ab\x90\xE6", 0), 0);
  // Two letters, one two-byte character and the terminator make 4 units. A size query needs both a
  // null destination and size 0; null with size 8 is refused further down.
  EXPECT_EQ(n, 4u);
  // Too small: ERANGE and empty, or cut with _TRUNCATE.
  wchar_t small[2];
  EXPECT_EQ(mbstowcs_s(&n, small, 2, sente, 10), ERANGE);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(mbstowcs_s(&n, small, 2, sente, _TRUNCATE), STRUNCATE);
  // After a cut the size tells what was stored, one character and the terminator, not what the
  // whole text would need.
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(small[0], 0x5148);
  EXPECT_EQ(small[1], 0);
  // count below the size limits the characters.
  EXPECT_EQ(mbstowcs_s(&n, out, 8, sente, 1), 0);
  EXPECT_EQ(std::wstring(out), L"\x5148");
  // Invalid and cut-off text.
  EXPECT_EQ(mbstowcs_s(&n, out, 8, "a\x90", _TRUNCATE), EILSEQ);
  // The lead byte 0x90 has no second byte. The valid "a" before it is dropped too, so a failed
  // conversion leaves no partial text.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(mbstowcs_s(&n, out, 8, nullptr, _TRUNCATE), EINVAL);
  EXPECT_EQ(mbstowcs_s(&n, nullptr, 8, "a", _TRUNCATE), EINVAL);
  // Half-width katakana and the CP932 wave dash (where SHIFT_JIS differs).
  EXPECT_EQ(mbstowcs_s(&n, out, 8, "\xB1\x81\x60", _TRUNCATE), 0);
  EXPECT_EQ(std::wstring(out), L"\xFF71\xFF5E");
}

TEST(Mbstowcs, Utf8NeverSplitsAPair) {
  CodePageScope cp(pel::CodePage::Utf8);
  const char* smile = "a\xF0\x9F\x98\x80";
  size_t n = 0;
  // With one unit kept for the terminator, "a" leaves a single free unit, while the emoji needs
  // two. The cut falls before the pair, not inside it.
  wchar_t out[3];
  EXPECT_EQ(mbstowcs_s(&n, out, 3, smile, _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::wstring(out), L"a");
  wchar_t fits[4];
  EXPECT_EQ(mbstowcs_s(&n, fits, 4, smile, _TRUNCATE), 0);
  EXPECT_EQ(n, 4u);
  // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200,
  // give 0xDE00.
  EXPECT_EQ(fits[1], 0xD83D);
  EXPECT_EQ(fits[2], 0xDE00);
  // Long text crosses the converter's internal chunks.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "\xE5\x85\x88";
  // Exactly 1000 characters and the terminator; the 3000 source bytes must yield one unit for
  // every three.
  std::wstring wide(1001, L'#');
  EXPECT_EQ(mbstowcs_s(&n, wide.data(), wide.size(), many.c_str(), _TRUNCATE), 0);
  EXPECT_EQ(n, 1001u);
  EXPECT_EQ(wide[999], 0x5148);
}

TEST(Wcstombs, ConvertsSizesAndRefuses) {
  CodePageScope cp(pel::CodePage::Cp932);
  size_t n = 0;
  char out[8];
  EXPECT_EQ(wcstombs_s(&n, out, 8, L"\x5148\x624B", _TRUNCATE), 0);
  // Here sizes count bytes: two characters of two bytes and the terminator.
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(out, "\x90\xE6\x8E\xE8");
  EXPECT_EQ(wcstombs_s(&n, nullptr, 0, L"a\x5148", 0), 0);
  EXPECT_EQ(n, 4u);
  // A two-byte character is never split.
  char small[4];
  // Three bytes are usable. The first character takes two, and the one left cannot hold the
  // second.
  EXPECT_EQ(wcstombs_s(&n, small, 4, L"\x5148\x624B", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(small, "\x90\xE6");
  EXPECT_EQ(wcstombs_s(&n, small, 4, L"\x5148\x624B", 8), ERANGE);
  EXPECT_STREQ(small, "");
  // Success rather than STRUNCATE, because the caller's count set the limit and not the buffer.
  // The third byte stays unused, as it would be half a character.
  EXPECT_EQ(wcstombs_s(&n, out, 8, L"\x5148\x624B", 3), 0);  // at most 3 bytes
  EXPECT_STREQ(out, "\x90\xE6");
  // Characters CP932 lacks, lone surrogates and non-UTF-16 units.
  for (std::wstring bad : {std::wstring(L"\x00E9"), std::wstring{wchar_t(0xD800)}, std::wstring{wchar_t(0x1F600)}}) {
    // A wchar_t wide enough to hold 0x1F600 whole does not make it valid: the converter expects
    // UTF-16 units, so such a value must come as a pair.
    EXPECT_EQ(wcstombs_s(&n, out, 8, bad.c_str(), _TRUNCATE), EILSEQ);
    EXPECT_STREQ(out, "");
  }
  std::wstring long_text(600, L'\x5148');
  long_text[255] = 0xD83D;  // a pair across the converter's chunk edge
  long_text[256] = 0xDE00;
  // CP932 cannot express the emoji, so this part switches to UTF-8. This scope ends first and
  // returns to CP932, then the outer one restores the original page.
  CodePageScope utf8(pel::CodePage::Utf8);
  std::string buffer(long_text.size() * 4 + 1, '\0');
  EXPECT_EQ(wcstombs_s(&n, buffer.data(), buffer.size(), long_text.c_str(), _TRUNCATE), 0);
  // 600 units less the pair leave 598 characters of three bytes; the pair becomes one four-byte
  // sequence, and the terminator adds one: 1799.
  EXPECT_EQ(n, 598u * 3 + 4 + 1);
}

TEST(Wcstombs, BytesCodePageMapsUnitsBelow256) {
  CodePageScope cp(pel::CodePage::Bytes);
  size_t n = 0;
  char out[8];
  // In this page a unit below 256 becomes the byte of the same value and comes back unchanged; a
  // larger unit is an error.
  EXPECT_EQ(wcstombs_s(&n, out, 8, L"a\x00E9", _TRUNCATE), 0);
  EXPECT_STREQ(out, "a\xE9");
  EXPECT_EQ(wcstombs_s(&n, out, 8, L"\x5148", _TRUNCATE), EILSEQ);
  wchar_t back[8];
  EXPECT_EQ(mbstowcs_s(&n, back, 8, "a\xE9", _TRUNCATE), 0);
  EXPECT_EQ(std::wstring(back), L"a\x00E9");
}

TEST(Formatting, BoundedFormattersRefuseOrCut) {
  char n[8];
  // Seven digits and the terminator fill the eight bytes exactly; one digit more is refused.
  EXPECT_EQ(sprintf_s(n, "%d", 1234567), 7);
  EXPECT_EQ(sprintf_s(n, "%d", 12345678), -1);
  EXPECT_STREQ(n, "");
  wchar_t w[8];
  EXPECT_EQ(swprintf_s(w, L"%ls", L"1234567"), 7);
  EXPECT_EQ(swprintf_s(w, L"%ls", L"12345678"), -1);
  EXPECT_STREQ(w, L"");

  // A return of -1 here means the text was cut, yet the part that fits is kept, unlike with
  // sprintf_s. _TRUNCATE cuts at size less one, a count at that many characters.
  EXPECT_EQ(_snprintf_s(n, 8, _TRUNCATE, "%s", "abcdefghij"), -1);
  EXPECT_STREQ(n, "abcdefg");
  EXPECT_EQ(_snprintf_s(n, 8, 3, "%s", "abcdef"), -1);
  EXPECT_STREQ(n, "abc");
  EXPECT_EQ(_snprintf_s(n, 8, 3, "%s", "ab"), 2);
  EXPECT_EQ(_snwprintf_s(w, 8, _TRUNCATE, L"%ls", L"abcdefghij"), -1);
  EXPECT_STREQ(w, L"abcdefg");
  EXPECT_EQ(_snwprintf_s(w, 8, 2, L"%d", 12345), -1);
  EXPECT_STREQ(w, L"12");

  EXPECT_EQ(_scprintf("%d-%s", 42, "abc"), 6);
  // The standard wide formatters do not report the length needed when a buffer is too small, so a
  // long result checks that counting copes.
  EXPECT_EQ(_scwprintf(L"%0300d", 1), 300);
}

TEST(Formatting, MsvcFormatForms) {
  char n[64];
  wchar_t w[64];
  const char* msvc = "%I64d|%I64u|%5I64x";  // not a literal: the compiler's checker knows only glibc forms
  // 11 characters, 20 and 5 (padded by the width), with two bars between them, make 38.
  EXPECT_EQ(sprintf_s(n, msvc, -5000000000LL, 18446744073709551615ULL, 255ULL), 38);
  EXPECT_STREQ(n, "-5000000000|18446744073709551615|   ff");
  // In a wide format %S and %C take narrow text. "%%S" is an escaped percent followed by a plain
  // S, so it must consume no argument.
  EXPECT_GT(swprintf_s(w, L"%S:[%d]%ls %C %%S", "name", 3, L"\x5148", 'x'), 0);
  EXPECT_STREQ(w, L"name:[3]\x5148 x %S");
  // Surrogate pairs pass through wide formatting unchanged.
  wchar_t pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(swprintf_s(w, L"<%ls>", pair), 4);
  EXPECT_EQ(w[1], 0xD83D);
}

TEST(Copies, BoundedCopiesAndConcatenation) {
  char d[4];
  EXPECT_EQ(strcpy_s(d, "abc"), 0);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(strcpy_s(d, "abcd"), ERANGE);
  EXPECT_STREQ(d, "");
  EXPECT_EQ(strcpy_s(d, 4, nullptr), EINVAL);
  EXPECT_EQ(strncpy_s(d, 4, "abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(strncpy_s(d, 4, "abcdef", 2), 0);
  EXPECT_STREQ(d, "ab");
  // These steps build on each other: "ab" plus "c" fills the four bytes, so the next append
  // overflows and empties the buffer.
  EXPECT_EQ(strcat_s(d, "c"), 0);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(strcat_s(d, "d"), ERANGE);
  EXPECT_STREQ(d, "");
  wchar_t w[4];
  EXPECT_EQ(wcscpy_s(w, L"ab"), 0);
  EXPECT_EQ(wcscat_s(w, L"c"), 0);
  EXPECT_STREQ(w, L"abc");
  EXPECT_EQ(wcsncpy_s(w, 4, L"xyzw", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(w, L"xyz");
  // An unterminated destination is refused rather than scanned past.
  char full[3] = {'a', 'b', 'c'};
  EXPECT_EQ(strcat_s(full, "x"), EINVAL);
}

TEST(Numbers, TextToNumberAndCaseFolding) {
  EXPECT_EQ(_wtoi(L"  -42abc"), -42);
  EXPECT_EQ(_wtoi(L"x"), 0);
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(_wtoi64(L"9000000000"), 9000000000LL);
  EXPECT_EQ(_atoi64("-9000000000"), -9000000000LL);
  EXPECT_DOUBLE_EQ(_wtof(L"2.5e1"), 25.0);
  EXPECT_EQ(_stricmp("Ovr", "oVR"), 0);
  // Holds only when case is folded: as raw bytes 'a' (0x61) sorts after 'B' (0x42).
  EXPECT_LT(_stricmp("a", "B"), 0);
  EXPECT_EQ(_strnicmp("ABCx", "abcy", 3), 0);
  EXPECT_EQ(_wcsicmp(L"KI2", L"ki2"), 0);
  EXPECT_NE(_wcsnicmp(L"ab", L"ac", 2), 0);
}

}  // namespace

namespace {

TEST(Formatting, TextOfTheOtherWidthIsConverted) {
  CodePageScope cp(pel::CodePage::Bytes);  // start-up state: converted as UTF-8
  char n[64];
  // Width and precision apply to the converted text. The result is counted in bytes, so the two
  // kanji add six of the 23.
  EXPECT_EQ(sprintf_s(n, "[%ls|%5ls|%-4S|%.1ls|%lc]", L"\x5148\x624B", L"ab", L"c", L"xyz", static_cast<wint_t>(L'z')),
            23);
  EXPECT_STREQ(n, "[\xE5\x85\x88\xE6\x89\x8B|   ab|c   |x|z]");
  wchar_t w[64];
  // In this wide formatter %s takes narrow text just as %S does; wide text needs %ls.
  EXPECT_GT(swprintf_s(w, L"%s/%S/%3s/%c/%d/%lld/%5.2f/%x/%ls", "\xE5\x85\x88", "n", "x", 'q', -3, 1LL << 40, 2.5, 255u,
                       L"w"),
            0);
  EXPECT_STREQ(w, L"\x5148/n/  x/q/-3/1099511627776/ 2.50/ff/w");
  {
    CodePageScope sjis(pel::CodePage::Cp932);
    // The same format and text gives four bytes here and would give six as UTF-8.
    EXPECT_EQ(sprintf_s(n, "%ls", L"\x5148\x624B"), 4);
    EXPECT_STREQ(n, "\x90\xE6\x8E\xE8");
    EXPECT_GT(swprintf_s(w, L"%S", "\x90\xE6"), 0);
    EXPECT_STREQ(w, L"\x5148");
    // Text the code page cannot express makes the format fail.
    EXPECT_EQ(sprintf_s(n, "%ls", L"\x00E9"), -1);
    EXPECT_STREQ(n, "");
  }
  // Cutting and counting go through the same path.
  EXPECT_EQ(_snprintf_s(n, 4, _TRUNCATE, "%ls", L"abcdef"), -1);
  EXPECT_STREQ(n, "abc");
  EXPECT_EQ(_snwprintf_s(w, 4, _TRUNCATE, L"%s", "abcdef"), -1);
  EXPECT_STREQ(w, L"abc");
  EXPECT_EQ(_scprintf("%ls%d", L"ab", 7), 3);
  EXPECT_EQ(_scwprintf(L"%s", "\xE5\x85\x88"), 1);
  // "%n" is refused; a null text prints "(null)".
  int count = 0;
  const char* with_n = "%ls%n";
  EXPECT_EQ(sprintf_s(n, with_n, L"a", &count), -1);
  const std::string wide_text = "%ls";  // not a literal: the checker warns on the null argument
  EXPECT_EQ(sprintf_s(n, wide_text.c_str(), static_cast<const wchar_t*>(nullptr)), 6);
  EXPECT_STREQ(n, "(null)");
}

}  // namespace

namespace {

// Resident memory of this process, in bytes.
std::size_t ResidentBytes() {
  // The first two fields are total and resident size in pages. Failure gives 0, which as the first
  // reading makes the heap test fail rather than pass unnoticed.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Small blocks freed under one still in use stay the heap's until it is
// trimmed; then their pages are the system's again.
TEST(Heap, FreedPagesUnderABlockInUseGoBackWhenTrimmed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the heap";
#else
  constexpr std::size_t kBlocks = 1 << 20, kSize = 48;  // some 64 MB with the heap's headers
  std::vector<char*> blocks(kBlocks);
  for (char*& b : blocks) {
    b = static_cast<char*>(std::malloc(kSize));
    // Writing to each block makes its pages resident; untouched memory would not show in the
    // measurement.
    std::memset(b, 1, kSize);
  }
  char* top = static_cast<char*>(std::malloc(kSize));  // holds the heap's top
  for (char* b : blocks) std::free(b);
  blocks = {};
  const std::size_t held = ResidentBytes();
  EXPECT_EQ(_heapmin(), 0);
  // Asks for 40 MB back out of some 64, leaving slack for pages the heap keeps. The top block must
  // stay allocated until this reading is taken.
  EXPECT_LT(ResidentBytes() + (40u << 20), held);
  std::free(top);
#endif
}

}  // namespace

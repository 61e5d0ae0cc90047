/*
 * Runs the path conversions, the wide-path file calls and fscanf_s, most of it against real files.
 * Each fixture test works in a fresh folder, where W and N name the same file in UTF-16 and in
 * native form. WriteNative and ReadNative go through plain stdio, so a fault in the calls under
 * test is not masked by using them on both sides. errno is cleared before a call whose errno is
 * checked, so an old value cannot pass.
 */
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/ScratchFolderTest.h"

namespace {

class FilesTest : public pel_test::ScratchFolderTest {
 protected:
  static bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
  }
};

TEST(PathToNative, ConvertsUtf16ToUtf8WithSlashes) {
  // The surrogate pair shows the arithmetic: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which takes
  // four UTF-8 bytes.
  struct Case {
    std::wstring in;
    std::string out;
  } cases[] = {
      {L"engine\\eva\\a.ovep", "engine/eva/a.ovep"},
      {L"/abs/x", "/abs/x"},
      {L"\x5c06\x68cb.ovr", "\xe5\xb0\x86\xe6\xa3\x8b.ovr"},                 // 将棋
      {L"\xff76", "\xef\xbd\xb6"},                                           // half-width katakana
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xf0\x9f\x98\x80"},  // surrogate pair
      {L"", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(pel::PathToNative(c.in.c_str(), out));
    EXPECT_EQ(out, c.out);
  }
}

TEST(PathToNative, RefusesLoneSurrogatesAndNull) {
  // Starts non-empty, so the first refusal proves that a failed conversion clears the output
  // rather than leaving it alone.
  std::string out = "x";
  std::wstring high{L'a', wchar_t(0xD800), L'b'};
  std::wstring low{wchar_t(0xDC00)};
  std::wstring high_at_end{L'a', wchar_t(0xDBFF)};
  for (const auto* p : {high.c_str(), low.c_str(), high_at_end.c_str()}) {
    EXPECT_FALSE(pel::PathToNative(p, out));
    EXPECT_TRUE(out.empty());
  }
  EXPECT_FALSE(pel::PathToNative(nullptr, out));
}

TEST(PathFromNative, DecodesUtf8AndMarksBadBytes) {
  EXPECT_EQ(pel::PathFromNative("\xe5\xb0\x86/a"), std::wstring(L"\x5c06/a"));
  EXPECT_EQ(pel::PathFromNative("\xf0\x9f\x98\x80"), (std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape.
  EXPECT_EQ(pel::PathFromNative("a\xff"
                                "b"),
            std::wstring(L"a\xfffd"
                         L"b"));
  // The two bytes of a cut sequence share one mark, and so does the overlong pair below.
  EXPECT_EQ(pel::PathFromNative("\xe5\xb0"), std::wstring(L"\xfffd"));
  EXPECT_EQ(pel::PathFromNative("\xc0\x80"), std::wstring(L"\xfffd"));  // overlong
  EXPECT_EQ(pel::PathFromNative(nullptr), std::wstring());
}

TEST_F(FilesTest, OpensJapaneseNamesAsUtf8) {
  std::wstring path = W("") + L"\x5c06\x68cb\\rec.txt";
  ASSERT_EQ(_wmkdir((W("") + L"\x5c06\x68cb").c_str()), 0);
  FILE* f = _wfsopen(path.c_str(), L"wb", _SH_DENYNO);
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  std::fclose(f);
  EXPECT_EQ(ReadNative("\xe5\xb0\x86\xe6\xa3\x8b/rec.txt"), "hello");
}

TEST_F(FilesTest, ModeTexts) {
  WriteNative("f.txt", "abc");
  // The file exists, so the mode alone decides. b or t may follow r, but not both, and doubled
  // letters are refused.
  struct Case {
    const wchar_t* mode;
    bool ok;
  } cases[] = {
      {L"r", true},   {L"rb", true},   {L"r+", true},   {L"r+b", true},  {L"rb+", true}, {L"rt", true},
      {L"ab", true},  {L"a+", true},   {L"wb", true},   {L"", false},    {L"b", false},  {L"x", false},
      {L"rr", false}, {L"rbb", false}, {L"rbt", false}, {L"r++", false}, {L"rx", false},
  };
  for (const auto& c : cases) {
    errno = 0;
    FILE* f = _wfsopen(W("f.txt").c_str(), c.mode, _SH_DENYNO);
    EXPECT_EQ(f != nullptr, c.ok) << "mode " << testing::PrintToString(std::wstring(c.mode));
    if (f != nullptr)
      std::fclose(f);
    else
      EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(_wfsopen(W("f.txt").c_str(), nullptr, _SH_DENYNO), nullptr);
}

TEST_F(FilesTest, AppendModeAddsToTheEnd) {
  WriteNative("log.txt", "one\n");
  FILE* f = _wfopen(W("log.txt").c_str(), L"a");
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  std::fclose(f);
  EXPECT_EQ(ReadNative("log.txt"), "one\ntwo\n");
}

TEST_F(FilesTest, MissingFileOrFolderGivesEnoent) {
  errno = 0;
  EXPECT_EQ(_wfsopen(W("none.txt").c_str(), L"rb", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(_wfsopen(W("no/dir/x.txt").c_str(), L"wb", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(_wfsopen(L"", L"rb", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesTest, FoldersAndRemoval) {
  EXPECT_EQ(_wmkdir(W("d").c_str()), 0);
  errno = 0;
  EXPECT_EQ(_wmkdir(W("d").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  // Parents are not created: x does not exist, so x\y fails, while d\e below works because d is
  // there.
  EXPECT_EQ(_wmkdir(W("x\\y").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_wmkdir(W("d\\e").c_str()), 0);
  EXPECT_TRUE(Exists(N("d/e")));
  EXPECT_EQ(_wrmdir(W("d/e").c_str()), 0);
  EXPECT_FALSE(Exists(N("d/e")));

  WriteNative("d/f", "1");
  EXPECT_EQ(_wremove(W("d/f").c_str()), 0);
  EXPECT_FALSE(Exists(N("d/f")));
  EXPECT_EQ(_wremove(W("d/f").c_str()), -1);
  WriteNative("d/g", "1");
  EXPECT_TRUE(DeleteFileW(W("d/g").c_str()));
  EXPECT_FALSE(DeleteFileW(W("d/g").c_str()));
}

TEST_F(FilesTest, RenameKeepsOrReplacesTheTarget) {
  WriteNative("a", "A");
  WriteNative("b", "B");
  errno = 0;
  // POSIX rename would silently replace b, but the Windows rule is to refuse. Both files must
  // survive the two refusals for the replacing move below to work.
  EXPECT_EQ(_wrename(W("a").c_str(), W("b").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadNative("b"), "B");
  EXPECT_FALSE(MoveFileExW(W("a").c_str(), W("b").c_str(), 0));
  EXPECT_EQ(ReadNative("b"), "B");

  EXPECT_TRUE(MoveFileExW(W("a").c_str(), W("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadNative("b"), "A");
  EXPECT_FALSE(Exists(N("a")));

  EXPECT_EQ(_wrename(W("b").c_str(), W("c").c_str()), 0);
  EXPECT_EQ(ReadNative("c"), "A");
}

TEST_F(FilesTest, SeekAndTellIn64Bits) {
  WriteNative("s", "0123456789");
  FILE* f = _wfopen(W("s").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  // Each digit equals its offset, so the character read tells the position: 3 + 2 = 5, then one
  // before the end is 9.
  EXPECT_EQ(_fseeki64(f, 3, SEEK_SET), 0);
  EXPECT_EQ(_ftelli64(f), 3);
  EXPECT_EQ(_fseeki64(f, 2, SEEK_CUR), 0);
  EXPECT_EQ(std::getc(f), '5');
  EXPECT_EQ(_fseeki64(f, -1, SEEK_END), 0);
  EXPECT_EQ(std::getc(f), '9');
  EXPECT_EQ(_fseeki64(f, -20, SEEK_SET), -1);
  std::fclose(f);
}

// fscanf_s over a file holding the given text.
class ScanTest : public FilesTest {
 protected:
  // Closes the stream of an earlier call before the file is rewritten. f_ keeps ownership, so
  // tests must not close the result.
  FILE* Open(const std::string& text) {
    if (f_ != nullptr) std::fclose(f_);
    WriteNative("scan", text);
    f_ = _wfopen(W("scan").c_str(), L"rb");
    return f_;
  }
  void TearDown() override {
    if (f_ != nullptr) std::fclose(f_);
    FilesTest::TearDown();
  }
  FILE* f_ = nullptr;
};

TEST_F(ScanTest, Integers) {
  // ret tells two failures apart: 0 when a character does not fit the conversion, EOF when the
  // input ends before one starts. after shows what was consumed: two blanks and 42 stop at 4 with
  // the newline unread, and %3d takes 123 of 12345.
  struct Case {
    std::string text;
    const char* fmt;
    int ret;
    long long value;
    long after;  // file offset after the scan
  } cases[] = {
      {"  42\n", "%d", 1, 42, 4},  {"-17x", "%d", 1, -17, 3}, {"+5", "%d", 1, 5, 2},
      {"abc", "%d", 0, 0, 0},      {"", "%d", EOF, 0, 0},     {"   \n", "%d", EOF, 0, 4},
      {"12345", "%3d", 1, 123, 3}, {"ff ", "%x", 1, 255, 2},  {"9000000000", "%lld", 1, 9000000000LL, 10},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(c.text), nullptr);
    long long v = 0;
    int iv = 0;
    // The pointer must match the conversion: %lld stores a long long, the others an int that is
    // widened afterwards.
    int r = std::string(c.fmt) == "%lld" ? fscanf_s(f_, c.fmt, &v) : fscanf_s(f_, c.fmt, &iv);
    if (std::string(c.fmt) != "%lld") v = iv;
    EXPECT_EQ(r, c.ret) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(std::ftell(f_), c.after) << c.text;
  }
}

TEST_F(ScanTest, FloatsWordsAndCharacters) {
  ASSERT_NE(Open(" -7 3.5e1 word, x2.25"), nullptr);
  int i = 0;
  float fl = 0;
  char word[8];
  char ch[2] = {0, 0};
  double d = 0;
  EXPECT_EQ(fscanf_s(f_, "%d %f %s", &i, &fl, word, unsigned(sizeof word)), 3);
  EXPECT_EQ(i, -7);
  EXPECT_FLOAT_EQ(fl, 35.0f);
  EXPECT_STREQ(word, "word,");
  // %c does not skip blanks by itself; the space in the format does.
  EXPECT_EQ(fscanf_s(f_, " %c%lf", ch, 1u, &d), 2);
  EXPECT_EQ(ch[0], 'x');
  EXPECT_DOUBLE_EQ(d, 2.25);
  EXPECT_EQ(fscanf_s(f_, "%f", &fl), EOF);
}

TEST_F(ScanTest, WordTooLongForTheBufferLeavesItEmpty) {
  ASSERT_NE(Open("abcdefgh rest"), nullptr);
  char word[4] = {'z', 'z', 'z', 'z'};
  // The word needs nine bytes and has four. The field is not counted, and the z filling shows that
  // the call itself wrote the terminator.
  EXPECT_EQ(fscanf_s(f_, "%s", word, 4u), 0);
  EXPECT_STREQ(word, "");
  // Exactly fitting is fine.
  ASSERT_NE(Open("abc"), nullptr);
  EXPECT_EQ(fscanf_s(f_, "%s", word, 4u), 1);
  EXPECT_STREQ(word, "abc");
}

TEST_F(ScanTest, LiteralsAndSuppression) {
  ASSERT_NE(Open("1,2;3"), nullptr);
  int a = 0, b = 0;
  EXPECT_EQ(fscanf_s(f_, "%d,%*d;%d", &a, &b), 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  ASSERT_NE(Open("1;2"), nullptr);
  // 1 is stored before the comma fails to match, so the count is 1 and the semicolon stays unread
  // for getc.
  EXPECT_EQ(fscanf_s(f_, "%d,%d", &a, &b), 1);
  EXPECT_EQ(std::getc(f_), ';');
}

TEST_F(ScanTest, UnsupportedConversionFailsLoudly) {
  ASSERT_NE(Open("abc"), nullptr);
  char buf[8];
  errno = 0;
  // A scan set is refused although abc would match it; a plain mismatch would return 0 instead.
  EXPECT_EQ(fscanf_s(f_, "%[a-z]", buf, 8u), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(fscanf_s(nullptr, "%d", &buf), EOF);
}

}  // namespace

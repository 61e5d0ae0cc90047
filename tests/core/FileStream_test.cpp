/*
 * Checks the file streams against real files in a scratch folder, from opening and seeking to text
 * reads and saves that replace a file. WriteNative and ReadNative handle the file outside the
 * stream, so a fault in the stream's reading cannot hide one in its writing. W gives the wide path
 * the streams take, N the narrow one for the same file. Windows cut by SubStream, and clones,
 * share one open file while each keeps its own position. The code page and the flush hook outlive
 * a single call, so a test that changes one puts the previous value back.
 */
#include "core/VTR_Core_FileStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_MemoryStream.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "tests/core/FullDiskChild.h"
#include "tests/platform/ScratchFolderTest.h"

using VTR::Core::FileStream;
using VTR::Core::FileStreamCell;
using VTR::Core::MemoryStream;
using VTR::Core::String;
using VTR::Core::StringBuffer;

namespace {

using FileStreamTest = pel_test::ScratchFolderTest;

// The low four bits choose the access: 1 to 6 give r, w, a, r+, w+ and a+, other values give no
// letter. A 1 in bits 4-7 adds "b", a 2 or 3 there adds nothing. So 274, which is 256 + 16 + 2,
// reads "wb", and 0x1F keeps its "b" although access 15 is unknown.
TEST(FileStreamMode, ModeTexts) {
  struct Case {
    unsigned mode;
    const wchar_t* text;
  } cases[] = {
      {1, L"r"},   {2, L"w"},    {3, L"a"},    {4, L"r+"},   {5, L"w+"}, {6, L"a+"}, {17, L"rb"},  {18, L"wb"},
      {19, L"ab"}, {274, L"wb"}, {0x31, L"r"}, {0x21, L"r"}, {7, L""},   {0, L""},   {0x1F, L"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileStream::ModeText(c.mode), c.text) << c.mode;
}

TEST_F(FileStreamTest, MissingFileFailsWithOneDebugLine) {
  std::wstring path = W("none.bin");
  {
    // The capture lives only in this block, so the count of one covers this Open alone and not the
    // constructor call further down.
    pel::DebugCapture cap;
    FileStream s;
    EXPECT_FALSE(s.Open(path.c_str(), 17, 64));
    EXPECT_FALSE(s.IsOpen());
    // An assertion that ends the test, because the next line indexes the first text.
    ASSERT_EQ(cap.Texts().size(), 1u);
    EXPECT_EQ(cap.Texts()[0], "FileStream Error : path(" + N("none.bin") + "), mode(rb)\n");
  }
  // The constructor has no result to return, so the same failure that Open reports as false
  // arrives as an exception, with the debug line still written.
  pel::DebugCapture cap;
  try {
    FileStream s(path.c_str(), 17, 64);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "FileStream Error");
  }
  EXPECT_NE(cap.Joined().find("FileStream Error : path("), std::string::npos);
}

// The path goes into the debug line as data. Were it used as a format, %s and %n would read or
// write through arguments that do not exist.
TEST_F(FileStreamTest, PercentInAPathIsPrintedAsItIs) {
  pel::DebugCapture cap;
  FileStream s;
  EXPECT_FALSE(s.Open(W("100%s%d%n.bin").c_str(), 1, 64));
  ASSERT_EQ(cap.Texts().size(), 1u);
  EXPECT_NE(cap.Texts()[0].find("100%s%d%n.bin), mode(r)"), std::string::npos);
}

TEST_F(FileStreamTest, UnknownAccessFails) {
  // The file exists, so the failed open below can only come from access 7, which has no mode text.
  WriteNative("f", "x");
  pel::DebugCapture cap;
  FileStream s;
  EXPECT_FALSE(s.Open(W("f").c_str(), 7, 64));
  EXPECT_EQ(cap.Texts().size(), 1u);
  EXPECT_TRUE(s.Open(W("f").c_str(), 0x31, 64));  // "r": the 3 in bits 4-7 adds nothing
}

TEST_F(FileStreamTest, CreatesMissingFoldersOnWrite) {
  // Backslashes separate folders just as slashes do, and a doubled separator counts as one. The
  // third row also finds a/b already made by the first, so existing folders must not end the open.
  struct Case {
    std::string rel;  // under the test folder
    std::string native;
  } cases[] = {
      {"a/b/c/file.bin", "a/b/c/file.bin"},
      {"x\\y\\file.bin", "x/y/file.bin"},
      {"a/b/d//file.bin", "a/b/d/file.bin"},
  };
  for (const auto& c : cases) {
    // 274 is 18 ("wb") plus 256, the bit that asks for missing folders to be made.
    FileStream s(W(c.rel).c_str(), 274, 64);
    EXPECT_EQ(s.Write("data", 4), 4);
    // Closed before the check, since written bytes may still sit in the stream's buffer and not in
    // the file.
    s.Close();
    EXPECT_EQ(ReadNative(c.native), "data") << c.rel;
  }
  // Absolute paths start with a separator: the empty first component must
  // not stop the folders from being made.
  ASSERT_EQ(dir_[0], '/');
  FileStream abs(W("p/q/r.bin").c_str(), 274, 64);
  EXPECT_TRUE(abs.IsOpen());
  // Without the folder bit nothing is created.
  pel::DebugCapture cap;
  FileStream plain;
  EXPECT_FALSE(plain.Open(W("m/n.bin").c_str(), 18, 64));
  struct stat st;
  // Looks for the folder itself, not the file: a failed open must not leave an empty "m" behind.
  EXPECT_NE(::stat(N("m").c_str(), &st), 0);
  // A file where a folder should be ends the open as failed.
  WriteNative("blocker", "x");
  EXPECT_FALSE(plain.Open(W("blocker/sub/f.bin").c_str(), 274, 64));
}

TEST_F(FileStreamTest, AppendKeepsWhatWasThere) {
  WriteNative("log.txt", "one\n");
  // 3 is "a" and 19 is "ab". The stream is destroyed at the end of each pass, so the second one
  // has to find the first one's line already in the file and add after it.
  for (unsigned mode : {3u, 19u}) {
    FileStream s(W("log.txt").c_str(), mode, 64);
    s.WriteText("two\n");
  }
  EXPECT_EQ(ReadNative("log.txt"), "one\ntwo\ntwo\n");
}

TEST_F(FileStreamTest, WriteThenReadBack) {
  {
    FileStream w(W("rec.bin").c_str(), 18, 64);
    EXPECT_EQ(w.Write("0123456789", 10), 10);
    // The end of an owning stream follows the file as it grows: 10 after the first write, 12 after
    // the second.
    EXPECT_EQ(w.GetEnd(), 10u);
    EXPECT_EQ(w.Tell(), 10u);
    EXPECT_EQ(w.Write("AB", 2), 2);
    EXPECT_EQ(w.Size(), 12u);
    w.SeekSet(0);
    EXPECT_EQ(w.Write("x", 1), 1);  // overwrites at the file's offset
  }
  EXPECT_EQ(ReadNative("rec.bin"), "x123456789AB");
  FileStream r(W("rec.bin").c_str(), 17, 64);
  EXPECT_EQ(r.Size(), 12u);
  EXPECT_EQ(r.GetEnd(), 12u);
  char buf[16] = {};
  r.SeekSet(8);
  // Only 12 - 8 = 4 bytes are left, so the read is short. At the very end it gives 0, not the -1
  // of a failure.
  EXPECT_EQ(r.Read(buf, 10), 4);
  EXPECT_EQ(std::string(buf, 4), "89AB");
  EXPECT_EQ(r.Tell(), 12u);
  EXPECT_EQ(r.Read(buf, 10), 0);
}

// The rows build on one another, each seek starting where the last one ended: 3, then 3 + 2 = 5,
// then 10 - 3 = 7. Going past the end is allowed (10 + 4 = 14), while a target before the start or
// an unknown origin returns -1 and leaves the position at 14.
TEST_F(FileStreamTest, SeeksOfTheOwningStreamGoStraightToTheFile) {
  WriteNative("s", "0123456789");
  FileStream s(W("s").c_str(), 17, 64);
  struct Case {
    std::int64_t offset;
    int origin;
    std::int64_t result;
    std::uint64_t tell;
  } cases[] = {
      {3, 0, 0, 3}, {2, 1, 0, 5}, {-3, 2, 0, 7}, {0, 2, 0, 10}, {4, 2, 0, 14}, {-20, 0, -1, 14}, {1, 9, -1, 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    EXPECT_EQ(s.Tell(), c.tell) << c.offset << " " << c.origin;
  }
  EXPECT_EQ(s.SeekEnd(-3), 0);
  char b = 0;
  EXPECT_EQ(s.Read(&b, 1), 1);
  EXPECT_EQ(b, '7');
}

// A cell counts its position from its own start, so the valid range here is 0 to 6, with GetEnd
// one past the last byte. Targets outside are pulled to the nearer edge and the seek still returns
// 0, unlike on the owning stream. INT64_MIN checks that the sum does not wrap round. An unknown
// origin, 5 in the last row, leaves the position at 4.
TEST_F(FileStreamTest, CellSeeksStayInTheirWindow) {
  WriteNative("s", "0123456789");
  FileStream s(W("s").c_str(), 17, 64);
  auto cell = s.SubStream(2, 6);  // bytes 2..7
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->GetBegin(), 2u);
  EXPECT_EQ(cell->GetEnd(), 8u);
  struct Case {
    std::int64_t start, offset;
    int origin;
    std::uint64_t tell;
  } cases[] = {
      {0, 3, 0, 3},  {0, -1, 0, 0}, {0, 99, 0, 6}, {0, INT64_MIN, 0, 0}, {2, 1, 1, 3}, {2, -5, 1, 0},
      {2, 50, 1, 6}, {0, 3, 2, 6},  {0, -3, 2, 3}, {0, -99, 2, 0},       {0, 0, 2, 6}, {4, 1, 5, 4},
  };
  for (const auto& c : cases) {
    // Sets the start for each row, so these rows do not depend on their order.
    cell->SeekSet(c.start);
    EXPECT_EQ(cell->Seek(c.offset, c.origin), 0);
    EXPECT_EQ(cell->Tell(), c.tell) << c.start << " " << c.offset << " " << c.origin;
  }
  char buf[16] = {};
  // Position 6 - 3 = 3 in the window is file offset 2 + 3 = 5, and the read stops at the window's
  // end although the file goes on with "89".
  cell->SeekEnd(-3);
  EXPECT_EQ(cell->Read(buf, 10), 3);
  EXPECT_EQ(std::string(buf, 3), "567");
  EXPECT_EQ(cell->Tell(), 6u);
  EXPECT_EQ(cell->Read(buf, 10), 0);
}

TEST_F(FileStreamTest, SubStreamsShareTheFileButNotThePosition) {
  WriteNative("s", "0123456789");
  FileStream s(W("s").c_str(), 20, 64);  // "r+b"
  // The length is cut to what the file holds: from 2, a request for 100 ends at 10. A start past
  // the end gives an empty window rather than no stream.
  auto wide = s.SubStream(2, 100);
  EXPECT_EQ(wide->GetBegin(), 2u);
  EXPECT_EQ(wide->GetEnd(), 10u);
  auto past = s.SubStream(20, 5);
  EXPECT_EQ(past->Size(), 0u);
  char b = 0;
  EXPECT_EQ(past->Read(&b, 1), 0);

  auto cell = s.SubStream(4, 3);
  EXPECT_EQ(cell->Write("ABCDE", 5), 3);  // a cell never grows its window
  EXPECT_EQ(cell->Tell(), 3u);
  // Offsets into a cell count from that cell, so 1 here is file offset 4 + 1 = 5. The 'B' read
  // back was written through the outer cell, with no close in between.
  auto inner = cell->SubStream(1, 1);
  EXPECT_EQ(inner->GetBegin(), 5u);
  EXPECT_EQ(inner->GetEnd(), 6u);
  EXPECT_EQ(inner->Read(&b, 1), 1);
  EXPECT_EQ(b, 'B');

  s.SeekSet(0);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 16), 10);
  EXPECT_EQ(std::string(buf, 10), "0123ABC789");

  // Cells keep the file open after the owner lets go.
  EXPECT_EQ(s.Close(), 0);
  // Closing a stream that is already closed is no failure.
  EXPECT_EQ(s.Close(), 0);
  EXPECT_FALSE(s.IsOpen());
  wide->SeekSet(0);
  EXPECT_EQ(wide->Read(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "23");
  // With no file open there is nothing to share, so the result is null and not an empty cell.
  FileStream closed;
  EXPECT_FALSE(closed.SubStream(0, 1));
}

// A clone takes over the position, here 2, but not the path. It also keeps the file open by
// itself: the original is destroyed before the clone reads.
TEST_F(FileStreamTest, ClonesShareTheFile) {
  WriteNative("s", "abcdef");
  auto s = std::make_shared<FileStream>(W("s").c_str(), 17, 64);
  s->SeekSet(2);
  auto c = std::static_pointer_cast<FileStream>(s->Clone());
  EXPECT_TRUE(c->Path().empty());
  EXPECT_EQ(c->Tell(), 2u);
  s.reset();
  char buf[4] = {};
  EXPECT_EQ(c->Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  // The cell being cloned is a temporary, gone after this statement, so the clone has to hold the
  // window 1 to 3 and the file on its own.
  auto cellClone = std::static_pointer_cast<FileStreamCell>(c->SubStream(1, 2)->Clone());
  EXPECT_EQ(cellClone->GetBegin(), 1u);
  EXPECT_EQ(cellClone->Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "bc");
}

TEST_F(FileStreamTest, WholeFilesThroughMemory) {
  // The \r\n and the multi-byte character would show any translation of line ends or text; the
  // copy must match byte for byte.
  std::string content = "line 1\r\nline \xe5\xb0\x86\n";
  WriteNative("in.txt", content);
  FileStream in(W("in.txt").c_str(), 17, 64);
  MemoryStream mem;
  EXPECT_EQ(in.WriteTo(mem), static_cast<std::int64_t>(content.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.BeginPointer()), mem.Size()), content);

  FileStream out(W("out.txt").c_str(), 18, 64);
  // The memory stream is not rewound after being filled, yet its whole content goes out.
  EXPECT_EQ(mem.WriteTo(out), static_cast<std::int64_t>(content.size()));
  out.Close();
  EXPECT_EQ(ReadNative("out.txt"), content);

  // Nothing to copy is a count of 0, not an error.
  FileStream empty(W("empty").c_str(), 18, 64);
  MemoryStream m2;
  EXPECT_EQ(empty.WriteTo(m2), 0);
}

TEST_F(FileStreamTest, TextWritesHaveNoTerminator) {
  {
    FileStream s(W("t").c_str(), 18, 64);
    EXPECT_EQ(s.WriteText("ab"), 2);
    // Each wide character goes out as two bytes, the low one first, so two of them count 4. The
    // literal is split because "c" is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(s.WriteText(L"\x5c06"
                          L"c"),
              4);
    EXPECT_EQ(s.WriteText(""), 0);
    EXPECT_EQ(s.WriteText(static_cast<const char*>(nullptr)), 0);
  }
  // The length is given because the text ends in a zero byte, the high half of the wide "c", which
  // would otherwise end the string early.
  EXPECT_EQ(ReadNative("t"), std::string("ab\x06\x5c"
                                         "c\0",
                                         6));
}

// The result counts the bytes consumed, leading blanks and line ends included: "  42" is 4, "\n-7"
// is 3, " 3.25" is 5. When no number follows, the blanks are still used up but the variable keeps
// its old value.
TEST_F(FileStreamTest, NumberReads) {
  WriteNative("n", "  42\n-7 3.25 x");
  FileStream s(W("n").c_str(), 1, 64);
  int v = 0;
  EXPECT_EQ(s.ReadInt(&v), 4);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(s.Tell(), 4u);
  EXPECT_EQ(s.ReadIntW(&v), 3);
  EXPECT_EQ(v, -7);
  float f = 0;
  EXPECT_EQ(s.ReadFloat(&f), 5);
  EXPECT_FLOAT_EQ(f, 3.25f);
  EXPECT_EQ(s.ReadInt(&v), 1);  // blank consumed, 'x' is no number
  EXPECT_EQ(v, -7);
  EXPECT_EQ(s.ReadInt(nullptr), -1);
  char word[4];
  // The 'x' is still there, so neither the failed number read nor the null call above has consumed
  // it.
  EXPECT_EQ(s.ReadText(word, sizeof word, false), 1);
  EXPECT_EQ(s.ReadInt(&v), -1);  // end of file
  EXPECT_EQ(s.ReadFloatW(&f), -1);
}

TEST_F(FileStreamTest, TextIntoAFixedArray) {
  WriteNative("t", "first line\n   word  second\nlast");
  FileStream s(W("t").c_str(), 1, 64);
  char line[64];
  EXPECT_EQ(s.ReadText(line, sizeof line, true), 11);
  EXPECT_STREQ(line, "first line\n");
  // A word after blanks: the count is the characters stored, not the bytes
  // the read moved over.
  char word[64];
  EXPECT_EQ(s.ReadText(word, sizeof word, false), 4);
  EXPECT_STREQ(word, "word");
  // 11 bytes of the first line, 3 blanks and the 4 letters make 18.
  EXPECT_EQ(s.Tell(), 18u);
  // A small array takes what fits and stays terminated.
  char small[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(s.ReadText(small, sizeof small, false), 3);
  EXPECT_STREQ(small, "sec");
  // Only the line end is left: the "ond" that did not fit into the small array was consumed along
  // with the word, not kept for the next read.
  EXPECT_EQ(s.ReadText(line, sizeof line, true), 1);
  EXPECT_STREQ(line, "\n");
  EXPECT_EQ(s.ReadText(line, sizeof line, true), 4);
  EXPECT_STREQ(line, "last");
  // At the end of the file the array is emptied, so a caller who ignores the -1 does not see the
  // previous line again.
  EXPECT_EQ(s.ReadText(line, sizeof line, true), -1);
  EXPECT_STREQ(line, "");
  // A size of 0 leaves no room even for the terminator.
  EXPECT_EQ(s.ReadText(line, 0, true), -1);
}

TEST_F(FileStreamTest, LongLinesComeInPieces) {
  std::string big(20000, 'z');
  WriteNative("t", big + "\nend\n");
  FileStream s(W("t").c_str(), 1, 64);
  // Larger than the stream's own limit, so the cut comes from kTextBufferSize and not from the
  // caller's array.
  std::vector<char> buf(FileStreamCell::kTextBufferSize + 100);
  std::int64_t total = 0;
  int pieces = 0;
  for (;;) {
    std::int64_t n = s.ReadText(buf.data(), buf.size(), true);
    // A failure has to end the test here, because the loop itself stops only at a line end.
    ASSERT_GE(n, 0);
    EXPECT_LT(n, static_cast<std::int64_t>(FileStreamCell::kTextBufferSize));
    total += n;
    ++pieces;
    if (buf[static_cast<std::size_t>(n) - 1] == '\n') break;
  }
  // 20000 letters and the line end, with nothing lost at the cut. Two pieces are enough only while
  // kTextBufferSize is at least 10002, so a smaller value changes the count below.
  EXPECT_EQ(total, 20001);
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(s.ReadText(buf.data(), buf.size(), true), 4);
}

// The wide names must reach the file system as UTF-8, which the byte strings in the check spell
// out: U+5C06 becomes e5 b0 86.
TEST_F(FileStreamTest, JapanesePaths) {
  std::wstring path = W("") + L"\x68cb\x8b5c/\x5c06.bin";
  {
    FileStream s(path.c_str(), 274, 64);
    s.Write("k", 1);
  }
  EXPECT_EQ(ReadNative("\xe6\xa3\x8b\xe8\xad\x9c/\xe5\xb0\x86.bin"), "k");
}

// Selects a code page for one test and restores the previous one.
class CodePageScope {
 public:
  // The old page is read in the initializer, before the body sets the new one; the other way round
  // the destructor would restore the wrong page.
  explicit CodePageScope(pel::CodePage page) : old_(pel::CurrentCodePage()) { pel::SetCodePage(page); }
  ~CodePageScope() { pel::SetCodePage(old_); }

 private:
  pel::CodePage old_;
};

TEST_F(FileStreamTest, TextIntoStringObjects) {
  WriteNative("t", "  alpha beta\nsecond line\n");
  FileStream s(String(W("t").c_str()), 1, 64);
  StringBuffer word("old");
  // With a string object the count is the bytes the read moved over, 2 blanks and 5 letters,
  // whereas a fixed array reports the characters stored. The blank after the word stays for the
  // next read.
  EXPECT_EQ(s.ReadText(word, false), 7);
  EXPECT_EQ(word.Str(), "alpha");
  StringBuffer line;
  EXPECT_EQ(s.ReadText(line, true), 6);
  EXPECT_EQ(line.Str(), " beta\n");
  EXPECT_EQ(s.ReadText(line, true), 12);
  EXPECT_EQ(line.Str(), "second line\n");
  EXPECT_EQ(s.ReadText(line, true), -1);
  EXPECT_EQ(line.Str(), "second line\n");  // left as it was
  String w(L"old");
  EXPECT_EQ(s.ReadText(w, false), -1);
  EXPECT_EQ(w.Str(), L"old");
}

TEST_F(FileStreamTest, WideTextInUtf8) {
  CodePageScope page(pel::CodePage::Utf8);
  // 将棋 (3 bytes each), a four-byte character, then an invalid byte.
  WriteNative("t", " \xe5\xb0\x86\xe6\xa3\x8b \xf0\x9f\x98\x80x\xff\nnext");
  FileStream s(W("t").c_str(), 1, 64);
  String word;
  // Counts bytes of the file, not characters: 1 blank and twice 3 bytes make 7, for a word of two
  // characters.
  EXPECT_EQ(s.ReadText(word, false), 7);
  EXPECT_EQ(word.Str(), L"\x5c06\x68cb");
  String line;
  // 1 + 4 + 1 + 1 + 1 = 8 bytes. The four-byte character becomes a surrogate pair, and the invalid
  // byte turns into U+FFFD instead of ending the read.
  EXPECT_EQ(s.ReadText(line, true), 8);
  EXPECT_EQ(line.Str(), (std::wstring{L' ', wchar_t(0xD83D), wchar_t(0xDE00), L'x', wchar_t(0xFFFD), L'\n'}));
  wchar_t small[3];
  // Room for two units and the terminator. The rest of "next" is dropped, so the following read is
  // already at the end of the file and empties the array.
  EXPECT_EQ(s.ReadText(small, 3, true), 2);
  EXPECT_EQ(std::wstring(small), L"ne");
  EXPECT_EQ(s.ReadText(small, 3, true), -1);
  EXPECT_EQ(small[0], L'\0');
}

TEST_F(FileStreamTest, WideTextInShiftJis) {
  CodePageScope page(pel::CodePage::Cp932);
  // 将棋 in Shift_JIS; the second byte of 0x8B 0x5C is a backslash in ASCII.
  WriteNative("t", "\x8f\xab\x8a\xfb \x8b\x5c\n");
  FileStream s(W("t").c_str(), 1, 64);
  String word;
  EXPECT_EQ(s.ReadText(word, false), 4);
  EXPECT_EQ(word.Str(), L"\x5c06\x68cb");
  String line;
  // The blank, two bytes for one character and the line end. The 0x5C must be taken as the second
  // half of its pair and not as a character of its own.
  EXPECT_EQ(s.ReadText(line, true), 4);
  EXPECT_EQ(line.Str(), L" \x6b3a\n");
}

TEST_F(FileStreamTest, WideLinesAreCutAtTheBufferSize) {
  CodePageScope page(pel::CodePage::Utf8);
  std::string text;
  for (int i = 0; i < 8190; ++i) text += 'a';
  text += "\xf0\x9f\x98\x80";  // a pair that no longer fits beside 8190 units
  text += "\n";
  WriteNative("t", text);
  FileStream s(W("t").c_str(), 1, 64);
  String line;
  // The cut falls before the pair, not between its halves. The next read then takes the 4 bytes
  // and the line end, 5 in all, as 3 units.
  EXPECT_EQ(s.ReadText(line, true), 8190);
  EXPECT_EQ(line.Length(), 8190u);
  EXPECT_EQ(s.ReadText(line, true), 5);
  EXPECT_EQ(line.Length(), 3u);
}

TEST_F(FileStreamTest, StringObjectsAsText) {
  {
    FileStream s(W("t").c_str(), 18, 64);
    EXPECT_EQ(s.WriteText(StringBuffer("ab")), 2);
    EXPECT_EQ(s.WriteText(String(L"\x5c06")), 2);
  }
  EXPECT_EQ(ReadNative("t"), "ab\x06\x5c");
  MemoryStream m;
  m.WriteText(StringBuffer("xy"));
  m.WriteText(String(L"z"));
  // Unlike a file, the memory stream counts a terminator in its size: x, y, then z as two bytes,
  // then two zero bytes. Nothing stands between the two texts.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.BeginPointer()), m.Size()), std::string("xyz\0\0\0", 6));
  FileStream opened;
  EXPECT_TRUE(opened.Open(String(W("t").c_str()), 17, 64));
  EXPECT_EQ(opened.Size(), 4u);
}

TEST_F(FileStreamTest, FixedArrayNeverTakesHalfACharacter) {
  // One line in UTF-8 and one in Shift_JIS; the code page in force has to match the line being
  // read, or the character bounds would be found in the wrong places.
  WriteNative("t", "\xe5\xb0\x86\xe6\xa3\x8b\n\x8f\xab\x8a\xfb\n");
  FileStream s(W("t").c_str(), 1, 64);
  char small[6];
  {
    CodePageScope page(pel::CodePage::Utf8);
    // Of 6 bytes one is for the terminator. The first character takes 3 of the other 5, and a
    // second would need 6. What did not fit is dropped, so the next read begins with the second
    // line.
    EXPECT_EQ(s.ReadText(small, sizeof small, false), 3);  // 将 fits, 棋 would not
    EXPECT_STREQ(small, "\xe5\xb0\x86");
  }
  CodePageScope page(pel::CodePage::Cp932);
  char four[4];
  // The same in pairs: 3 usable bytes hold one two-byte character, and the spare byte stays
  // unused.
  EXPECT_EQ(s.ReadText(four, sizeof four, false), 2);
  EXPECT_STREQ(four, "\x8f\xab");
}

}  // namespace

// A full disk, as the file size limit makes it: no write error may be
// lost on the way, and a replacing save keeps the old file whole.
TEST_F(FileStreamTest, AFullDiskIsAFailureEverywhere) {
  const std::string payload(4000, 'n');
  // Write: the bytes sit in the C buffer until the flush, which fails.
  EXPECT_EQ(testdisk::SaveOnFullDisk(100,
                                     [&] {
                                       FileStream f(W("full.bin").c_str(), 18, 64);
                                       const bool wrote = f.Write(payload.data(), 10) == 10;  // fits
                                       const bool refused = f.Write(payload.data(), 200) == -1;
                                       // The failure is remembered after the failed write, and
                                       // Close reports it once more, so a caller who checks only
                                       // the close still learns of it.
                                       const bool kept = f.WriteFailed();
                                       return wrote && refused && kept && f.Close() == -1;
                                     }),
            testdisk::Result::Saved);
  // A cell over the file fails the same way.
  WriteNative("cell.bin", std::string(400, 'o'));
  EXPECT_EQ(testdisk::SaveOnFullDisk(100,
                                     [&] {
                                       // "r+b" keeps the 400 bytes that "wb" would cut away. The
                                       // window 50 to 350 lies inside them, so the cell's own
                                       // bound does not shorten the write and only the limit can
                                       // stop it.
                                       FileStream f(W("cell.bin").c_str(), 0x14, 64);  // "r+b"
                                       auto cell = f.SubStream(50, 300);
                                       return cell->Write(payload.data(), 300) == -1 && f.WriteFailed();
                                     }),
            testdisk::Result::Saved);

  WriteNative("old.bin", "the old content");
  // Here the function returns the save's own result, so Failed is the outcome wanted.
  EXPECT_EQ(testdisk::SaveOnFullDisk(
                100, [&] { return VTR::Core::SaveFileReplacing(W("old.bin").c_str(), payload.data(), 4000, false); }),
            testdisk::Result::Failed);
  EXPECT_EQ(ReadNative("old.bin"), "the old content");
  EXPECT_EQ(ReadNative("old.bin.tmp"), "<missing>");
  // With room it replaces the file whole.
  ASSERT_TRUE(VTR::Core::SaveFileReplacing(W("old.bin").c_str(), payload.data(), 4000, false));
  EXPECT_EQ(ReadNative("old.bin"), payload);
  EXPECT_EQ(ReadNative("old.bin.tmp"), "<missing>");
  // Into a missing folder only when asked to make it.
  EXPECT_FALSE(VTR::Core::SaveFileReplacing(W("new/a.bin").c_str(), "x", 1, false));
  EXPECT_TRUE(VTR::Core::SaveFileReplacing(W("new/a.bin").c_str(), "x", 1, true));
  EXPECT_EQ(ReadNative("new/a.bin"), "x");
}

// Every replacing save pushes the temporary file to the disk before the
// rename and the folder after it; a flush that fails fails the save, and a
// failed file flush leaves the old file as it was.
TEST_F(FileStreamTest, AReplacingSaveFlushesFileThenFolder) {
  struct Seen {
    bool folder;
    std::string path;
  };
  std::vector<Seen> seen;
  int failAt = -1;  // the index of the flush to fail
  pel::FlushHook previous = pel::SetFlushHook([&](const pel::FlushCall& call) {
    seen.push_back(Seen{call.folder, call.path});
    // The call is recorded first, so its index is the size less one. With failAt at -1 no index
    // matches and every flush succeeds.
    return static_cast<int>(seen.size()) - 1 != failAt;
  });

  WriteNative("set.bin", "old bytes");
  ASSERT_TRUE(VTR::Core::SaveFileReplacing(W("set.bin").c_str(), "new bytes", 9, false));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].folder);
  EXPECT_EQ(seen[0].path, N("set.bin.tmp")) << "the temporary file, before the rename";
  EXPECT_TRUE(seen[1].folder);
  EXPECT_EQ(seen[1].path, dir_) << "the folder, after the rename";
  EXPECT_EQ(ReadNative("set.bin"), "new bytes");

  const struct {
    int failAt;
    const char* left;  // what set.bin holds after the failed save
  } cases[] = {
      {0, "new bytes"},    // the file's flush: nothing renamed
      {1, "newer bytes"},  // the folder's flush: renamed, but not known to be on the disk
  };
  for (const auto& c : cases) {
    // The second case renames its new file into place, so the starting content is written afresh.
    // Clearing the list also restarts the indexes that failAt refers to.
    WriteNative("set.bin", "new bytes");
    seen.clear();
    failAt = c.failAt;
    EXPECT_FALSE(VTR::Core::SaveFileReplacing(W("set.bin").c_str(), "newer bytes", 11, false)) << c.failAt;
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.failAt + 1)) << "no flush after the failed one";
    EXPECT_EQ(ReadNative("set.bin"), c.left) << c.failAt;
    // The temporary file is gone either way: removed when its flush fails, renamed when only the
    // folder's flush does.
    EXPECT_EQ(ReadNative("set.bin.tmp"), "<missing>") << c.failAt;
  }

  // A device is written in place: no temporary file, nothing to flush.
  seen.clear();
  failAt = -1;
  EXPECT_TRUE(VTR::Core::SaveFileReplacing(L"/dev/null", "x", 1, false));
  EXPECT_TRUE(seen.empty());
  // The hook refers to this test's local variables, so it must not stay set once they are gone.
  pel::SetFlushHook(previous);
}

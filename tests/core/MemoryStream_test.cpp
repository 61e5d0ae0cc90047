/*
 * Checks three layers: a plain byte buffer addressed by offset, a window with a position over a
 * buffer, and a stream whose bytes can grow. Reads, writes, insertions and erasures on the window
 * and the stream start at the position and move it, so each step in a test relies on where the one
 * before stopped. The helpers turn buffers and streams into strings, zero bytes included, for
 * comparison.
 */
#include "core/VTR_Core_MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using VTR::Core::Buffer_i;
using VTR::Core::BufferSegment;
using VTR::Core::DefaultBuffer;
using VTR::Core::MemoryStream;
using VTR::Core::MemoryStreamCell;

namespace {

std::string Bytes(const Buffer_i& b) {
  const auto* p = static_cast<const char*>(b.Data());
  return std::string(p, p + b.Size());
}

std::shared_ptr<DefaultBuffer> BufferOf(const std::string& s) {
  auto b = std::make_shared<DefaultBuffer>(s.size());
  // memcpy needs valid pointers even for zero bytes, and an empty buffer need not have one.
  if (!s.empty()) std::memcpy(b->Data(), s.data(), s.size());
  return b;
}

// Takes the whole window from begin to end, wherever the position is.
std::string StreamBytes(const MemoryStreamCell& s) {
  return std::string(reinterpret_cast<const char*>(s.BeginPointer()), reinterpret_cast<const char*>(s.EndPointer()));
}

// Requests are cut to the bytes that exist and the count tells how many were handled: writing
// three bytes at offset 2 of 4 stores two. An offset at or past the end gives 0, and the size
// never changes.
TEST(DefaultBuffer, ReadAndWriteStayWithinTheBytes) {
  auto b = BufferOf("abcd");
  char dst[8] = {};
  EXPECT_EQ(b->ReadAt(2, dst, 5), 2);
  EXPECT_EQ(std::string(dst, 2), "cd");
  EXPECT_EQ(b->ReadAt(4, dst, 1), 0);
  EXPECT_EQ(b->ReadAt(99, dst, 1), 0);
  EXPECT_EQ(b->WriteAt(6, "x", 1), 0);
  EXPECT_EQ(b->WriteAt(2, "XYZ", 3), 2);
  EXPECT_EQ(Bytes(*b), "abXY");
  EXPECT_EQ(b->Size(), 4u);
}

TEST(DefaultBuffer, InsertEraseAndSegments) {
  auto b = BufferOf("abcd");
  EXPECT_EQ(b->InsertAt(1, "XY", 2), 2);
  EXPECT_EQ(Bytes(*b), "aXYbcd");
  EXPECT_EQ(b->InsertAt(100, "!", 1), 1);
  EXPECT_EQ(Bytes(*b), "aXYbcd!");
  // Inserting a copy of our own bytes, which the insertion moves.
  b->Reserve(b->Size());
  EXPECT_EQ(b->InsertAt(0, b->Data(), 3), 3);
  EXPECT_EQ(Bytes(*b), "aXYaXYbcd!");

  char cut[4] = {};
  // The end offset is exclusive, so 1 to 3 removes two bytes, which are copied out first.
  EXPECT_EQ(b->EraseRange(1, 3, cut), 2);
  EXPECT_EQ(std::string(cut, 2), "XY");
  EXPECT_EQ(Bytes(*b), "aaXYbcd!");
  EXPECT_EQ(b->EraseRange(6, 100, nullptr), 2);  // the end is kept within the bytes
  EXPECT_EQ(Bytes(*b), "aaXYbc");
  EXPECT_EQ(b->EraseRange(5, 2, nullptr), 0);
  EXPECT_EQ(Bytes(*b), "aaXYbc");

  BufferSegment segs[] = {{2, "12", 0}, {3, "345", 4}, {1, "9", 50}};
  std::vector<std::int64_t> results{7, 7, 7, 7, 7};
  // The sums are bytes asked for and bytes written: 2+3+1 = 6, but 2+2+0 = 4, as offset 4 of 6 has
  // room for two and offset 50 for none. The results vector is cut to one entry per segment.
  auto sums = b->WriteSegments(segs, 3, &results);
  EXPECT_EQ(sums.first, 6u);
  EXPECT_EQ(sums.second, 4u);
  EXPECT_EQ(results, (std::vector<std::int64_t>{2, 2, 0}));
  EXPECT_EQ(Bytes(*b), "12XY34");
  EXPECT_EQ(b->WriteSegments(segs, 1, nullptr), (std::pair<std::uint64_t, std::uint64_t>{2, 2}));
}

TEST(DefaultBuffer, CloneIsIndependent) {
  auto b = BufferOf("abc");
  auto c = b->Clone();
  b->WriteAt(0, "X", 1);
  EXPECT_EQ(Bytes(*c), "abc");
  c->Clear();
  EXPECT_EQ(c->Size(), 0u);
  EXPECT_EQ(Bytes(*b), "Xbc");
}

// The terminator is written but the position stays on it, so the next text overwrites it: "abc"
// leaves size 4 and position 3, and "de" starts at 3. Wide text uses two bytes per unit and for
// its terminator.
TEST(MemoryStream, TextsFollowEachOtherOverTheirTerminator) {
  MemoryStream s;
  s.WriteText("abc");
  EXPECT_EQ(s.Size(), 4u);
  EXPECT_EQ(s.Tell(), 3u);
  EXPECT_EQ(StreamBytes(s), std::string("abc\0", 4));
  s.WriteText("de");
  EXPECT_EQ(s.Size(), 6u);
  EXPECT_EQ(s.Tell(), 5u);
  EXPECT_EQ(StreamBytes(s), std::string("abcde\0", 6));
  EXPECT_STREQ(reinterpret_cast<const char*>(s.BeginPointer()), "abcde");

  MemoryStream w;
  w.WriteText(L"a\x5c06");
  w.WriteText(L"b");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of \x5c.
  EXPECT_EQ(StreamBytes(w), std::string("a\0\x06\x5c"
                                        "b\0\0\0",
                                        8));
  EXPECT_EQ(w.Tell(), 6u);
}

// The stream ends where a write ends: two bytes written at position 1 leave a size of 3, however
// long it was before.
TEST(MemoryStream, WriteCutsWhateverFollows) {
  MemoryStream s;
  s.Write("0123456789", 10);
  EXPECT_EQ(s.Size(), 10u);
  s.SeekSet(1);
  EXPECT_EQ(s.Write("ab", 2), 2);
  EXPECT_EQ(s.Size(), 3u);
  EXPECT_EQ(s.Tell(), 3u);
  EXPECT_EQ(StreamBytes(s), "0ab");
  EXPECT_EQ(s.Write("x", 0), 0);
  // A block taken from the stream's own bytes.
  s.SeekSet(3);
  s.Write(s.BeginPointer(), 3);
  EXPECT_EQ(StreamBytes(s), "0ab0ab");
}

// An empty stream or a request for zero bytes gives -1, while 0 means the position has reached the
// end of existing data.
TEST(MemoryStream, ReadCountsAndEmptyRequests) {
  MemoryStream empty;
  char buf[8];
  EXPECT_EQ(empty.Read(buf, 4), -1);
  MemoryStream s;
  s.Write("abcdef", 6);
  EXPECT_EQ(s.Read(buf, 0), -1);
  s.SeekSet(2);
  EXPECT_EQ(s.Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  EXPECT_EQ(s.Read(buf, 8), 1);
  EXPECT_EQ(s.Tell(), 6u);
  EXPECT_EQ(s.Read(buf, 8), 0);
}

// Origin 2 counts back from the end, so offset 3 of 10 lands on 7 and a negative offset stays at
// 10. Targets are kept within 0 to 10, and an unknown origin leaves the position alone. INT64_MIN
// is included because it cannot be negated.
TEST(MemoryStream, SeekFromEachOrigin) {
  struct Case {
    std::int64_t start, offset;
    int origin;
    std::uint64_t expect;
  } cases[] = {
      {5, 3, 0, 3},  {5, -1, 0, 0},         {5, 20, 0, 10}, {5, INT64_MIN, 0, 0}, {5, INT64_MAX, 0, 10}, {3, 2, 1, 5},
      {3, -2, 1, 1}, {3, -9, 1, 0},         {3, 9, 1, 10},  {0, 3, 2, 7},         {0, 0, 2, 10},         {0, -3, 2, 10},
      {0, 20, 2, 0}, {0, INT64_MIN, 2, 10}, {4, 1, 7, 4},   {4, 1, -1, 4},
  };
  MemoryStream s;
  s.Write("0123456789", 10);
  for (const auto& c : cases) {
    s.SeekSet(c.start);
    EXPECT_EQ(s.Seek(c.offset, c.origin), 0);
    EXPECT_EQ(s.Tell(), c.expect) << c.start << " " << c.offset << " " << c.origin;
  }
  s.SeekEnd(3);
  char b;
  EXPECT_EQ(s.Read(&b, 1), 1);
  EXPECT_EQ(b, '7');
}

TEST(MemoryStream, InsertEraseClearAndResize) {
  MemoryStream s;
  s.Write("abcdef", 6);
  s.SeekSet(2);
  EXPECT_EQ(s.InsertHere("XY", 2), 2);
  EXPECT_EQ(s.Tell(), 4u);
  EXPECT_EQ(s.GetEnd(), 6u);  // the window keeps its end
  s.Resize(8);
  EXPECT_EQ(StreamBytes(s), "abXYcdef");
  s.SeekSet(1);
  char cut[4] = {};
  EXPECT_EQ(s.EraseHere(3, cut), 3);
  EXPECT_EQ(std::string(cut, 3), "bXY");
  // Erasing moves the position forward by the number of bytes removed, from 1 to 4, just as
  // reading them would.
  EXPECT_EQ(s.Tell(), 4u);
  s.Resize(5);
  EXPECT_EQ(StreamBytes(s), "acdef");
  s.SeekSet(4);
  EXPECT_EQ(s.EraseHere(UINT64_MAX, nullptr), 1);
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Tell(), 0u);
}

// Through the buffer interface the offset argument is ignored, so 999 does no harm. Segments carry
// offsets of their own and are refused with both sums at 0.
TEST(MemoryStream, BufferOperationsActAtThePosition) {
  MemoryStream s;
  Buffer_i& b = s;
  EXPECT_EQ(b.Data(), nullptr);
  b.WriteAt(999, "abcd", 4);
  EXPECT_EQ(s.Tell(), 4u);
  s.SeekSet(1);
  char buf[4] = {};
  EXPECT_EQ(b.ReadAt(999, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "bc");
  BufferSegment seg{1, "x", 0};
  EXPECT_EQ(b.WriteSegments(&seg, 1, nullptr), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  EXPECT_EQ(StreamBytes(s), "abcd");
}

TEST(MemoryStream, CopiesDoNotShareBytes) {
  MemoryStream s;
  s.Write("hello", 5);
  s.SeekSet(2);
  auto c = std::static_pointer_cast<MemoryStream>(s.Clone());
  EXPECT_EQ(c->Tell(), 2u);
  c->Write("LL", 2);
  EXPECT_EQ(StreamBytes(*c), "heLL");
  EXPECT_EQ(StreamBytes(s), "hello");

  MemoryStream dst;
  // WriteTo sends the whole content although the position is at 2.
  EXPECT_EQ(s.WriteTo(dst), 5);
  EXPECT_EQ(StreamBytes(dst), "hello");
}

// The window is fixed at the six bytes it was built over. A write at 4 stores two of three bytes,
// and inserting, erasing, resizing or clearing changes nothing.
TEST(MemoryStreamCell, AWindowOverASharedBufferNeverGrowsIt) {
  auto buf = BufferOf("abcdef");
  MemoryStreamCell cell(buf);
  EXPECT_EQ(cell.Size(), 6u);
  cell.SeekSet(4);
  EXPECT_EQ(cell.Write("XYZ", 3), 2);
  EXPECT_EQ(Bytes(*buf), "abcdXY");
  EXPECT_EQ(cell.Write("Q", 1), 0);
  EXPECT_EQ(cell.WriteText("text"), 0);
  EXPECT_EQ(cell.InsertHere("q", 1), 0);
  EXPECT_EQ(cell.EraseHere(1, nullptr), 0);
  cell.Resize(100);
  cell.Clear();
  EXPECT_EQ(Bytes(*buf), "abcdXY");
  EXPECT_EQ(cell.PositionPointer(), cell.EndPointer());
  cell.SeekSet(1);
  EXPECT_EQ(*cell.PositionPointer(), 'b');

  // A copy has its own bytes; changes to the buffer are not seen by it.
  MemoryStreamCell copy(cell);
  buf->WriteAt(1, "#", 1);
  char c;
  EXPECT_EQ(copy.Read(&c, 1), 1);
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(cell.Read(&c, 1), 1);
  EXPECT_EQ(c, '#');
}

}  // namespace

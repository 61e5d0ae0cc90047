// Frames: header, chunks (compressed and stored), keyed transform, and a
// receiver that refuses hostile input without harm.
#include "win/Net/VTR_WIN_WS_Base.h"
#include "win/Net/VTR_WIN_WS_Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace VTR::WIN;

namespace {

// zlib bound once for the whole program, as grid mode does.
void BindZlib() { static std::unique_ptr<WinSock> ws = std::make_unique<WinSock>(2, 0, L"zlib.dll"); }

// In-memory peer that serves an encoded frame. A read is all or nothing: when fewer than n bytes
// remain it returns closedCode, copies nothing and leaves pos alone, so a truncated wire looks
// like a closed connection.
struct Stream {
  std::vector<unsigned char> bytes;
  std::size_t pos = 0;
  int closedCode = -2;
  int Read(unsigned char* b, int n) {
    if (bytes.size() - pos < static_cast<std::size_t>(n)) return closedCode;
    std::memcpy(b, bytes.data() + pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return n;
  }
};

// Records what the receiver hands over. The counters let a test tell a completed frame from an
// aborted one, and body joins the OnData pieces in order, so it can be compared with the joined
// blocks.
struct Collect : FrameSink {
  std::vector<unsigned char> header, body;
  std::uint32_t total = 0;
  int headers = 0, completes = 0, aborts = 0;
  void OnHeader(const std::vector<unsigned char>& h, std::uint32_t t) override {
    header = h;
    total = t;
    ++headers;
  }
  void OnData(const unsigned char* d, std::size_t n) override { body.insert(body.end(), d, d + n); }
  void OnComplete() override { ++completes; }
  void OnAbort() override { ++aborts; }
};

// The decoded two-byte chunk word: bit 0 says compressed, the other 15 bits give the byte count
// that follows on the wire. For a compressed chunk, stored is therefore the packed size, not the
// size of the data.
struct Chunk {
  bool compressed;
  int stored;
};

// Encodes blocks as one frame; records each chunk's word.
std::vector<unsigned char> Encode(const std::vector<std::vector<unsigned char>>& blocks, const std::string& key,
                                  std::vector<Chunk>* chunks = nullptr) {
  std::vector<std::uint32_t> lengths;
  for (auto& b : blocks) lengths.push_back(static_cast<std::uint32_t>(b.size()));
  std::vector<unsigned char> out = BuildFrameHeader(7, lengths);
  EXPECT_FALSE(out.empty());
  // Only the first 32 bytes are transformed here: the fixed 28 plus the first block length. The
  // blocks must hold at least one byte between them, since BuildFrameHeader returns nothing for an
  // empty message.
  KeyTransformForward(out.data(), 32, key);
  ChunkWriter w(key);
  ChunkWriter::SendFn send = [&](const unsigned char* d, int n) {
    // The word is little-endian: 5758 stored bytes give 5758 << 1 = 11516 = 0x2CFC, sent as FC 2C.
    // Callers that collect chunks pass an empty key, so the word is read here in plain form.
    if (chunks) chunks->push_back(Chunk{(d[0] & 1) != 0, (d[0] | (d[1] << 8)) >> 1});
    out.insert(out.end(), d, d + n);
    return n;
  };
  for (auto& b : blocks) EXPECT_GT(w.Feed(b.data(), b.size(), send), 0);
  // Feed may hold back a partly filled chunk, so the tail is sent by Flush. It must come after the
  // last block and before out is returned, as the callback appends to out.
  EXPECT_GE(w.Flush(send), 0);
  return out;
}

// The standard fixes the output of mt19937, so a size and seed give the same bytes on every run
// and platform. Each byte is the low eight bits of one draw.
std::vector<unsigned char> Random(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::vector<unsigned char> v(n);
  for (auto& c : v) c = static_cast<unsigned char>(g());
  return v;
}

int Decode(const std::vector<unsigned char>& wire, Collect& c, const std::string& key = {}) {
  Stream s{wire};
  return ReceiveFrame([&](unsigned char* b, int n) { return s.Read(b, n); }, c, key);
}

}  // namespace

TEST(Frame, LayoutMessageFramedSize) {
  BindZlib();
  std::vector<unsigned char> layout(112, 0);
  std::memcpy(layout.data(), "LAYOUT  ", 8);
  std::vector<Chunk> chunks;
  auto wire = Encode({layout}, {}, &chunks);
  ASSERT_EQ(chunks.size(), 1u);
  // 32-byte header (one block), total 144, then one chunk.
  EXPECT_EQ(0, std::memcmp(wire.data(), "VTR_WS_SIGNATURE", 16));
  // 28 fixed bytes, one 4-byte length and 112 data bytes make 144. The total counts uncompressed
  // data and leaves out the chunk words, so it does not equal the wire size.
  EXPECT_EQ(zzz_::ReadU32(&wire[20]), 144u);
  EXPECT_EQ(zzz_::ReadU32(&wire[24]), 1u);
  EXPECT_EQ(zzz_::ReadU32(&wire[28]), 112u);
  EXPECT_TRUE(chunks[0].compressed);  // mostly zeros
  EXPECT_EQ(wire.size(), 32u + 2u + static_cast<std::size_t>(chunks[0].stored));
  Collect c;
  EXPECT_EQ(Decode(wire, c), WS::kComplete);
  EXPECT_EQ(c.body, layout);
  EXPECT_EQ(c.total, 144u);
}

TEST(Frame, RoundTripChunking) {
  BindZlib();
  // Chunks are cut by uncompressed size, 5758 bytes at most: 12000 splits into 5758 + 5758 + 484.
  // The list stays empty for repeated bytes, whose packed sizes depend on zlib.
  struct Case {
    std::size_t size;
    bool random;
    std::vector<int> storedIfRandom;  // data bytes per chunk
  };
  const Case cases[] = {
      {1, true, {1}},     {5758, true, {5758}}, {5759, true, {5758, 1}}, {12000, true, {5758, 5758, 484}},
      {12000, false, {}}, {40000, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    auto data = k.random ? Random(k.size, static_cast<unsigned>(k.size)) : std::vector<unsigned char>(k.size, 'a');
    std::vector<Chunk> chunks;
    auto wire = Encode({data}, {}, &chunks);
    if (k.random) {
      ASSERT_EQ(chunks.size(), k.storedIfRandom.size());
      for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_FALSE(chunks[i].compressed);  // incompressible data is stored
        EXPECT_EQ(chunks[i].stored, k.storedIfRandom[i]);
      }
    } else {
      for (const Chunk& ch : chunks) EXPECT_TRUE(ch.compressed);
      // Rounds up: 12000 gives 17757 / 5758 = 3 chunks and 40000 gives 45757 / 5758 = 7.
      // Compression shrinks a chunk but does not let it take in more data.
      EXPECT_EQ(chunks.size(), (k.size + 5757) / 5758);
    }
    Collect c;
    ASSERT_EQ(Decode(wire, c), WS::kComplete);
    EXPECT_EQ(c.body, data);
    EXPECT_EQ(c.completes, 1);
  }
}

TEST(Frame, SeveralBlocksRunAcrossChunks) {
  BindZlib();
  // Block borders do not end a chunk. The 7103 bytes fill one chunk with the first 100 and 5658 of
  // the second block; the other 1345 bytes, including the last block, go into the next.
  std::vector<std::vector<unsigned char>> blocks = {Random(100, 1), std::vector<unsigned char>(7000, 3), Random(3, 2)};
  auto wire = Encode(blocks, {});
  EXPECT_EQ(zzz_::ReadU32(&wire[24]), 3u);
  EXPECT_EQ(zzz_::ReadU32(&wire[20]), 28u + 12u + 7103u);
  EXPECT_EQ(zzz_::ReadU32(&wire[32]), 7000u);  // block lengths are the uncompressed ones
  Collect c;
  ASSERT_EQ(Decode(wire, c), WS::kComplete);
  std::vector<unsigned char> all;
  for (auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  EXPECT_EQ(c.body, all);
  // 28 + 3 * 4 bytes: the sink gets the whole length table with the header, which it needs to
  // split the joined body into blocks again.
  EXPECT_EQ(c.header.size(), 40u);
}

TEST(Frame, WithoutCompressorEveryChunkIsStored) {
  BindZlib();
  // The compressor pointer is shared by the whole program. It is put back before the first ASSERT,
  // because an ASSERT that fails leaves the test at once and later tests would then run without
  // compression.
  auto saved = zzz_::ZlibCompress2().exchange(nullptr);
  std::vector<Chunk> chunks;
  auto wire = Encode({std::vector<unsigned char>(6000, 0)}, {}, &chunks);
  zzz_::ZlibCompress2().store(saved);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_FALSE(chunks[0].compressed);
  EXPECT_FALSE(chunks[1].compressed);
  Collect c;
  ASSERT_EQ(Decode(wire, c), WS::kComplete);
  EXPECT_EQ(c.body.size(), 6000u);
}

// A header may take 1024 bytes at most: 28 + 4 * 249 = 1024 fits, while 250 blocks would need
// 1028. Blocks that are all of length zero count as an empty message.
TEST(Frame, EmptyMessagesAndTooManyBlocksHaveNoHeader) {
  EXPECT_TRUE(BuildFrameHeader(0, {}).empty());
  EXPECT_TRUE(BuildFrameHeader(0, {0, 0}).empty());
  EXPECT_TRUE(BuildFrameHeader(0, std::vector<std::uint32_t>(250, 1)).empty());
  EXPECT_EQ(BuildFrameHeader(0, std::vector<std::uint32_t>(249, 1)).size(), 1024u);
}

TEST(Frame, KeyedTransform) {
  BindZlib();
  // The last key has bytes above 0x7f, which are negative where char is signed; both directions
  // must treat them alike. Its length is given explicitly.
  const std::string keys[] = {"k", "ab", "secret key!", std::string("\xff\x80\x01", 3)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    auto data = Random(1000, 9);
    auto copy = data;
    KeyTransformForward(copy.data(), copy.size(), key);
    EXPECT_NE(copy, data);
    KeyTransformInverse(copy.data(), copy.size(), key);
    EXPECT_EQ(copy, data);
    // A whole frame under the key, received with it.
    auto wire = Encode({data}, key);
    EXPECT_NE(0, std::memcmp(wire.data(), "VTR_WS_SIGNATURE", 16));
    Collect c;
    ASSERT_EQ(Decode(wire, c, key), WS::kComplete);
    EXPECT_EQ(c.body, data);
    // Another key fails at the signature, before anything is delivered.
    Collect d;
    EXPECT_EQ(Decode(wire, d, key + "x"), WS::kBadFrame);
    EXPECT_EQ(d.headers, 0);
  }
  // An empty key changes nothing.
  auto data = Random(10, 3);
  auto copy = data;
  KeyTransformForward(copy.data(), copy.size(), {});
  EXPECT_EQ(copy, data);
}

namespace {

// Writes the fields as given without checking that they agree, so n may differ from the number of
// lengths and total may be wrong. Bytes 16 to 19 stay zero.
std::vector<unsigned char> Header(std::uint32_t total, std::vector<std::uint32_t> lengths, std::uint32_t n) {
  std::vector<unsigned char> h(28 + 4 * lengths.size());
  std::memcpy(h.data(), "VTR_WS_SIGNATURE", 16);
  zzz_::WriteU32(&h[20], total);
  zzz_::WriteU32(&h[24], n);
  for (std::size_t i = 0; i < lengths.size(); ++i) zzz_::WriteU32(&h[28 + 4 * i], lengths[i]);
  return h;
}

void Append(std::vector<unsigned char>& v, std::initializer_list<unsigned char> b) { v.insert(v.end(), b); }

}  // namespace

TEST(Frame, HostileFramesAreRefused) {
  BindZlib();
  // A compressed stream that inflates past the 5758-byte chunk limit.
  std::vector<unsigned char> big(6000, 0), packed(6000);
  // compress2 takes the buffer's capacity in this variable and writes the packed size back, so it
  // must be set before the call and used to trim the buffer after it.
  unsigned long packedLen = packed.size();
  ASSERT_EQ(zzz_::ZlibCompress2().load()(packed.data(), &packedLen, big.data(), big.size(), 9), 0);
  packed.resize(packedLen);
  // A compressed stream of 100 bytes, for a message that announced 10.
  std::vector<unsigned char> hundred(100, 1), packed100(200);
  unsigned long p100 = packed100.size();
  ASSERT_EQ(zzz_::ZlibCompress2().load()(packed100.data(), &p100, hundred.data(), 100, 9), 0);
  packed100.resize(p100);

  // headerDelivered divides the cases: false means the header itself is refused and the sink hears
  // nothing, true means the header is sound and the failure comes in the chunks.
  struct Case {
    const char* name;
    std::vector<unsigned char> wire;
    bool headerDelivered;
  };
  std::vector<Case> cases;
  {
    auto h = Header(42, {10}, 1);
    h[0] = 'X';
    cases.push_back({"bad signature", h, false});
  }
  cases.push_back({"no blocks", Header(28, {}, 0), false});
  {
    // The total is right for 250 one-byte blocks, 28 + 1000 + 250, so the count is what must be
    // refused. The table sent holds 249 entries.
    auto h = Header(1028 + 250, std::vector<std::uint32_t>(249, 1), 250);
    cases.push_back({"more blocks than the header buffer", h, false});
  }
  // In 32-bit arithmetic 4 * 0xffffffff wraps to 0xfffffffc, and adding 28 gives 24, so the count
  // has to be limited before a table size is worked out from it.
  cases.push_back({"huge block count", Header(42, {10}, 0xffffffffu), false});
  cases.push_back({"total not matching", Header(43, {10}, 1), false});
  cases.push_back({"total over the cap", Header(32 + (8u << 20), {8u << 20}, 1), false});
  cases.push_back({"lengths overflowing 32 bits", Header(32 + 16, {0xfffffff8u, 0x18u}, 2), false});
  cases.push_back({"all blocks empty", Header(32, {0}, 1), false});
  {
    auto w = Header(42, {10}, 1);
    Append(w, {0, 0});
    cases.push_back({"chunk word 0", w, true});
  }
  {
    auto w = Header(42, {10}, 1);
    Append(w, {1, 0});
    cases.push_back({"chunk word 1", w, true});
  }
  {
    auto w = Header(32 + 6000, {6000}, 1);
    // One byte over the chunk limit. The message announces 6000 bytes, so the total alone would
    // let this chunk through.
    const unsigned word = 5759u << 1;
    Append(w, {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8)});
    w.resize(w.size() + 5759, 0);
    cases.push_back({"stored chunk longer than the buffer", w, true});
  }
  {
    auto w = Header(42, {10}, 1);
    Append(w, {static_cast<unsigned char>(11 << 1), 0});
    w.resize(w.size() + 11, 'z');
    cases.push_back({"more data than the total", w, true});
  }
  {
    auto w = Header(42, {10}, 1);
    // The packed bytes are few, but they inflate to 100 where 10 were announced; the check has to
    // use the inflated size.
    const unsigned word = 1u | (static_cast<unsigned>(p100) << 1);
    Append(w, {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8)});
    w.insert(w.end(), packed100.begin(), packed100.end());
    cases.push_back({"inflated data past the total", w, true});
  }
  {
    auto w = Header(32 + 6000, {6000}, 1);
    const unsigned word = 1u | (static_cast<unsigned>(packedLen) << 1);
    Append(w, {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8)});
    w.insert(w.end(), packed.begin(), packed.end());
    cases.push_back({"chunk inflating past its buffer", w, true});
  }
  {
    auto w = Header(42, {10}, 1);
    Append(w, {static_cast<unsigned char>(1 | (10 << 1)), 0});
    // 0x55 cannot start a zlib stream: its low four bits are 5, and deflate needs 8 there.
    w.resize(w.size() + 10, 0x55);
    cases.push_back({"compressed chunk that is not zlib", w, true});
  }
  {
    auto w = Header(32 + 3000, {3000}, 1);
    Append(w, {static_cast<unsigned char>(3000 << 1), static_cast<unsigned char>((3000 << 1) >> 8)});
    w.resize(w.size() + 1000, 'a');  // then the peer goes away
    cases.push_back({"cut mid-chunk", w, true});
  }
  {
    auto w = Header(32 + 20, {20}, 1);
    Append(w, {static_cast<unsigned char>(10 << 1), 0});
    w.resize(w.size() + 10, 'a');  // half the message, then closed
    cases.push_back({"cut between chunks", w, true});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Collect c;
    const int r = Decode(k.wire, c);
    // The exact code is left open, since cases end either in a refusal or in a failed read; zero
    // and negative results both count as failure.
    EXPECT_LE(r, 0);
    EXPECT_EQ(c.completes, 0);
    EXPECT_EQ(c.headers, k.headerDelivered ? 1 : 0);
    EXPECT_EQ(c.aborts, k.headerDelivered ? 1 : 0);  // a started message is always dropped
  }
}

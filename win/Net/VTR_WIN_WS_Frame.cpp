/*
 * Turns a message into a header and a run of chunks, and back again. BuildFrameHeader makes the
 * plain header, ChunkWriter gathers bytes and sends them as chunks, and ReceiveFrame reads both
 * and feeds a FrameSink. Flush compresses before it applies the key, so ReceiveFrame must undo the
 * key before it decompresses. The chunk word itself is not keyed, since its length is needed to
 * read the rest. Each transform call starts afresh from the key, so both sides must transform
 * exactly the same pieces.
 */
#include "win/Net/VTR_WIN_WS_Frame.h"

#include "win/Net/VTR_WIN_WS_Base.h"

#include <algorithm>
#include <cstring>

namespace VTR::WIN {

namespace zzz_ {
// Built byte by byte, so neither host byte order nor alignment matters: 01 02 00 00 gives 513.
// Widening before the shift keeps a top byte of 128 or more out of the sign bit of an int.
std::uint32_t ReadU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void WriteU32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
}  // namespace zzz_

namespace {

// Byte increments of the keyed transform (low byte of each slot is used).
constexpr std::uint32_t kKeyTable[16] = {0x3b, 0xa7, 0x15, 0xe9, 0x62, 0xcd, 0x08, 0x91,
                                         0x4f, 0xd3, 0x7a, 0x26, 0xb8, 0x5e, 0xf1, 0x83};

// Mixes the key into a working copy; the key must not be empty. The last byte does not enter the
// sum. For bytes 97, 98, 99 the sum is 195: the first becomes (97 + 195) mod 256 = 36, the second
// 98 + 0 + 36 = 134, the third stays 99.
std::string PrepareKey(const std::string& key) {
  std::string w = key;
  const std::size_t k = w.size();
  std::uint16_t s = 0;
  // The signed cast makes the sum the same on platforms where plain char is unsigned.
  for (std::size_t i = 0; i + 1 < k; ++i) s = static_cast<std::uint16_t>(s + static_cast<signed char>(w[i]));
  w[0] = static_cast<char>(static_cast<unsigned char>(w[0]) + (s & 0xff));
  if (k > 1) w[1] = static_cast<char>(static_cast<unsigned char>(w[1]) + (s >> 8));
  for (std::size_t i = 1; i + 1 < k; ++i)
    w[i] = static_cast<char>(static_cast<unsigned char>(w[i]) + static_cast<unsigned char>(w[i - 1]));
  return w;
}

// Advances w and t as it goes, so the next piece meets different bytes. The changes do not depend
// on the data, so a second run from the same starting state restores it. m must not exceed the key
// length.
void XorPiece(unsigned char* p, std::size_t m, std::string& w, unsigned& t) {
  for (std::size_t j = 0; j < m; ++j) {
    w[j] = static_cast<char>(static_cast<unsigned char>(w[j]) + static_cast<unsigned char>(kKeyTable[t]));
    p[j] ^= static_cast<unsigned char>(w[j]);
    t = (t + 1) & 15;
  }
}

}  // namespace

// Works in place on pieces as long as the key, the last one possibly shorter. Each piece is
// rotated left by one, A B C to B C A, and then XORed.
void KeyTransformForward(unsigned char* data, std::size_t size, const std::string& key) {
  if (key.empty() || data == nullptr) return;
  std::string w = PrepareKey(key);
  unsigned t = static_cast<unsigned char>(w[0]) & 15;
  const std::size_t k = w.size();
  for (std::size_t off = 0; off < size; off += k) {
    const std::size_t m = std::min(k, size - off);
    unsigned char* p = data + off;
    std::rotate(p, p + 1, p + m);
    XorPiece(p, m, w, t);
  }
}

// Goes through the same key states as the forward transform but swaps the two steps: XOR first,
// then rotate right by one.
void KeyTransformInverse(unsigned char* data, std::size_t size, const std::string& key) {
  if (key.empty() || data == nullptr) return;
  std::string w = PrepareKey(key);
  unsigned t = static_cast<unsigned char>(w[0]) & 15;
  const std::size_t k = w.size();
  for (std::size_t off = 0; off < size; off += k) {
    const std::size_t m = std::min(k, size - off);
    unsigned char* p = data + off;
    XorPiece(p, m, w, t);
    std::rotate(p, p + m - 1, p + m);
  }
}

std::vector<unsigned char> BuildFrameHeader(std::uint32_t messageId, const std::vector<std::uint32_t>& blockLengths) {
  const std::size_t n = blockLengths.size();
  if (n == 0 || n > static_cast<std::size_t>(WS::kMaxBlocks)) return {};
  // Summed in 64 bits so that an oversized message is noticed rather than wrapped. Blocks of 100
  // and 50 bytes give a 36-byte header and a total of 186.
  std::uint64_t total = static_cast<std::uint64_t>(WS::HeaderBytes(static_cast<std::uint32_t>(n)));
  std::uint64_t data = 0;
  for (std::uint32_t len : blockLengths) data += len;
  total += data;
  if (data == 0 || total > 0xffffffffull) return {};
  std::vector<unsigned char> h(static_cast<std::size_t>(WS::HeaderBytes(static_cast<std::uint32_t>(n))), 0);
  std::memcpy(h.data(), WS::kSignature, WS::kSignatureBytes);
  zzz_::WriteU32(&h[16], messageId);
  zzz_::WriteU32(&h[20], static_cast<std::uint32_t>(total));
  zzz_::WriteU32(&h[24], static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) zzz_::WriteU32(&h[28 + 4 * i], blockLengths[i]);
  return h;
}

// Copies into the space behind the two bytes kept for the chunk word. Feeding 6000 bytes to an
// empty writer sends one chunk of 5758 and keeps 242, so a message needs a closing Flush.
int ChunkWriter::Feed(const unsigned char* data, std::size_t size, const SendFn& send) {
  while (size > 0) {
    const std::size_t room = static_cast<std::size_t>(WS::kChunkData - used_);
    const std::size_t take = std::min(room, size);
    std::memcpy(buffer_ + 2 + used_, data, take);
    used_ += static_cast<int>(take);
    data += take;
    size -= take;
    if (used_ == WS::kChunkData) {
      const int r = Flush(send);
      if (r < 0) return r;
    }
  }
  return 1;
}

int ChunkWriter::Flush(const SendFn& send) {
  const int d = used_;
  if (d == 0) return 0;
  used_ = 0;
  int stored = d;
  // Bit 0 clear marks plain data: 100 bytes give the word 200. If they shrink to 40, the word
  // becomes 81.
  unsigned word = static_cast<unsigned>(d) << 1;
  if (auto compress = zzz_::ZlibCompress2().load()) {
    // Scratch private to this flush.
    unsigned char out[WS::kCompressOut];
    unsigned long outLen = sizeof out;
    // The compressed form is taken only when strictly shorter, so the stored length never exceeds
    // kChunkData and fits the 15 bits.
    if (compress(out, &outLen, buffer_ + 2, static_cast<unsigned long>(d), WS::kCompressLevel) == 0 &&
        outLen < static_cast<unsigned long>(d)) {
      stored = static_cast<int>(outLen);
      std::memcpy(buffer_ + 2, out, outLen);
      word = 1u | (static_cast<unsigned>(stored) << 1);
    }
  }
  KeyTransformForward(buffer_ + 2, static_cast<std::size_t>(stored), key_);
  buffer_[0] = static_cast<unsigned char>(word);
  buffer_[1] = static_cast<unsigned char>(word >> 8);
  if (send(buffer_, stored + 2) <= 0) return -1;
  // Counts the bytes before compression, not those sent.
  return d;
}

// The header is checked in full before the sink hears of the message, so failures up to there
// return without OnAbort; later ones go through fail.
int ReceiveFrame(const std::function<int(unsigned char*, int)>& read, FrameSink& sink, const std::string& recvKey,
                 std::uint32_t maxTotal) {
  unsigned char head[WS::kHeaderBuffer];
  // 32 bytes is the header of a one-block message, the shortest there is, so this read cannot run
  // into the chunks.
  int r = read(head, WS::kKeyedHeaderBytes);
  if (r != WS::kKeyedHeaderBytes) return r <= 0 ? r : WS::kBadFrame;
  KeyTransformInverse(head, WS::kKeyedHeaderBytes, recvKey);
  if (std::memcmp(head, WS::kSignature, WS::kSignatureBytes) != 0) return WS::kBadFrame;
  const std::uint32_t n = zzz_::ReadU32(head + 24);
  if (n < 1 || n > static_cast<std::uint32_t>(WS::kMaxBlocks)) return WS::kBadFrame;
  const int headerBytes = WS::HeaderBytes(n);
  if (n > 1) {
    // Only the first 32 bytes are keyed; further block lengths are read as they are. Three blocks
    // make a 40-byte header, so 8 more bytes; the limit of 249 blocks fills head's 1024 exactly.
    const int more = headerBytes - WS::kKeyedHeaderBytes;
    r = read(head + WS::kKeyedHeaderBytes, more);
    if (r != more) return r <= 0 ? r : WS::kBadFrame;
  }
  const std::uint32_t total = zzz_::ReadU32(head + 20);
  std::uint64_t data = 0;
  for (std::uint32_t i = 0; i < n; ++i) data += zzz_::ReadU32(head + 28 + 4 * i);
  // The total must equal the header plus all block lengths; the 64-bit sum cannot wrap with at
  // most 249 of them.
  if (data == 0 || total > std::min(maxTotal, WS::kMaxTotal) || static_cast<std::uint64_t>(total) != headerBytes + data)
    return WS::kBadFrame;

  sink.OnHeader(std::vector<unsigned char>(head, head + headerBytes), total);
  std::uint32_t received = static_cast<std::uint32_t>(headerBytes);
  unsigned char stored[WS::kChunkBuffer];
  unsigned char plain[WS::kChunkBuffer];
  auto fail = [&](int code) {
    sink.OnAbort();
    return code;
  };
  while (received < total) {
    unsigned char w[2];
    r = read(w, 2);
    if (r != 2) return fail(r <= 0 ? r : WS::kBadFrame);
    const unsigned word = static_cast<unsigned>(w[0]) | (static_cast<unsigned>(w[1]) << 8);
    const int len = static_cast<int>(word >> 1);
    // The word can express up to 32767, so this check must come before the read into the 5760-byte
    // buffer.
    if (len == 0 || len > WS::kChunkData) return fail(WS::kBadFrame);
    r = read(stored, len);
    if (r != len) return fail(r <= 0 ? r : WS::kBadFrame);
    KeyTransformInverse(stored, static_cast<std::size_t>(len), recvKey);
    const unsigned char* bytes = stored;
    std::uint32_t count = static_cast<std::uint32_t>(len);
    if (word & 1u) {
      auto uncompress = zzz_::ZlibUncompress().load();
      if (uncompress == nullptr) return fail(WS::kBadFrame);
      unsigned long outLen = sizeof plain;
      if (uncompress(plain, &outLen, stored, static_cast<unsigned long>(len)) != 0 || outLen == 0 ||
          outLen > static_cast<unsigned long>(WS::kChunkData))
        return fail(WS::kBadFrame);
      bytes = plain;
      count = static_cast<std::uint32_t>(outLen);
    }
    // Written as a subtraction, which cannot go below zero because the loop holds received <
    // total. The loop can therefore end only at exactly total bytes.
    if (count > total - received) return fail(WS::kBadFrame);
    sink.OnData(bytes, count);
    received += count;
  }
  sink.OnComplete();
  return WS::kComplete;
}

}  // namespace VTR::WIN

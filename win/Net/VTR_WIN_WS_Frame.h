// The frame of one socket message: a header naming the message and its
// block sizes, then the blocks' bytes as chunks of at most 5758 bytes, each
// behind a 16-bit word (bit 0: zlib-compressed; bits 1-15: stored length).
// All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VTR::WIN {

namespace WS {
inline constexpr char kSignature[] = "VTR_WS_SIGNATURE";
inline constexpr int kSignatureBytes = 16;
inline constexpr int kFixedHeaderBytes = 28;  // + 4 per block
inline constexpr int kChunkBuffer = 5760;
inline constexpr int kChunkData = 5758;
inline constexpr int kCompressOut = 5777;
inline constexpr int kCompressLevel = 9;
inline constexpr int kKeyedHeaderBytes = 32;
inline constexpr int kHeaderBuffer = 1024;
inline constexpr int kMaxBlocks = (kHeaderBuffer - kFixedHeaderBytes) / 4;  // 249
// Largest message a receiver accepts (header included).
inline constexpr std::uint32_t kMaxTotal = 4u << 20;

inline int HeaderBytes(std::uint32_t blocks) { return kFixedHeaderBytes + 4 * static_cast<int>(blocks); }

// Results of ReceiveMessage besides the reader's own codes (which are <= 0).
inline constexpr int kComplete = 1;
inline constexpr int kBadFrame = -5;
}  // namespace WS

namespace zzz_ {
std::uint32_t ReadU32(const unsigned char* p);
void WriteU32(unsigned char* p, std::uint32_t v);
}  // namespace zzz_

// The header for blocks of the given lengths: empty when there is no block,
// more than the header buffer holds, or no byte at all in them.
std::vector<unsigned char> BuildFrameHeader(std::uint32_t messageId, const std::vector<std::uint32_t>& blockLengths);

// The keyed byte transform (an empty key changes nothing); Inverse undoes
// Forward for the same key.
void KeyTransformForward(unsigned char* data, std::size_t size, const std::string& key);
void KeyTransformInverse(unsigned char* data, std::size_t size, const std::string& key);

// Writes bytes as chunks. send(data, size) returns > 0 when all bytes went
// out, <= 0 on failure.
class ChunkWriter {
 public:
  using SendFn = std::function<int(const unsigned char* data, int size)>;

  explicit ChunkWriter(std::string key = std::string()) : key_(std::move(key)) {}

  // Appends bytes; a full buffer is flushed. <= 0: a flush failed (the
  // buffer is emptied: a stream that failed mid-frame cannot continue).
  int Feed(const unsigned char* data, std::size_t size, const SendFn& send);
  // Sends the buffered bytes as one chunk (nothing when empty). Returns the
  // data bytes flushed (0 when none), or < 0 on failure.
  int Flush(const SendFn& send);
  void Reset() { used_ = 0; }
  void SetKey(std::string key) { key_ = std::move(key); }

 private:
  unsigned char buffer_[WS::kChunkBuffer] = {};
  int used_ = 0;  // data bytes after the word
  std::string key_;
};

// Where a received message goes. OnHeader comes first (with the plain
// header), then OnData with the message's bytes in order; OnAbort drops a
// message that did not arrive whole.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnHeader(const std::vector<unsigned char>& header, std::uint32_t total) = 0;
  virtual void OnData(const unsigned char* data, std::size_t size) = 0;
  virtual void OnComplete() = 0;
  virtual void OnAbort() = 0;
};

// Reads one frame. read(buffer, size) fills exactly size bytes and returns
// size, or a code <= 0 (closed, error, stop). Every field from the peer is
// checked before use: signature, block count, total, chunk words and
// decompressed sizes. Returns WS::kComplete, the reader's code, or
// WS::kBadFrame; on anything but kComplete after OnHeader the sink gets
// OnAbort, so a cut message is never handed out as whole. A frame whose
// total is above maxTotal (at most WS::kMaxTotal) is a bad frame.
int ReceiveFrame(const std::function<int(unsigned char*, int)>& read, FrameSink& sink, const std::string& recvKey,
                 std::uint32_t maxTotal = WS::kMaxTotal);

}  // namespace VTR::WIN

/*
 * Implements a byte store over a vector: reads and overwrites are clipped to the current size,
 * while InsertAt and EraseRange shift the tail and change that size. WriteSegments goes through
 * WriteAt, so its blocks are clipped alike. A position past the end is no error: it gives a count
 * of 0, or an append in InsertAt.
 */
#include "core/VTR_Core_Buffer.h"

#include "core/VTR_Core_StreamUtil.h"

#include <algorithm>
#include <cstring>

namespace VTR::Core {

DefaultBuffer::DefaultBuffer(std::uint64_t size) : bytes_(size) {}

std::int64_t DefaultBuffer::ReadAt(std::uint64_t pos, void* dst, std::uint64_t n) {
  // Tested first so that the subtraction below cannot wrap.
  if (pos >= bytes_.size()) return 0;
  std::uint64_t k = std::min<std::uint64_t>(n, bytes_.size() - pos);
  if (k != 0) std::memcpy(dst, bytes_.data() + pos, k);
  return static_cast<std::int64_t>(k);
}

std::pair<std::uint64_t, std::uint64_t> DefaultBuffer::WriteSegments(const BufferSegment* segments, std::uint64_t count,
                                                                     std::vector<std::int64_t>* results) {
  if (results != nullptr) results->resize(count);
  std::uint64_t asked = 0, written = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // With 10 bytes held, a segment of 8 at position 6 adds 8 to asked and 4 to written.
    std::int64_t r = WriteAt(segments[i].pos, segments[i].src, segments[i].size);
    asked += segments[i].size;
    written += static_cast<std::uint64_t>(r);
    if (results != nullptr) (*results)[i] = r;
  }
  return {asked, written};
}

std::int64_t DefaultBuffer::WriteAt(std::uint64_t pos, const void* src, std::uint64_t n) {
  if (pos >= bytes_.size()) return 0;
  std::uint64_t k = std::min<std::uint64_t>(n, bytes_.size() - pos);
  // The source may lie inside this same buffer and overlap the target, which memcpy does not
  // allow.
  if (k != 0) std::memmove(bytes_.data() + pos, src, k);
  return static_cast<std::int64_t>(k);
}

std::int64_t DefaultBuffer::InsertAt(std::uint64_t pos, const void* src, std::uint64_t n) {
  if (n == 0) return 0;
  pos = std::min<std::uint64_t>(pos, bytes_.size());
  const auto* p = static_cast<const unsigned char*>(src);
  std::vector<unsigned char> copy;
  if (!bytes_.empty() && zzz_::PointsInto(p, bytes_.data(), bytes_.size())) {
    copy.assign(p, p + n);  // the source is our own storage, which the insert may move
    p = copy.data();
  }
  bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(pos), p, p + n);
  return static_cast<std::int64_t>(n);
}

std::int64_t DefaultBuffer::EraseRange(std::uint64_t a, std::uint64_t b, void* dst) {
  // Cutting b first lets the next test also catch an a past the end. With 10 bytes held, a = 4 and
  // b = 50 removes 6.
  b = std::min<std::uint64_t>(b, bytes_.size());
  if (a >= b) return 0;
  if (dst != nullptr) std::memcpy(dst, bytes_.data() + a, b - a);
  bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(a), bytes_.begin() + static_cast<std::ptrdiff_t>(b));
  return static_cast<std::int64_t>(b - a);
}

std::shared_ptr<Buffer_i> DefaultBuffer::Clone() const { return zzz_::MakeStreamShared<DefaultBuffer>(*this); }

}  // namespace VTR::Core

/*
 * Moves bytes between callers and a memory buffer at one position that reads and writes share, so
 * reading back what was just written needs a Seek first. MemoryStreamCell stays within the bytes
 * the buffer already has and cuts requests short at its end. MemoryStream resizes the buffer to
 * fit a write, and its text calls go through that same Write.
 */
#include "core/VTR_Core_MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/VTR_Core_StreamUtil.h"

namespace VTR::Core {

MemoryStreamCell::MemoryStreamCell(std::shared_ptr<Buffer_i> buffer) : buffer_(std::move(buffer)) {
  end_ = buffer_ ? buffer_->Size() : 0;
}

MemoryStreamCell::MemoryStreamCell(const MemoryStreamCell& source)
    : Stream_i_(source),
      begin_(source.begin_),
      end_(source.end_),
      position_(source.position_),
      buffer_(source.buffer_ ? source.buffer_->Clone() : nullptr) {}

void MemoryStreamCell::Reserve(std::uint64_t n) { buffer_->Reserve(n); }

std::shared_ptr<Buffer_i> MemoryStreamCell::Clone() const { return zzz_::MakeStreamShared<MemoryStreamCell>(*this); }

std::int64_t MemoryStreamCell::Read(void* dst, std::uint64_t n) {
  std::uint64_t size = buffer_->Size();
  if (n == 0 || size == 0) return -1;
  // Testing the position first keeps the unsigned subtraction from wrapping. With 10 bytes and
  // position 8, a request for 5 yields 2; the next one yields 0, not -1.
  n = position_ >= size ? 0 : std::min(n, size - position_);
  if (n != 0) std::memcpy(dst, Bytes() + position_, n);
  position_ += n;
  return static_cast<std::int64_t>(n);
}

std::int64_t MemoryStreamCell::Write(const void* src, std::uint64_t n) {
  if (n == 0) return 0;
  std::uint64_t size = buffer_->Size();
  n = position_ >= size ? 0 : std::min(n, size - position_);
  // memmove, because src may overlap the buffer's own bytes.
  if (n != 0) std::memmove(Bytes() + position_, src, n);
  position_ += n;
  return static_cast<std::int64_t>(n);
}

std::int64_t MemoryStreamCell::Seek(std::int64_t offset, int origin) {
  switch (origin) {
    case kSeekSet:
      position_ = zzz_::MoveWithin(begin_, offset, false, begin_, end_);
      break;
    case kSeekCur:
      position_ = zzz_::MoveWithin(position_, offset, false, begin_, end_);
      break;
    case kSeekEnd:
      position_ = zzz_::MoveWithin(end_, offset, true, begin_, end_);
      break;
    default:
      // An unknown origin only pulls the position back into the window. The max keeps the upper
      // bound from falling below the lower, which std::clamp does not allow.
      position_ = std::clamp(position_, begin_, std::max(begin_, end_));
      break;
  }
  return 0;
}

std::int64_t MemoryStreamCell::WriteTo(Stream_i_& other) { return other.Write(buffer_->Data(), buffer_->Size()); }

MemoryStream::MemoryStream() : MemoryStreamCell(zzz_::MakeStreamShared<DefaultBuffer>(0)) {}

// Overridden so that a clone keeps the growing Write.
std::shared_ptr<Buffer_i> MemoryStream::Clone() const { return zzz_::MakeStreamShared<MemoryStream>(*this); }

std::int64_t MemoryStream::Write(const void* src, std::uint64_t n) {
  if (n == 0) return 0;
  // src may point into our own bytes, which the resize can move.
  std::vector<unsigned char> copy;
  const auto* s = static_cast<const unsigned char*>(src);
  std::uint64_t size = buffer_->Size();
  if (size != 0 && zzz_::PointsInto(s, Bytes(), size)) {
    copy.assign(s, s + n);
    s = copy.data();
  }
  // This can also shrink the buffer: with 10 bytes, position 4 and n 3, it ends up 7 bytes long.
  buffer_->Resize(position_ + n);
  end_ = buffer_->Size();
  std::memcpy(Bytes() + position_, s, n);
  position_ += n;
  return static_cast<std::int64_t>(n);
}

std::int64_t MemoryStream::InsertHere(const void* src, std::uint64_t n) {
  std::int64_t r = buffer_->InsertAt(position_, src, n);
  position_ += static_cast<std::uint64_t>(r);
  return r;
}

std::int64_t MemoryStream::EraseHere(std::uint64_t count, void* dst) {
  // Saturates, since a huge count would otherwise wrap to an end below the position.
  std::uint64_t b = count > UINT64_MAX - position_ ? UINT64_MAX : position_ + count;
  std::int64_t r = buffer_->EraseRange(position_, b, dst);
  position_ += static_cast<std::uint64_t>(r);
  return r;
}

void MemoryStream::Clear() {
  buffer_->Clear();
  end_ = position_ = begin_;
}

void MemoryStream::Resize(std::uint64_t n) {
  buffer_->Resize(n);
  end_ = begin_ + n;
}

std::int64_t MemoryStream::WriteText(const char* text) {
  if (text == nullptr) return 0;
  std::uint64_t len = std::strlen(text);
  // For "abc" this writes 4 bytes, steps back 1 and returns 3, so the terminator is not counted
  // and the next write replaces it.
  std::int64_t r = Write(text, len + 1);
  position_ -= 1;
  return r - 1;
}

std::int64_t MemoryStream::WriteText(const wchar_t* text) {
  if (text == nullptr) return 0;
  std::vector<unsigned char> units = zzz_::WideBytes(text, std::wcslen(text) + 1);
  std::int64_t r = Write(units.data(), units.size());
  // The terminator is two bytes wide here.
  position_ -= 2;
  return r - 2;
}

}  // namespace VTR::Core

// Streams over memory: a window with its own position over a shared buffer,
// and the owning stream that grows its own buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_Stream.h"

namespace VTR::Core {

class MemoryStreamCell : public Stream_i_ {
 public:
  // A window over the whole buffer, positioned at its start.
  explicit MemoryStreamCell(std::shared_ptr<Buffer_i> buffer);
  // Takes the window and position of source over a copy of its bytes.
  MemoryStreamCell(const MemoryStreamCell& source);
  MemoryStreamCell& operator=(const MemoryStreamCell&) = delete;

  using Stream_i_::Data;
  using Stream_i_::WriteText;
  std::uint64_t Size() const override { return end_ - begin_; }
  void Clear() override {}
  void Resize(std::uint64_t) override {}
  void Reserve(std::uint64_t n) override;
  std::shared_ptr<Buffer_i> Clone() const override;

  // Reads are bounded by the buffer's size; -1 for an empty request or an
  // empty buffer.
  std::int64_t Read(void* dst, std::uint64_t n) override;
  // Overwrites within the buffer, never growing it.
  std::int64_t Write(const void* src, std::uint64_t n) override;
  std::int64_t InsertHere(const void*, std::uint64_t) override { return 0; }
  std::int64_t EraseHere(std::uint64_t, void*) override { return 0; }
  std::uint64_t Tell() const override { return position_ - begin_; }
  std::uint64_t GetBegin() const override { return begin_; }
  std::uint64_t GetEnd() const override { return end_; }
  // Origin 2 counts a positive offset back from the end. The position stays
  // within begin..end. Returns 0.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  int Close() override { return 0; }
  // Writes the whole buffer with one Write of other.
  std::int64_t WriteTo(Stream_i_& other) override;
  std::int64_t WriteText(const wchar_t*) override { return 0; }
  std::int64_t WriteText(const char*) override { return 0; }

  unsigned char* PositionPointer() { return Bytes() + position_; }
  const unsigned char* PositionPointer() const { return Bytes() + position_; }
  unsigned char* BeginPointer() { return Bytes() + begin_; }
  const unsigned char* BeginPointer() const { return Bytes() + begin_; }
  unsigned char* EndPointer() { return Bytes() + end_; }
  const unsigned char* EndPointer() const { return Bytes() + end_; }

 protected:
  unsigned char* Bytes() const { return static_cast<unsigned char*>(buffer_->Data()); }

  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t position_ = 0;
  std::shared_ptr<Buffer_i> buffer_;
};

// Owns a growable buffer of its own; writes grow it.
class MemoryStream : public MemoryStreamCell {
 public:
  MemoryStream();
  MemoryStream(const MemoryStream& source) = default;

  using MemoryStreamCell::WriteText;
  std::shared_ptr<Buffer_i> Clone() const override;
  // The buffer becomes exactly position + n bytes long: whatever followed the
  // written block is discarded. Returns n.
  std::int64_t Write(const void* src, std::uint64_t n) override;
  std::int64_t InsertHere(const void* src, std::uint64_t n) override;
  std::int64_t EraseHere(std::uint64_t count, void* dst) override;
  void Clear() override;
  void Resize(std::uint64_t n) override;
  // The text is stored with its terminator, and the position stays on the
  // terminator so that the next text follows on directly.
  std::int64_t WriteText(const wchar_t* text) override;
  std::int64_t WriteText(const char* text) override;
};

}  // namespace VTR::Core

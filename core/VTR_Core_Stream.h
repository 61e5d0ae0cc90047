// The abstract stream: a buffer with a position.
#pragma once

#include <cstdint>

#include "core/VTR_Core_Buffer.h"
#include "core/VTR_Core_String.h"

namespace VTR::Core {

class Stream_i_ : public Buffer_i {
 public:
  // Origins of Seek.
  static constexpr int kSeekSet = 0;
  static constexpr int kSeekCur = 1;
  static constexpr int kSeekEnd = 2;

  // The buffer operations act on the stream at its position: there is no
  // direct data pointer, and the offsets of ReadAt, WriteAt and InsertAt are
  // ignored.
  const void* Data() const override { return nullptr; }
  void* Data() override { return nullptr; }
  std::int64_t ReadAt(std::uint64_t, void* dst, std::uint64_t n) override { return Read(dst, n); }
  std::pair<std::uint64_t, std::uint64_t> WriteSegments(const BufferSegment*, std::uint64_t,
                                                        std::vector<std::int64_t>*) override {
    return {0, 0};
  }
  std::int64_t WriteAt(std::uint64_t, const void* src, std::uint64_t n) override { return Write(src, n); }
  std::int64_t InsertAt(std::uint64_t, const void* src, std::uint64_t n) override { return Write(src, n); }
  std::int64_t EraseRange(std::uint64_t, std::uint64_t b, void* dst) override { return EraseHere(b, dst); }

  // Reads at the position and advances it; returns the bytes read.
  virtual std::int64_t Read(void* dst, std::uint64_t n) = 0;
  // Writes at the position and advances it; returns the bytes written.
  virtual std::int64_t Write(const void* src, std::uint64_t n) = 0;
  virtual std::int64_t InsertHere(const void* src, std::uint64_t n) = 0;
  virtual std::int64_t EraseHere(std::uint64_t count, void* dst) = 0;
  // Position minus begin.
  virtual std::uint64_t Tell() const = 0;
  virtual std::uint64_t GetBegin() const = 0;
  virtual std::uint64_t GetEnd() const = 0;
  // origin 0 from begin, 1 from the position, 2 from the end.
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
  virtual std::int64_t SeekSet(std::int64_t offset) { return Seek(offset, kSeekSet); }
  virtual std::int64_t SeekCur(std::int64_t offset) { return Seek(offset, kSeekCur); }
  virtual std::int64_t SeekEnd(std::int64_t offset) { return Seek(offset, kSeekEnd); }
  virtual int Close() = 0;
  // Copies the content into other through its Write.
  virtual std::int64_t WriteTo(Stream_i_& other) = 0;
  // Writes the characters of a text (wide characters as two bytes each).
  virtual std::int64_t WriteText(const String& text) { return WriteText(text.Data()); }
  virtual std::int64_t WriteText(const wchar_t* text) = 0;
  virtual std::int64_t WriteText(const StringBuffer& text) { return WriteText(text.Data()); }
  virtual std::int64_t WriteText(const char* text) = 0;
};

}  // namespace VTR::Core

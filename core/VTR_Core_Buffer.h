// Byte buffers: the abstract buffer every stream extends, and the growable
// byte vector behind memory streams.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/VTR_Core_BaseObject.h"

namespace VTR::Core {

// Gives a class tree its virtual destructor.
class Virtualize_ {
 public:
  virtual ~Virtualize_() = default;
};

// One block of WriteSegments: write size bytes from src at pos.
struct BufferSegment {
  std::uint64_t size;
  const void* src;
  std::uint64_t pos;
};

class Buffer_i : public Virtualize_, public BaseObject {
 public:
  virtual const void* Data() const = 0;
  virtual void* Data() = 0;
  virtual std::uint64_t Size() const = 0;
  // Copies up to n bytes from pos to dst; returns the count.
  virtual std::int64_t ReadAt(std::uint64_t pos, void* dst, std::uint64_t n) = 0;
  // Writes each segment with WriteAt; results (when given) receive each
  // call's count. Returns (sum of the sizes asked, sum of the counts).
  virtual std::pair<std::uint64_t, std::uint64_t> WriteSegments(const BufferSegment* segments, std::uint64_t count,
                                                                std::vector<std::int64_t>* results) = 0;
  virtual std::int64_t WriteAt(std::uint64_t pos, const void* src, std::uint64_t n) = 0;
  virtual std::int64_t InsertAt(std::uint64_t pos, const void* src, std::uint64_t n) = 0;
  // Removes bytes a up to b, copying them to dst first when dst is given.
  virtual std::int64_t EraseRange(std::uint64_t a, std::uint64_t b, void* dst) = 0;
  virtual void Clear() = 0;
  virtual void Resize(std::uint64_t n) = 0;
  virtual void Reserve(std::uint64_t n) = 0;
  // A new, independent copy.
  virtual std::shared_ptr<Buffer_i> Clone() const = 0;
};

class DefaultBuffer : public Buffer_i {
 public:
  explicit DefaultBuffer(std::uint64_t size = 0);
  DefaultBuffer(const DefaultBuffer&) = default;
  DefaultBuffer& operator=(const DefaultBuffer&) = default;

  const void* Data() const override { return bytes_.data(); }
  void* Data() override { return bytes_.data(); }
  std::uint64_t Size() const override { return bytes_.size(); }
  // Never grows the buffer: copies what lies between pos and the end.
  std::int64_t ReadAt(std::uint64_t pos, void* dst, std::uint64_t n) override;
  std::pair<std::uint64_t, std::uint64_t> WriteSegments(const BufferSegment* segments, std::uint64_t count,
                                                        std::vector<std::int64_t>* results) override;
  // Overwrites only what exists between pos and the end; never grows.
  std::int64_t WriteAt(std::uint64_t pos, const void* src, std::uint64_t n) override;
  // Inserts before pos, or at the end when pos lies past it; returns n.
  std::int64_t InsertAt(std::uint64_t pos, const void* src, std::uint64_t n) override;
  // b is kept within the buffer; nothing happens when a lies past b.
  std::int64_t EraseRange(std::uint64_t a, std::uint64_t b, void* dst) override;
  void Clear() override { bytes_.clear(); }
  void Resize(std::uint64_t n) override { bytes_.resize(n); }
  void Reserve(std::uint64_t n) override { bytes_.reserve(n); }
  std::shared_ptr<Buffer_i> Clone() const override;

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace VTR::Core

// A fixed-size set of bits that keeps its lowest clear bit, its lowest set
// bit and its number of set bits current.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_BaseObject.h"

namespace VTR::Core {

class BitSet : public BaseObject {
 public:
  // bit_count bits, all clear.
  explicit BitSet(std::int64_t bit_count);
  BitSet(const BitSet&) = delete;
  BitSet& operator=(const BitSet&) = delete;
  ~BitSet() = default;

  // An index outside 0..bit count-1 reads as clear and is never changed.
  bool Test(std::int64_t index) const;
  void Set(std::int64_t index, bool value);
  void Fill(bool value);

  std::int64_t BitCount() const { return bit_count_; }
  // -1 when every bit is set.
  std::int64_t FirstClear() const { return first_clear_; }
  // -1 when every bit is clear.
  std::int64_t FirstSet() const { return first_set_; }
  std::int64_t CountSet() const { return set_count_; }

  // Sets the lowest clear bit and returns its index; -1 when the set is full.
  std::int64_t TakeFirstClear();

 private:
  // The first index from 'from' on whose bit has the value; -1 past the end.
  std::int64_t Scan(std::int64_t from, bool value) const;

  std::unique_ptr<std::uint32_t[]> words_;
  std::int64_t bit_count_;
  std::int64_t first_clear_ = 0;
  std::int64_t first_set_ = -1;
  std::int64_t set_count_ = 0;
};

}  // namespace VTR::Core

// Id allocators that always hand out the lowest free id, so that ids are
// reused as soon as they are given back.
#pragma once

#include <cstdint>
#include <limits>
#include <new>

#include "core/VTR_Core_Array.h"

namespace VTR::Core {

// One 8-bit use counter per id of the inclusive range first..last; the
// counters grow on demand, 256 ids past the one asked for, never past last.
// Id is an unsigned integer type; a result with all bits set means no id.
template <class Id>
class BasicIdPool {
  static_assert(std::numeric_limits<Id>::is_integer && !std::numeric_limits<Id>::is_signed);

 public:
  static constexpr Id kNone = std::numeric_limits<Id>::max();

  // Room is reserved for the smaller of reserve and the range's size.
  BasicIdPool(Id first, Id last, std::uint64_t reserve) : first_(first), last_(last) {
    std::uint64_t span = static_cast<std::uint64_t>(last - first);
    std::uint64_t size = span == UINT64_MAX ? span : span + 1;
    counters_.Reserve(reserve < size ? reserve : size, 0);
  }
  ~BasicIdPool() = default;
  BasicIdPool(const BasicIdPool&) = default;
  BasicIdPool& operator=(const BasicIdPool&) = default;

  // The lowest free id, taken with one use; kNone when the range is used up
  // or the counters cannot grow.
  Id Acquire() {
    if (static_cast<std::uint64_t>(cursor_) > static_cast<std::uint64_t>(last_ - first_)) return kNone;
    Id id = static_cast<Id>(first_ + cursor_);
    return Use(id) ? id : kNone;
  }

  // Takes id, or one more use of it. false when id is outside the range,
  // the counters cannot grow, or id already holds 255 uses.
  bool Use(Id id) {
    if (!Covers(id, true)) return false;
    std::uint64_t offset = static_cast<std::uint64_t>(id - first_);
    unsigned char& c = *counters_.At(offset);
    if (c != 0) {
      if (c == 255) return false;  // one more would wrap to free while in use
      ++c;
      return true;
    }
    c = 1;
    while (cursor_ < counters_.Count() && *counters_.At(cursor_) != 0) ++cursor_;
    return true;
  }

  // Gives one use back; the id is free again when its uses reach 0. An id
  // that is free or was never counted is ignored.
  void Release(Id id) {
    if (id < first_ || id > last_) return;
    std::uint64_t offset = static_cast<std::uint64_t>(id - first_);
    if (offset >= counters_.Count()) return;
    unsigned char& c = *counters_.At(offset);
    if (c == 0) return;
    if (--c == 0 && offset < cursor_) cursor_ = offset;
  }

  // Whether id has a counter; with grow set, grows the counters to cover it.
  bool Covers(Id id, bool grow) {
    if (id < first_ || id > last_) return false;
    std::uint64_t offset = static_cast<std::uint64_t>(id - first_);
    if (offset < counters_.Count()) return true;
    if (!grow) return false;
    std::uint64_t span = static_cast<std::uint64_t>(last_ - first_);
    std::uint64_t want = offset > UINT64_MAX - 256 ? UINT64_MAX : offset + 256;
    std::uint64_t size = span == UINT64_MAX ? span : span + 1;
    try {
      counters_.Resize(want < size ? want : size, static_cast<unsigned char>(0), 0);
    } catch (...) {
      return false;
    }
    return offset < counters_.Count();
  }

  Id First() const { return first_; }
  Id Last() const { return last_; }
  // Offset from first of the lowest free id among the counters present.
  std::uint64_t Cursor() const { return cursor_; }
  std::uint64_t CounterCount() const { return counters_.Count(); }
  std::uint64_t CounterCapacity() const { return counters_.Capacity(); }
  // Uses held by id (0 when free or not counted).
  unsigned UseCount(Id id) const {
    if (id < first_ || id > last_) return 0;
    std::uint64_t offset = static_cast<std::uint64_t>(id - first_);
    return offset < counters_.Count() ? *counters_.At(offset) : 0;
  }

 private:
  Array::Dynamic<unsigned char> counters_;
  Id first_;
  Id last_;
  std::uint64_t cursor_ = 0;
};

using IdPool = BasicIdPool<std::uint64_t>;

}  // namespace VTR::Core

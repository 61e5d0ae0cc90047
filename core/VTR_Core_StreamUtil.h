// Helpers shared by the stream sources.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/VTR_Core_Factory.h"

namespace VTR::Core::zzz_ {

// base moved by offset (or back by offset when back is set), kept within
// lo..hi. A move that would pass either bound, or wrap around, stops at it.
inline std::uint64_t MoveWithin(std::uint64_t base, std::int64_t offset, bool back, std::uint64_t lo,
                                std::uint64_t hi) {
  if (hi < lo) hi = lo;
  bool down = (offset < 0) != back;
  std::uint64_t mag = offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
  std::uint64_t target;
  if (down)
    target = mag > base ? lo : base - mag;
  else
    target = mag > UINT64_MAX - base ? hi : base + mag;
  if (target < lo) return lo;
  if (target > hi) return hi;
  return target;
}

inline bool PointsInto(const unsigned char* p, const unsigned char* block, std::uint64_t size) {
  std::less_equal<const unsigned char*> le;
  std::less<const unsigned char*> lt;
  return le(block, p) && lt(p, block + size);
}

// Wide text as UTF-16 little-endian bytes, two per unit.
inline std::vector<unsigned char> WideBytes(const wchar_t* text, std::uint64_t units) {
  std::vector<unsigned char> out(units * 2);
  for (std::uint64_t i = 0; i < units; ++i) {
    auto u = static_cast<std::uint32_t>(text[i]);
    out[2 * i] = static_cast<unsigned char>(u & 0xFF);
    out[2 * i + 1] = static_cast<unsigned char>((u >> 8) & 0xFF);
  }
  return out;
}

// Shared construction with the library allocator.
template <class T, class... A>
std::shared_ptr<T> MakeStreamShared(A&&... args) {
  return std::allocate_shared<T>(alloc_ex<T, Factory<T>>(), std::forward<A>(args)...);
}

}  // namespace VTR::Core::zzz_

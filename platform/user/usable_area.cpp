/*
 * Works out the part of a monitor left for windows by intersecting rectangles, and decodes raw
 * property items into such rectangles. The functions share no state, and they write a result only
 * once it is valid, so the fallback or the caller's old value survives a failure.
 */
#include "platform/user/usable_area.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pel::zzz_ {

namespace {

// The common part of two rectangles; false when they have none.
bool Intersect(const RECT& a, const RECT& b, RECT& common) {
  // Rectangles that only touch have nothing in common: a right edge of 1920 against a left edge of
  // 1920 gives width 0. On false, common is left as it was.
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return false;
  common = r;
  return true;
}

std::int64_t Area(const RECT& r) { return std::int64_t{r.right - r.left} * (r.bottom - r.top); }

// The largest coordinate and size of the X protocol.
constexpr std::int64_t kLargest = 32767;

}  // namespace

RECT UsableArea(const RECT& monitor, bool primary, const WmAreas& wm) {
  RECT usable = monitor;
  if (!wm.perMonitor.empty()) {
    std::int64_t most = 0;
    for (const RECT& area : wm.perMonitor) {
      RECT common{};
      if (Intersect(monitor, area, common) && Area(common) > most) usable = common, most = Area(common);
    }
    return usable;
  }
  // When the two do not overlap, usable keeps the whole monitor.
  if (primary && wm.hasDesktop) Intersect(monitor, wm.desktop, usable);
  return usable;
}

bool AreasFromCardinals(const unsigned long* items, std::size_t count, std::vector<RECT>& areas) {
  if (items == nullptr || count == 0 || count % 4 != 0) return false;
  std::vector<RECT> read;
  for (std::size_t i = 0; i < count; i += 4) {
    // A CARDINAL is 32 bits whatever Xlib widened it to.
    std::int64_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = static_cast<std::uint32_t>(items[i + k]);
    // A sign-extended -1 reads as 4294967295 and is refused here. The largest edge let through is
    // 32767 + 32767 = 65534, which fits a LONG.
    if (v[0] > kLargest || v[1] > kLargest || v[2] < 1 || v[2] > kLargest || v[3] < 1 || v[3] > kLargest) return false;
    read.push_back(RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                        static_cast<LONG>(v[1] + v[3])});
  }
  areas = std::move(read);
  return true;
}

}  // namespace pel::zzz_

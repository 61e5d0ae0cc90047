/*
 * Chooses a monitor for a rectangle by largest overlap, and falls back on the distance or the
 * caller's flag when it overlaps none.
 */
#include "platform/user/placement.h"

#include "platform/user.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pel::zzz_ {

namespace {

std::int64_t Overlap(const RECT& a, const RECT& b) {
  // Widened to 64 bits before subtracting, as coordinates far apart would overflow a 32-bit LONG.
  const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The gap between two rectangles, squared (0 when they touch or overlap).
std::int64_t GapSquared(const RECT& a, const RECT& b) {
  const std::int64_t dx = std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
  return dx * dx + dy * dy;
}

}  // namespace

int ChooseMonitor(const RECT& rect, const std::vector<RECT>& bounds, DWORD flags) {
  int most = -1, nearest = -1;
  std::int64_t mostOverlap = 0, nearestGap = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < static_cast<int>(bounds.size()); ++i) {
    // Skipped but still counted, so the index returned remains the display's place in the caller's
    // list.
    if (bounds[i].right <= bounds[i].left || bounds[i].bottom <= bounds[i].top) continue;
    // Strictly greater, so the earlier monitor wins a tie: a window lying half on each of displays
    // 0 and 1 gets 0.
    if (const std::int64_t overlap = Overlap(rect, bounds[i]); overlap > mostOverlap) most = i, mostOverlap = overlap;
    if (const std::int64_t gap = GapSquared(rect, bounds[i]); gap < nearestGap) nearest = i, nearestGap = gap;
  }
  if (most >= 0) return most;
  if (nearest < 0) return -1;
  if (flags == MONITOR_DEFAULTTONEAREST) return nearest;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 0;
  return -1;
}

}  // namespace pel::zzz_

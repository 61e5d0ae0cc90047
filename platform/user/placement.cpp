#include "platform/user/placement.h"

#include <algorithm>

namespace pel::zzz_ {

RECT ClientOnArea(const RECT& client, const RECT& frame, const RECT& area) {
  RECT outer{client.left - frame.left, client.top - frame.top, client.right + frame.right,
             client.bottom + frame.bottom};
  // Too large: the far edges come in (the client area keeps at least a pixel).
  const LONG minWidth = frame.left + frame.right + 1, minHeight = frame.top + frame.bottom + 1;
  if (outer.right - outer.left > area.right - area.left)
    outer.right = outer.left + std::max(area.right - area.left, minWidth);
  if (outer.bottom - outer.top > area.bottom - area.top)
    outer.bottom = outer.top + std::max(area.bottom - area.top, minHeight);
  // Then the least move onto the area; one still larger goes to its corner.
  const auto shift = [](LONG from, LONG to, LONG low, LONG high) {
    if (from < low || to - from > high - low) return low - from;
    if (to > high) return high - to;
    return LONG{0};
  };
  const LONG dx = shift(outer.left, outer.right, area.left, area.right);
  const LONG dy = shift(outer.top, outer.bottom, area.top, area.bottom);
  return RECT{outer.left + dx + frame.left, outer.top + dy + frame.top, outer.right + dx - frame.right,
              outer.bottom + dy - frame.bottom};
}

}  // namespace pel::zzz_

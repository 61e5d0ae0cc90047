// Which monitor a rectangle is on: the one chooser behind every placement
// (MonitorFromRect, a new window's default size, a saved window's return).
#include "platform/user/placement.h"

#include "platform/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlacementTest, TheMonitorARectangleOverlapsMostElseByTheFlag) {
  // Side by side, the primary on the left; then a smaller one lower down
  // left of the primary, and one SDL could not measure (no size).
  const std::vector<RECT> two{{0, 0, 1600, 1200}, {1600, 0, 2624, 768}};
  const std::vector<RECT> ragged{{0, 0, 1600, 1200}, {-1280, 400, 0, 1424}, {}};
  const std::vector<RECT> none;
  struct Case {
    const char* what;
    RECT rect;
    const std::vector<RECT>& bounds;
    DWORD flags;
    int expected;
  } cases[] = {
      {"wholly on the primary", {100, 100, 1180, 940}, two, MONITOR_DEFAULTTONULL, 0},
      {"wholly on the second", {1700, 100, 2500, 700}, two, MONITOR_DEFAULTTONULL, 1},
      {"across both, more on the primary", {1000, 100, 2200, 1000}, two, MONITOR_DEFAULTTONULL, 0},
      {"across both, more on the second", {1500, 100, 2600, 700}, two, MONITOR_DEFAULTTONULL, 1},
      {"alike on both: the first", {1500, 0, 1700, 100}, two, MONITOR_DEFAULTTONULL, 0},
      {"on none, null", {5000, 100, 5100, 200}, two, MONITOR_DEFAULTTONULL, -1},
      {"on none, primary", {5000, 100, 5100, 200}, two, MONITOR_DEFAULTTOPRIMARY, 0},
      {"on none, nearest", {5000, 100, 5100, 200}, two, MONITOR_DEFAULTTONEAREST, 1},
      {"below the left one, nearest", {-900, 2000, -800, 2100}, ragged, MONITOR_DEFAULTTONEAREST, 1},
      {"a point on an edge overlaps nothing", {1600, 100, 1600, 100}, two, MONITOR_DEFAULTTONULL, -1},
      {"the unmeasured one is never chosen", {0, 0, 0, 0}, ragged, MONITOR_DEFAULTTONEAREST, 0},
      {"no monitor", {0, 0, 100, 100}, none, MONITOR_DEFAULTTOPRIMARY, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pel::zzz_::ChooseMonitor(c.rect, c.bounds, c.flags), c.expected) << c.what;
}

}  // namespace

// Each monitor's usable area from what the window manager publishes on the
// root: the desktop's one work area belongs to the primary, a per-monitor
// list to each monitor, and the bytes come from another client.
#include "platform/user/usable_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using pel::zzz_::WmAreas;

// A RECT is four integers of one size with no padding, so comparing bytes compares the edges.
bool Same(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A window manager that publishes one work area for the whole desktop and no per-monitor list.
WmAreas Desktop(RECT work) {
  WmAreas wm;
  wm.hasDesktop = true;
  wm.desktop = work;
  return wm;
}

WmAreas PerMonitor(std::vector<RECT> areas, RECT desktop = {}) {
  WmAreas wm;
  // The default rectangle is all zeros, so leaving the argument out means no desktop area was
  // published.
  wm.hasDesktop = desktop.right > desktop.left;
  wm.desktop = desktop;
  wm.perMonitor = std::move(areas);
  return wm;
}

// The expected area is the monitor cut to the work area that applies to it, or the whole monitor
// when none does. {0, 0, 1600, 1200} cut to {48, 24, 3200, 1200} leaves {48, 24, 1600, 1200}; a
// work area starting at x 1700 does not touch that monitor and is ignored. Where two listed areas
// touch the right monitor, the first covers 100 x 1200 of it and the second 1600 x 1160, so the
// second is taken.
TEST(UsableAreaTest, TheDesktopWorkAreaCutsOnlyThePrimaryAPerMonitorListEach) {
  const RECT left{0, 0, 1600, 1200}, right{1600, 0, 3200, 1200};
  // 1024 x 768 primary, 1600 x 1200 right of it: icewm's panel at the
  // bottom of the primary shortens the whole desktop to 742 rows.
  const RECT small{0, 0, 1024, 768}, large{1024, 0, 2624, 1200};
  const WmAreas nothing;
  struct Case {
    const char* what;
    RECT monitor;
    // Decides whether the desktop's area counts: the same {0, 0, 3200, 1176} shortens the primary
    // to 1176 rows and leaves the other monitor whole.
    bool primary;
    WmAreas wm;
    RECT expected;
  } cases[] = {
      {"no window manager: the whole primary", left, true, nothing, left},
      {"a bottom panel: the primary above it", left, true, Desktop({0, 0, 3200, 1176}), {0, 0, 1600, 1176}},
      {"a bottom panel on the primary: the other one whole", right, false, Desktop({0, 0, 3200, 1176}), right},
      {"a short primary's panel: the tall one whole", large, false, Desktop({0, 0, 2624, 742}), large},
      {"a short primary's panel: the primary above it", small, true, Desktop({0, 0, 2624, 742}), {0, 0, 1024, 742}},
      {"a top and a left panel", left, true, Desktop({48, 24, 3200, 1200}), {48, 24, 1600, 1200}},
      {"a work area off the primary: the whole primary", left, true, Desktop({1700, 0, 3200, 1200}), left},
      {"per monitor: the other one's own panel",
       right,
       false,
       PerMonitor({{0, 0, 1600, 1200}, {1600, 30, 3200, 1200}}, {0, 30, 3200, 1176}),
       {1600, 30, 3200, 1200}},
      {"per monitor: the primary's own, not the desktop's",
       left,
       true,
       PerMonitor({{1600, 30, 3200, 1200}, {0, 0, 1600, 1176}}, {0, 30, 3200, 1176}),
       {0, 0, 1600, 1176}},
      {"per monitor, none on this one: whole", right, false, PerMonitor({{0, 0, 1600, 1176}}), right},
      {"per monitor, spilling over: within the monitor",
       right,
       false,
       PerMonitor({{0, 0, 3200, 1100}}),
       {1600, 0, 3200, 1100}},
      {"per monitor, two overlap: the larger part",
       right,
       false,
       PerMonitor({{1500, 0, 1700, 1200}, {1600, 40, 3200, 1200}}),
       {1600, 40, 3200, 1200}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Same(pel::zzz_::UsableArea(c.monitor, c.primary, c.wm), c.expected)) << c.what;
}

TEST(UsableAreaTest, CardinalsMakeRectanglesOnlyWhenEveryOneFitsAnXScreen) {
  // Xlib widens each 32-bit item into a long, sign-extended.
  const unsigned long minusOne = static_cast<unsigned long>(-1L);
  struct Case {
    const char* what;
    // Groups of four: x, y, width, height. The rectangle holds edges instead, so 1024, 0, 1600,
    // 1200 becomes {1024, 0, 2624, 1200}. Positions run from 0 to 32767 and sizes from 1 to 32767,
    // which puts the furthest edge at 65534.
    std::vector<unsigned long> items;
    bool ok;
    std::vector<RECT> expected;
  } cases[] = {
      {"one", {0, 0, 1600, 1176}, true, {{0, 0, 1600, 1176}}},
      {"two", {0, 0, 1024, 742, 1024, 0, 1600, 1200}, true, {{0, 0, 1024, 742}, {1024, 0, 2624, 1200}}},
      {"the largest screen", {32767, 32767, 32767, 32767}, true, {{32767, 32767, 65534, 65534}}},
      {"none", {}, false, {}},
      {"not a multiple of four", {0, 0, 1600, 1176, 5}, false, {}},
      {"no width", {0, 0, 0, 1176}, false, {}},
      {"no height", {0, 0, 1600, 0}, false, {}},
      {"a negative edge, sign-extended", {minusOne, 0, 1600, 1176}, false, {}},
      {"beyond an X coordinate", {32768, 0, 1600, 1176}, false, {}},
      {"beyond an X size", {0, 0, 32768, 1176}, false, {}},
      {"one good, one bad: none taken", {0, 0, 1600, 1176, 0, 0, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    // A recognizable rectangle is there beforehand: a refused list must leave it, and an accepted
    // one must replace it, not add to it.
    std::vector<RECT> areas{{1, 2, 3, 4}};
    const std::vector<RECT> before = areas;
    // For the empty list the pointer may be null, so the count has to be looked at before an item
    // is read.
    EXPECT_EQ(pel::zzz_::AreasFromCardinals(c.items.data(), c.items.size(), areas), c.ok) << c.what;
    const std::vector<RECT>& want = c.ok ? c.expected : before;  // untouched when refused
    // Stops before the loop below could index past the end. The size alone does not prove a
    // refusal: keeping just the good half of the last case would also give one rectangle, and only
    // the comparison of edges tells it from {1, 2, 3, 4}.
    ASSERT_EQ(areas.size(), want.size()) << c.what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(Same(areas[i], want[i])) << c.what << " #" << i;
  }
}

}  // namespace

// Where a framed window's client area goes so that the whole window lies
// on a display's usable area.
#include "platform/user/placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(PlacementTest, TheWholeWindowComesOntoTheAreaWithTheLeastChange) {
  const RECT frame{1, 20, 1, 4};  // left, top, right, bottom edges
  const RECT screen{0, 0, 1600, 1200};
  const RECT belowPanel{0, 30, 1600, 1200};
  struct Case {
    const char* what;
    RECT client, frame, area;
    const char* expected;
  } cases[] = {
      {"on the area: unchanged", {100, 100, 1180, 940}, frame, screen, "100,100,1180,940"},
      {"far off: the frame at the corner", {-30000, -30000, -28920, -29160}, frame, screen, "1,20,1081,860"},
      {"client at the corner: frame moves in", {0, 0, 1080, 840}, frame, screen, "1,20,1081,860"},
      {"past the right and bottom: moved back", {1000, 900, 1800, 1100}, frame, screen, "799,900,1599,1100"},
      {"as large as the screen: cut by the frame", {0, 0, 1600, 1200}, frame, screen, "1,20,1599,1196"},
      {"larger than the screen", {100, 100, 2100, 1600}, frame, screen, "1,20,1599,1196"},
      {"under a panel", {100, 10, 500, 300}, frame, belowPanel, "100,50,500,340"},
      {"no frame", {-5, 1190, 95, 1290}, RECT{0, 0, 0, 0}, screen, "0,1100,100,1200"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(pel::zzz_::ClientOnArea(c.client, c.frame, c.area)), c.expected) << c.what;
}

}  // namespace

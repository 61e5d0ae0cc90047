// The normal rectangle from what the server shows once the window has
// settled (the layer's "Settled:" debug lines, PEL_DEBUG_OUTPUT=1), and when
// the window is read.
#include "platform/user/normal_place.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using pel::zzz_::NormalPlace;
using pel::zzz_::ServerFacts;
using Clock = NormalPlace::Clock;
using std::chrono::milliseconds;

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Steps: "R x,y,w,h n" a settled reading (the client area on the screen and
// the axes held maximized: 1 vertical, 2 horizontal, 3 both), "P x,y,w,h"
// the program's own placement, "= x,y,right,bottom" the normal rectangle
// then. Every case starts placed by the program at 100,100, 1080 x 840
// unless it places it first. The readings are those logged under the
// window managers named.
TEST(NormalPlaceTest, EachAxisIsTheLastOneReadWhileItWasNotHeld) {
  const std::string normal = "= 100,100,1180,940;";
  struct Case {
    const char* name;
    std::string steps;
  };
  const Case cases[] = {
      {"maximize, restore, maximize",
       "R 100,100,1080,840 0; R 0,19,1600,1158 3;" + normal + "R 100,100,1080,840 0; R 0,19,1600,1158 3;" + normal},
      // A laptop's screen: the normal window fills the usable height.
      {"the usable height", "P 100,20,1080,743; R 100,20,1080,743 0; R 0,19,1366,749 3; = 100,20,1180,763;"},
      // Another program sizes it to the usable height, then maximizes it.
      {"sized to fill one axis, then maximized",
       "R 100,150,1080,600 0; R 100,20,1080,743 0; = 100,20,1180,763; R 0,19,1366,749 3; = 100,20,1180,763;"},
      // A maximize that changes no size (jwm's of a window as large as the
      // usable area, icewm's of one it restored at its maximized size).
      {"the usable area, then maximized", "R 1,20,1598,1175 0; R 1,20,1598,1175 3; = 1,20,1599,1195;"},
      {"icewm restores a window mapped maximized at that size",
       "R 0,19,1600,1155 3;" + normal + "R 0,19,1600,1155 0; = 0,19,1600,1174; R 0,19,1600,1155 3; = 0,19,1600,1174;"},
      // Maximized, minimized, restored while minimized by a taskbar (the
      // window manager sizes it while it is unmapped), then shown.
      {"restored while minimized",
       "R 0,19,1600,1181 3; R 0,19,1600,1181 3; R 100,100,1080,840 0;" + normal + "R 100,100,1080,840 0;" + normal},
      // Maximized on one axis: the held one keeps its extent, the free one
      // follows a move.
      {"maximized vertically",
       "R 100,19,1080,1181 1;" + normal +
           "R 300,19,1080,1181 1; = 300,100,1380,940; R 300,100,1080,840 0; = " + "300,100,1380,940;"},
      {"maximized horizontally", "R 0,100,1600,840 2;" + normal + "R 0,150,1600,840 2; = 100,150,1180,990;"},
      {"one axis, then both", "R 100,19,1080,1181 1; R 0,19,1600,1181 3;" + normal},
      // A drag and a maximize read in one burst: the place before the drag.
      {"dragged and maximized at once", "R 0,19,1600,1158 3;" + normal},
      {"dragged, then maximized", "R 500,300,1080,840 0; R 0,19,1600,1158 3; = 500,300,1580,1140;"},
      // The program's own placement holds until the server shows another.
      {"placed", "P 300,200,800,600; = 300,200,1100,800; R 310,210,800,600 0; = 310,210,1110,810;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NormalPlace place;
    const Clock::time_point t0{};
    if (c.steps.rfind("P ", 0) != 0) place.Placed(RECT{100, 100, 1180, 940}, t0);
    std::istringstream steps(c.steps);
    for (std::string step; std::getline(steps >> std::ws, step, ';');) {
      SCOPED_TRACE(step);
      std::istringstream in(step.substr(1));
      int a = 0, b = 0, cx = 0, cy = 0, held = 0;
      char comma = 0;
      in >> a >> comma >> b >> comma >> cx >> comma >> cy >> held;
      const RECT r{a, b, a + cx, b + cy};
      switch (step[0]) {
        case 'R':
          place.Read(ServerFacts{r, held}, t0);
          break;
        case 'P':
          place.Placed(r, t0);
          break;
        case '=':
          EXPECT_EQ(Text(place.Normal()), step.substr(2));
          break;
        default:
          FAIL() << "no such step";
      }
    }
  }
}

// A window is read once nothing about it has been told for the quiet time,
// and only then; what is told while it waits puts the reading off.
TEST(NormalPlaceTest, AWindowIsReadOnceItHasBeenQuiet) {
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  const auto quiet = NormalPlace::kQuiet;
  NormalPlace place;
  EXPECT_EQ(place.ReadDue(), Clock::time_point::max()) << "nothing told, nothing to read";
  place.Placed(RECT{100, 100, 1180, 940}, t0);
  EXPECT_EQ(place.ReadDue(), t0 + quiet) << "the placement is read once the window manager has taken it";
  // A window manager's steps within the quiet time: one reading after the last.
  for (const int at : {10, 30, 60}) place.Told(t0 + milliseconds(at));
  EXPECT_EQ(place.ReadDue(), t0 + milliseconds(60) + quiet);
  place.Read(ServerFacts{RECT{0, 19, 1600, 1158}, 3}, t0 + milliseconds(160));
  EXPECT_EQ(place.ReadDue(), Clock::time_point::max());
  EXPECT_EQ(Text(place.Normal()), "100,100,1180,940");
  // Told while it was read: that notice asks again, from its own time.
  place.Told(t0 + milliseconds(500));
  place.Unreadable();
  EXPECT_EQ(place.ReadDue(), Clock::time_point::max());
  place.Told(t0 + milliseconds(520));
  EXPECT_EQ(place.ReadDue(), t0 + milliseconds(520) + quiet);
}

// A reading that shows the window elsewhere than its last notice put it
// (the frame moved, the window manager's notice of that still owed) is put
// off until the notice comes.
TEST(NormalPlaceTest, AReadingAgainstTheLastNoticeWaitsForTheNoticeOwed) {
  using pel::zzz_::PlaceTold;
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  const auto quiet = NormalPlace::kQuiet;
  // Framed at 100,81 with its title 19 px high; dragged to 460,280.
  const auto facts = [](int x, int y, int cx, int cy, int held) {
    return ServerFacts{RECT{x, y, x + cx, y + cy}, held, false, POINT{0, 19}, POINT{x, y}};
  };
  const PlaceTold moved{PlaceTold::kOnScreen, POINT{460, 280}, SIZE{1080, 840}};
  const PlaceTold sized{PlaceTold::kInParent, POINT{0, 19}, SIZE{1600, 1158}};
  NormalPlace place;
  place.Placed(RECT{100, 100, 1180, 940}, t0);
  place.Told(moved, t0 + milliseconds(10));
  ASSERT_TRUE(place.Read(facts(460, 280, 1080, 840, 0), t0 + milliseconds(110)));
  EXPECT_EQ(Text(place.Normal()), "460,280,1540,1120");
  // fluxbox's maximize: its made-up notice of the place as it was, then the
  // frame moved with no notice, then (late, under load) the window sized.
  place.Told(moved, t0 + milliseconds(200));
  place.Told(PlaceTold{}, t0 + milliseconds(201));  // another notice, of its frame
  EXPECT_FALSE(place.Read(facts(0, 19, 1080, 840, 0), t0 + milliseconds(301)));
  EXPECT_EQ(place.ReadDue(), t0 + milliseconds(301) + quiet);
  EXPECT_EQ(Text(place.Normal()), "460,280,1540,1120");
  place.Told(sized, t0 + milliseconds(450));
  place.Told(t0 + milliseconds(451));  // its state
  ASSERT_TRUE(place.Read(facts(0, 19, 1600, 1158, 3), t0 + milliseconds(551)));
  EXPECT_EQ(Text(place.Normal()), "460,280,1540,1120");
  // A size the server has changed since its last notice (one queued, not
  // yet told) is put off likewise.
  EXPECT_FALSE(place.Read(facts(0, 19, 1080, 840, 0), t0 + milliseconds(700)));
  // A notice that never agrees (another client's made up): read again a
  // quiet time apart for a second, then a second apart, never taken; the
  // next notice that agrees is.
  place.Told(PlaceTold{PlaceTold::kOnScreen, POINT{300, 200}, SIZE{3000, 3000}}, t0 + milliseconds(800));
  auto at = t0 + milliseconds(800);
  for (int putOff = 1; putOff <= 30; ++putOff) {
    at = place.ReadDue();
    EXPECT_FALSE(place.Read(facts(0, 19, 1600, 1158, 3), at));
    EXPECT_EQ(place.ReadDue(), at + (putOff < 10 ? quiet : 10 * quiet)) << putOff;
  }
  EXPECT_EQ(Text(place.Normal()), "460,280,1540,1120");
  place.Told(PlaceTold{PlaceTold::kOnScreen, POINT{30, 40}, SIZE{1080, 840}}, at += quiet);
  EXPECT_TRUE(place.Read(facts(30, 40, 1080, 840, 0), at += quiet));
  EXPECT_EQ(Text(place.Normal()), "30,40,1110,880");
  // A reparent tells the corner in the new parent and keeps the size told
  // before.
  const PlaceTold reparented{PlaceTold::kInParent, POINT{4, 23}, SIZE{}};
  const auto framed = [](int cx, int cy) {
    return ServerFacts{RECT{30, 40, 30 + cx, 40 + cy}, 0, false, POINT{4, 23}, POINT{30, 40}};
  };
  place.Told(reparented, at += quiet);
  EXPECT_FALSE(place.Read(framed(800, 600), at += quiet)) << "sized since the last notice of its size";
  place.Told(reparented, at += quiet);
  EXPECT_TRUE(place.Read(framed(1080, 840), at += quiet));
}

// fluxbox maximizes both axes in two steps: the vertical first, with its
// border taken away (the window 1 px up and left), then the horizontal. A
// reading between them (a busy machine) takes nothing of the horizontal.
// A window held on one axis and moved on the other is taken once it has
// stayed so for a second.
TEST(NormalPlaceTest, OneAxisNewlyHeldAndTheOtherMovedWaitsForTheOther) {
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  const auto read = [](NormalPlace& place, int x, int y, int cx, int cy, int held, Clock::time_point at) {
    return place.Read(ServerFacts{RECT{x, y, x + cx, y + cy}, held}, at);
  };
  NormalPlace place;
  place.Placed(RECT{1, 20, 1597, 1091}, t0);
  ASSERT_TRUE(read(place, 1, 20, 1596, 1071, 0, t0 + milliseconds(100)));
  place.Told(t0 + milliseconds(200));
  EXPECT_FALSE(read(place, 0, 19, 1596, 1156, 1, t0 + milliseconds(300)));
  place.Told(t0 + milliseconds(450));
  EXPECT_TRUE(read(place, 0, 19, 1600, 1158, 3, t0 + milliseconds(550)));
  EXPECT_EQ(Text(place.Normal()), "1,20,1597,1091");
  place.Told(t0 + milliseconds(600));
  ASSERT_TRUE(read(place, 1, 20, 1596, 1071, 0, t0 + milliseconds(700)));
  // Dragged and held vertically in one burst: the drag too, once still.
  place.Told(t0 + milliseconds(800));
  int putOffs = 0;
  while (!read(place, 300, 19, 1596, 1156, 1, place.ReadDue())) ++putOffs;
  EXPECT_EQ(putOffs, 10);
  EXPECT_EQ(Text(place.Normal()), "300,20,1896,1091");
  // Held so, moved along the free axis: taken at once.
  place.Told(t0 + std::chrono::seconds(5));
  EXPECT_TRUE(read(place, 200, 19, 1596, 1156, 1, t0 + std::chrono::seconds(5) + NormalPlace::kQuiet));
  EXPECT_EQ(Text(place.Normal()), "200,20,1796,1091");
  // One axis let go of a window maximized on both: taken at once, moved or
  // not (icewm keeps the size of a window it mapped maximized).
  place.Told(t0 + std::chrono::seconds(6));
  ASSERT_TRUE(read(place, 0, 19, 1600, 1158, 3, t0 + std::chrono::seconds(6) + NormalPlace::kQuiet));
  place.Told(t0 + std::chrono::seconds(7));
  EXPECT_TRUE(read(place, 0, 19, 1600, 1158, 2, t0 + std::chrono::seconds(7) + NormalPlace::kQuiet));
  EXPECT_EQ(Text(place.Normal()), "200,19,1796,1177");
}

}  // namespace

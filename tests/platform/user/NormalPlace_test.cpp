// The normal rectangle from a window manager's notices, in the orders logged
// under each window manager on a 1600x1200 screen (client rectangles on the
// screen, as they reach the rule: made-up notices the server did not bear
// out are gone by then).
#include "platform/user/normal_place.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using pel::zzz_::AxesFilled;
using pel::zzz_::NormalPlace;

struct Desk {
  RECT frame;   // left, top, right, bottom edges around the client
  RECT usable;  // the monitor's usable area (_NET_WORKAREA)
};
const Desk kFluxbox{{1, 20, 1, 4}, {0, 0, 1600, 1180}};
const Desk kIcewm{{5, 24, 5, 5}, {0, 0, 1600, 1174}};
const Desk kOpenbox{{1, 20, 1, 5}, {0, 0, 1600, 1200}};
const Desk kMetacity{{0, 37, 0, 0}, {0, 0, 1600, 1200}};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(NormalPlaceTest, AMaximizeIsToldByWhatItFills) {
  EXPECT_EQ(AxesFilled({0, 19, 1600, 1177}, kFluxbox.frame, kFluxbox.usable), 3);    // its maximize
  EXPECT_EQ(AxesFilled({0, 37, 1600, 1200}, {0, 37, 0, 0}, kMetacity.usable), 3);    // frame as told when maximized
  EXPECT_EQ(AxesFilled({100, 20, 1180, 1176}, kFluxbox.frame, kFluxbox.usable), 1);  // vertically
  EXPECT_EQ(AxesFilled({1, 100, 1599, 940}, kFluxbox.frame, kFluxbox.usable), 2);    // horizontally
  EXPECT_EQ(AxesFilled({100, 100, 1180, 940}, kOpenbox.frame, kOpenbox.usable), 0);
  // On the second of two monitors side by side.
  EXPECT_EQ(AxesFilled({1600, 19, 3200, 1200}, {0, 19, 0, 0}, {1600, 0, 3200, 1200}), 3);
  EXPECT_EQ(AxesFilled({1600, 19, 3200, 1200}, {0, 19, 0, 0}, {0, 0, 1600, 1200}), 1);
}

// Steps: "G x,y,w,h" the window manager's geometry, "S n" its state (the
// axes held: 1 vertical, 2 horizontal, 3 both), "P x,y,w,h" the program's
// own placement, "= x,y,right,bottom" the normal rectangle as read then.
// Every case starts placed by the program at 100,100, 1080x840.
TEST(NormalPlaceTest, TheNormalRectangleOutlivesTheWindowManagersOrders) {
  const std::string fluxMax = "G 0,19,1600,1158; G 0,19,1600,1158; S 3;";
  const std::string fluxRestore = "G 1,20,1600,1158; G 100,100,1080,840; G 100,100,1080,840; S 0;";
  const std::string fluxAdd = "G 100,20,1080,1156; S 1; G 99,19,1080,1156; G 0,19,1600,1158; G 0,19,1600,1158; S 3;";
  const std::string fluxRemove = "G 1,20,1600,1158; G 1,100,1598,840; S 0; G 100,100,1080,840; S 0;";
  const std::string openMax = "S 3; G 0,19,1600,1181; G 0,19,1600,1181; S 3;";
  const std::string openRestore = "S 0; G 100,100,1600,1181; G 100,100,1080,840; G 100,100,1080,840; S 0;";
  const std::string normal = "= 100,100,1180,940;";
  struct Case {
    const char* name;
    Desk desk;
    std::string steps;
  };
  const Case cases[] = {
      {"fluxbox key", kFluxbox, fluxMax + normal + fluxRestore + normal},
      {"fluxbox two steps", kFluxbox, fluxAdd + normal + fluxRemove + fluxAdd + normal + fluxRemove + normal},
      // Its first notice read once the second is in: both say held.
      {"fluxbox two steps read late", kFluxbox,
       "G 100,20,1080,1156; S 3; G 99,19,1080,1156; G 0,19,1600,1158; S 3;" + normal},
      {"icewm", kIcewm, "S 0; G 0,19,1600,1155; S 3;" + normal + "G 100,100,1080,840; S 0;" + normal},
      {"openbox", kOpenbox, openMax + normal + openRestore + normal},
      {"metacity", kMetacity, "S 3; G 0,37,1600,1163;" + normal + "G 100,100,1080,840; S 0;" + normal},
      // icewm restores a window mapped maximized at that size, its normal one.
      {"icewm mapped maximized", kIcewm, "S 3; G 0,19,1600,1155; S 3; S 0; = 0,19,1600,1174;"},
      {"openbox round", kOpenbox, "S 3; G 0,19,1600,1181;" + openRestore + openMax + normal},
      // Mapped maximized (the state set before the map), the window
      // manager's move-only notice after its maximized size, then closed
      // while maximized.
      {"openbox mapped maximized, moved", kOpenbox,
       "S 3; S 3; G 0,19,1080,840; S 3; G 0,19,1600,1181; G 0,19,1600,1181;" + normal},
      {"fluxbox mapped maximized, moved", kFluxbox,
       "S 3; S 3; G 0,19,1080,840; G 0,19,1600,1158; G 0,19,1600,1158; S 3; G 0,19,1600,1158;" + normal},
      {"metacity mapped maximized, moved", kMetacity,
       "S 3; G 0,37,1080,840; S 3; S 3; G 0,37,1600,1163; S 3;" + normal},
      // The program's own move before the map, read once the window is
      // mapped maximized (the place as it was then).
      {"icewm mapped maximized", kIcewm,
       "G 100,100,1200,880; G 100,100,1080,840; S 3; G 0,19,1600,1155; G 0,19,1600,1155; S 3;" + normal},
      // Dragged by the frame, then maximized with nothing pressed in the
      // window: its button, a double click on its title, another client.
      {"fluxbox drag, button", kFluxbox, "G 120,110,1080,840; G 500,300,1080,840;" + fluxMax + "= 500,300,1580,1140;"},
      {"icewm drag, double click", kIcewm,
       "G 120,110,1080,840; G 500,300,1080,840; G 0,19,1600,1155; S 3; = 500,300,1580,1140;"},
      {"openbox drag, wmctrl", kOpenbox, "G 120,110,1080,840; G 500,300,1080,840;" + openMax + "= 500,300,1580,1140;"},
      {"openbox mapped maximized, drag", kOpenbox,
       "S 3; G 0,19,1600,1181;" + openRestore + "G 135,125,1080,840;" + openMax + "= 135,125,1215,965;"},
      {"a move after a restore", kFluxbox,
       fluxMax + fluxRestore + "G 150,160,1080,840; = 150,160,1230,1000;" + fluxMax + "= 150,160,1230,1000;"},
      // Sized by the user or the window manager to the whole monitor, with
      // no state: that is its normal size.
      {"sized to the monitor", kOpenbox, "G 0,20,1600,1175; = 0,20,1600,1195; G 10,30,800,600; = 10,30,810,630;"},
      {"a larger window put on the monitor", kFluxbox, "G 1,20,1598,1156; = 1,20,1599,1176;"},
      // The program's own placement while free is the normal one.
      {"placed", kOpenbox, "P 300,200,800,600; = 300,200,1100,800;" + openMax + openRestore + normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NormalPlace place;
    place.Placed(RECT{100, 100, 1180, 940});
    std::istringstream steps(c.steps);
    for (std::string step; std::getline(steps >> std::ws, step, ';');) {
      SCOPED_TRACE(step);
      std::istringstream in(step.substr(1));
      int a = 0, b = 0, cx = 0, cy = 0;
      char comma = 0;
      switch (step[0]) {
        case 'G':
        case 'P': {
          in >> a >> comma >> b >> comma >> cx >> comma >> cy;
          const RECT r{a, b, a + cx, b + cy};
          if (step[0] == 'P') {
            place.Placed(r);
          } else {
            place.Geometry(r, AxesFilled(r, c.desk.frame, c.desk.usable));
          }
          break;
        }
        case 'S':
          in >> a;
          place.State(a);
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

}  // namespace

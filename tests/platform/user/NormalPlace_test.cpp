// The normal rectangle from a window manager's notices, in the orders logged
// under each window manager (client rectangles on the screen, as they reach
// the rule: the layer's "WmNews:" debug lines, PEL_DEBUG_OUTPUT=1).
#include "platform/user/normal_place.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using pel::zzz_::AxesFilled;
using pel::zzz_::NormalPlace;
using pel::zzz_::WmTold;

struct Desk {
  RECT frame;   // left, top, right, bottom edges around the client, as read first
  RECT usable;  // the monitor's usable area (_NET_WORKAREA)
};
const Desk kFluxbox{{1, 20, 1, 4}, {0, 0, 1600, 1180}};
const Desk kIcewm{{5, 24, 5, 5}, {0, 0, 1600, 1174}};
const Desk kOpenbox{{1, 20, 1, 5}, {0, 0, 1600, 1200}};
const Desk kMetacity{{0, 37, 0, 0}, {0, 0, 1600, 1200}};
// A laptop's screen, where the window fills the usable height.
const Desk kSmallFluxbox{{1, 20, 1, 4}, {0, 0, 1366, 748}};
const Desk kSmallIcewm{{5, 24, 5, 5}, {0, 0, 1366, 742}};
const Desk kSmallOpenbox{{1, 20, 1, 5}, {0, 0, 1366, 768}};
const Desk kSmallMetacity{{0, 37, 0, 0}, {0, 0, 1366, 768}};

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
  // By size: the client moved up within a frame that lost its borders.
  EXPECT_EQ(AxesFilled({99, 19, 1179, 1175}, kFluxbox.frame, kFluxbox.usable), 1);
  EXPECT_EQ(AxesFilled({99, 19, 1179, 1175}, {0, 19, 0, 3}, kFluxbox.usable), 0);
  // On the second of two monitors side by side.
  EXPECT_EQ(AxesFilled({1600, 19, 3200, 1200}, {0, 19, 0, 0}, {1600, 0, 3200, 1200}), 3);
  EXPECT_EQ(AxesFilled({1600, 19, 2600, 1200}, {0, 19, 0, 0}, {0, 0, 1600, 1200}), 1);
}

// Steps, as the layer's debug lines give them: "G x,y,w,h" a geometry, "M
// x,y" a place only (the window manager's made-up notice of a move), "Z
// x,y,w,h" a size only (a real notice read once the window may have changed
// again: its place then is not known, x,y is where it is when read), "F
// l,t,r,b" the frame read from then on, "S n" the state (the axes held: 1
// vertical, 2 horizontal, 3 both; "S n late": read once it had changed
// again), "P x,y,w,h" the program's own placement,
// "= x,y,right,bottom" the normal rectangle as read then. Every case starts
// placed by the program at 100,100, 1080x840 unless it places it first.
TEST(NormalPlaceTest, TheNormalRectangleOutlivesTheWindowManagersOrders) {
  const std::string fluxMax = "G 0,19,1600,1158; G 0,19,1600,1158; S 3;";
  const std::string fluxRestore = "G 1,20,1600,1158; G 100,100,1080,840; G 100,100,1080,840; S 0;";
  // Another program's maximize and restore: fluxbox takes them in two
  // steps, vertical then horizontal, its real notices read once the state
  // and the frame changed after them (no borders while maximized).
  const std::string fluxAdd = "Z 99,19,1080,1156; S 1; F 0,19,0,3; Z 0,19,1600,1158; M 0,19; S 3;";
  const std::string fluxRemove = "F 1,20,1,4; Z 100,100,1598,840; S 0; Z 100,100,1080,840; M 100,100; S 0;";
  const std::string openMax = "S 3; G 0,19,1600,1181; G 0,19,1600,1181; S 3;";
  const std::string openRestore = "S 0; G 100,100,1600,1181; G 100,100,1080,840; G 100,100,1080,840; S 0;";
  const std::string normal = "= 100,100,1180,940;";
  // At 1366 x 768 the program fits the window to the usable height.
  const std::string smallOpenbox = "P 100,20,1080,743; G 100,20,1024,576; G 100,20,1080,743; S 0; Z 100,20,1080,743;";
  const std::string smallOpenMax = "S 3; G 0,19,1366,749; F 0,19,0,0; M 0,19; S 3;";
  const std::string smallOpenRestore = "S 0; F 1,20,1,5; Z 100,20,1366,749; M 100,20; G 100,20,1080,743; S 0;";
  struct Case {
    const char* name;
    Desk desk;
    std::string steps;
  };
  const Case cases[] = {
      {"fluxbox key", kFluxbox, fluxMax + normal + fluxRestore + normal},
      {"fluxbox two steps", kFluxbox, fluxAdd + normal + fluxRemove + fluxAdd + normal + fluxRemove + normal},
      // Its first state read once the second is in: both say held, and the
      // geometries before them were read once the state had changed.
      {"fluxbox two steps read late", kFluxbox,
       "Z 100,20,1080,1156; S 3; Z 99,19,1080,1156; G 0,19,1600,1158; S 3;" + normal},
      // The vertical size read once the frame went to the left edge.
      {"fluxbox two steps, the frame read late", kFluxbox,
       "F 0,19,0,3; Z 0,19,1080,1156; S 1; Z 0,19,1600,1158; M 0,19; S 3;" + normal + fluxRemove + normal},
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
      // A laptop's screen: the normal window fills the usable height. The
      // echo of the size it was made at, read after the program placed it,
      // is not its normal size.
      {"openbox small, maximize, restore, maximize", kSmallOpenbox,
       smallOpenbox + smallOpenMax + "= 100,20,1180,763;" + smallOpenRestore + "= 100,20,1180,763;" + smallOpenMax +
           "= 100,20,1180,763;"},
      {"openbox small, another program sizes it to the usable height, maximize", kSmallOpenbox,
       "P 100,20,1080,743; G 100,20,1024,576; G 100,20,1080,743; S 0; G 100,20,1080,743; = 100,20,1180,763; G "
       "201,20,900,743; = 201,20,1101,763; S 3; F 0,19,0,0; Z 0,19,1366,749; M 0,19; S 3; = 201,20,1101,763;"},
      {"openbox small, another program sizes it to the usable area, maximize", kSmallOpenbox,
       "P 100,20,1080,743; G 100,20,1024,576; G 100,20,1080,743; S 0; G 100,20,1080,743; = 100,20,1180,763; G "
       "1,20,1364,743; = 1,20,1365,763; S 3; G 0,19,1366,749; F 0,19,0,0; M 0,19; S 3; = 1,20,1365,763;"},
      {"openbox, another program sizes it to the usable area, maximize", kOpenbox,
       "P 100,100,1080,840; G 100,100,1200,900; G 100,100,1080,840; S 0; G 100,100,1080,840; = 100,100,1180,940; G "
       "1,20,1598,1175; = 1,20,1599,1195; S 3; F 0,19,0,0; Z 0,19,1600,1181; M 0,19; S 3; = 1,20,1599,1195;"},
      {"metacity small, maximize, restore, maximize", kSmallMetacity,
       "P 100,37,1080,731; G 100,37,1024,576; G 100,37,1080,731; Z 100,37,1080,731; M 100,37; S 0; S 0; S 0; S 0; S 0; "
       "= 100,37,1180,768; S 3; S 3; G 0,37,1366,731; = 100,37,1180,768; Z 100,37,1080,731; S 0; S 0; = "
       "100,37,1180,768; S 3; S 3; G 0,37,1366,731; = 100,37,1180,768;"},
      {"metacity small, the usable height, maximize", kSmallMetacity,
       "P 100,37,1080,731; G 100,37,1024,576; G 100,37,1080,731; Z 100,37,1080,731; M 100,37; S 0; S 0; S 0; S 0; S 0; "
       "= 100,37,1180,768; G 200,37,900,731; = 200,37,1100,768; S 3; S 3; G 0,37,1366,731; = 200,37,1100,768;"},
      {"metacity small, the usable area, maximize", kSmallMetacity,
       "P 100,37,1080,731; G 100,37,1024,576; G 100,37,1080,731; Z 100,37,1080,731; M 100,37; S 0; S 0; S 0; S 0; S 0; "
       "= 100,37,1180,768; G 0,37,1366,731; = 0,37,1366,768; S 3; S 3; G 0,37,1366,731; = 0,37,1366,768;"},
      {"fluxbox small, maximize, restore, two steps", kSmallFluxbox,
       "P 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; = 100,20,1180,744; S 3; "
       "F 0,19,0,3; Z 0,19,1366,726; M 0,19; S 3; = 100,20,1180,744; F 1,20,1,4; M 1,20; Z 100,20,1364,724; S 0; Z "
       "100,20,1080,724; M 100,20; S 0; = 100,20,1180,744; S 1; F 0,19,0,3; Z 0,19,1366,726; M 0,19; S 3; = "
       "100,20,1180,744;"},
      {"fluxbox small, the usable height, two steps", kSmallFluxbox,
       "P 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; = 100,20,1180,744; Z "
       "201,20,900,724; M 201,20; = 201,20,1101,744; S 1; F 0,19,0,3; Z 0,19,1366,726; M 0,19; S 3; = "
       "201,20,1101,744;"},
      {"fluxbox, the usable area, maximize", kFluxbox,
       "P 100,100,1080,840; G 100,100,1200,885; G 100,100,1080,840; F 1,20,1,4; Z 100,100,1080,840; M 100,100; Z "
       "100,100,1080,840; M 100,100; = 100,100,1180,940; Z 1,20,1598,1156; M 1,20; = 1,20,1599,1176; S 3; F 0,19,0,3; "
       "M 0,19; Z 0,19,1600,1158; M 0,19; S 3; = 1,20,1599,1176;"},
      {"fluxbox, maximize, restore, two steps", kFluxbox,
       "P 100,100,1080,840; G 100,100,1200,885; G 100,100,1080,840; F 1,20,1,4; Z 100,100,1080,840; M 100,100; Z "
       "100,100,1080,840; M 100,100; = 100,100,1180,940; F 0,19,0,3; Z 99,19,1080,1156; S 3; Z 0,19,1600,1158; M 0,19; "
       "S 3; = 100,100,1180,940; F 1,20,1,4; Z 100,100,1598,840; S 0; Z 100,100,1080,840; M 100,100; S 0; = "
       "100,100,1180,940; F 0,19,0,3; Z 0,19,1080,1156; S 1; Z 0,19,1600,1158; M 0,19; S 3; = 100,100,1180,940;"},
      {"icewm small, maximize, restore, maximize", kSmallIcewm,
       "P 100,24,1080,713; G 100,24,1024,556; G 100,24,1080,713; M 100,24; S 0; S 0; = 100,24,1180,737; Z "
       "0,19,1366,723; S 3; = 100,24,1180,737; Z 100,24,1080,713; S 0; = 100,24,1180,737; Z 0,19,1366,723; S 3; = "
       "100,24,1180,737;"},
      {"icewm small, the usable height, maximize", kSmallIcewm,
       "P 100,24,1080,713; G 100,24,1024,556; G 100,24,1080,713; M 100,24; S 0; S 0; = 100,24,1180,737; Z "
       "205,24,900,713; M 205,24; = 205,24,1105,737; Z 0,19,1366,723; S 3; = 205,24,1105,737;"},
      {"icewm small, the usable area, maximize", kSmallIcewm,
       "P 100,24,1080,713; G 100,24,1024,556; G 100,24,1080,713; M 100,24; S 0; S 0; = 100,24,1180,737; Z "
       "5,24,1356,713; M 5,24; = 5,24,1361,737; Z 0,19,1366,723; S 3; = 5,24,1361,737;"},
      // Its borders taken away before it is sized to the maximize: the
      // client moves within a frame that stays.
      {"fluxbox small, the usable area, its button", kSmallFluxbox,
       "P 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; Z 1,20,1364,724; M 1,20; = 1,20,1365,744;"
       "F 0,19,0,3; M 0,19; Z 0,19,1366,726; M 0,19; S 3; = 1,20,1365,744;"},
      // Sized by its corner, then maximized by another program in two steps,
      // the first state read once the second was in.
      {"fluxbox small, sized, two steps read late", kSmallFluxbox,
       "P 46,20,1080,724; M 46,20; S 0; M 46,20; Z 46,20,844,695; M 46,20; = 46,20,890,715;"
       "Z 46,20,844,724; M 46,20; S 3 late; F 0,19,0,3; Z 0,19,1366,726; M 0,19; S 3; = 46,20,890,715;"},
      // openbox sets the state twice: the first read late holds both axes.
      {"openbox small, the usable height, a state read late", kSmallOpenbox,
       "P 100,20,1080,743; G 100,20,1080,743; G 201,20,900,743; = 201,20,1101,763;"
       "S 3 late; G 0,19,1366,749; F 0,19,0,0; M 0,19; S 3; = 201,20,1101,763;"},
      // Restored by it in two steps (its three quarters of a window that was
      // as large as the usable area), then maximized: its states are read
      // late, and its maximize leaves the height as it was.
      {"metacity, restored in two steps, maximized", kMetacity,
       "P 200,37,1200,1163; G 200,37,1200,900; G 200,37,1200,1163; = 200,37,1400,1200;"
       "S 3 late; Z 0,37,1200,1163; S 3 late; G 0,37,1600,1163; S 3; = 200,37,1400,1200;"},
      // The echo of the size it was made at, read after the program placed it.
      {"fluxbox small, the usable area, two steps", kSmallFluxbox,
       "P 100,20,1080,724; Z 100,20,1024,561; M 100,20; Z 100,20,1080,724; M 100,20; Z 100,20,1080,724; M 100,20; = "
       "100,20,1180,744; Z 1,20,1364,724; M 1,20; = 1,20,1365,744; S 1; F 0,19,0,3; M 0,19; Z 0,19,1366,726; M 0,19; S "
       "3; = 1,20,1365,744;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NormalPlace place;
    RECT frame = c.desk.frame;
    if (c.steps.rfind("P ", 0) != 0) place.Placed(RECT{100, 100, 1180, 940});
    std::istringstream steps(c.steps);
    for (std::string step; std::getline(steps >> std::ws, step, ';');) {
      SCOPED_TRACE(step);
      std::istringstream in(step.substr(1));
      int a = 0, b = 0, cx = 0, cy = 0;
      char comma = 0;
      in >> a >> comma >> b >> comma >> cx >> comma >> cy;
      const RECT r{a, b, a + cx, b + cy};
      switch (step[0]) {
        case 'G':
          place.Geometry(r, WmTold::kPlaceAndSize, frame, c.desk.usable);
          break;
        case 'M':
          place.Geometry(RECT{a, b, a, b}, WmTold::kPlaceOnly, frame, c.desk.usable);
          break;
        case 'Z':
          place.Geometry(r, WmTold::kSizeOnly, frame, c.desk.usable);
          break;
        case 'F':
          frame = RECT{a, b, cx, cy};
          break;
        case 'P':
          place.Placed(r);
          break;
        case 'S':
          place.State(a, step.find("late") != std::string::npos);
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

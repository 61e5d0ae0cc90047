// The usable area that GetMonitorInfoW and SPI_GETWORKAREA give under X, as
// the window manager's properties on the root say: set here on a connection
// of the test's own, as a window manager would (its check window too), and
// read by the layer at the ask. One 1024 x 768 monitor, the primary.
// GoogleTest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "platform/user.h"
#include "platform/user/video.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

struct Property {
  const char* name;
  Atom type;
  // Xlib takes 32-bit property data as an array of C longs, even where a long has 64 bits, and
  // sends the low 32 bits of each: an item of -1 goes out as 0xFFFFFFFF.
  std::vector<long> items;
};

// Every property a case or Play writes on the root. Clear deletes by this list, so a name used in
// a new case has to be added here, or its value stays on the root for the cases after it.
const char* const kNames[] = {"_NET_WORKAREA",     "_NET_CURRENT_DESKTOP", "_GTK_WORKAREAS_D0",
                              "_GTK_WORKAREAS_D1", "_NET_SUPPORTED",       "_NET_SUPPORTING_WM_CHECK"};

// Who keeps the root's properties: nobody; a window manager that runs (its
// check window names itself), one that also lists the per-monitor areas as
// supported; one that has exited (its check window gone).
enum class Wm { kNone, kRuns, kRunsWithPerMonitor, kGone };

class WorkAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pel::video::Acquire("WorkAreaTest"));
    own_ = XOpenDisplay(nullptr);
    ASSERT_NE(own_, nullptr) << "no X display";
    // The root window outlives its clients, so values left by an earlier one are removed before
    // the first case.
    Clear();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when there may be no
    // connection to clean up.
    if (own_ == nullptr) return;
    Clear();
    XCloseDisplay(own_);
  }

  void Clear() {
    for (const char* name : kNames) XDeleteProperty(own_, DefaultRootWindow(own_), XInternAtom(own_, name, False));
    // Play sets check_ back to 0 when it destroys the window itself; destroying the same id twice
    // would raise BadWindow.
    if (check_ != 0) XDestroyWindow(own_, check_);
    check_ = 0;
    // The layer reads on another connection, and the server keeps no order between two
    // connections' requests. The round trip makes sure these are done before the layer asks.
    XSync(own_, False);
  }
  void Set(Window window, const Property& p) {
    XChangeProperty(own_, window, XInternAtom(own_, p.name, False), p.type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(p.items.data()), static_cast<int>(p.items.size()));
    XSync(own_, False);
  }
  void Play(Wm wm) {
    if (wm == Wm::kNone) return;
    // Never mapped: only its id and its property matter.
    check_ = XCreateSimpleWindow(own_, DefaultRootWindow(own_), -10, -10, 1, 1, 0, 0, 0);
    const long check = static_cast<long>(check_);
    // The root's property alone could be a leftover. The window it names must exist and carry its
    // own id, which is how a reader tells a running window manager from one that has gone.
    Set(check_, {"_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {check}});
    Set(DefaultRootWindow(own_), {"_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {check}});
    std::vector<long> supported{static_cast<long>(XInternAtom(own_, "_NET_WORKAREA", False))};
    // The supported list holds the name without a desktop number; the areas themselves are in the
    // properties ending in _D0 and _D1.
    if (wm == Wm::kRunsWithPerMonitor)
      supported.push_back(static_cast<long>(XInternAtom(own_, "_GTK_WORKAREAS", False)));
    Set(DefaultRootWindow(own_), {"_NET_SUPPORTED", XA_ATOM, supported});
    // The root still names the check window and lists what was supported, but that id now leads
    // nowhere.
    if (wm == Wm::kGone) {
      XDestroyWindow(own_, check_);
      check_ = 0;
      XSync(own_, False);
    }
  }

  Display* own_ = nullptr;
  Window check_ = 0;
};

// Compared as text, so that a failure shows all four edges.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(WorkAreaTest, ThePrimarysAreaIsWhatARunningWindowManagerSaysWhenItSaysItWell) {
  const Atom card = XA_CARDINAL;
  const RECT whole{0, 0, 1024, 768};
  // Properties give x, y, width, height, while a RECT holds edges: 24 + 720 puts the expected
  // bottom at 744.
  const Property topPanel{"_NET_WORKAREA", card, {0, 24, 1024, 720}};
  // Four numbers per desktop, desktops counted from 0. With desktop 1 current, items 4 to 7 apply:
  // top 30, bottom 30 + 738 = 768.
  const Property twoDesktops{"_NET_WORKAREA", card, {0, 0, 1024, 700, 0, 30, 1024, 738}};
  const Property onSecond{"_NET_CURRENT_DESKTOP", card, {1}};
  struct Case {
    const char* what;
    Wm wm;
    std::vector<Property> set;
    RECT expected;
  } cases[] = {
      {"nothing said: the whole monitor", Wm::kRuns, {}, whole},
      {"a top panel", Wm::kRuns, {topPanel}, {0, 24, 1024, 744}},
      {"no window manager: whole", Wm::kNone, {topPanel}, whole},
      {"a window manager that has exited: whole", Wm::kGone, {topPanel}, whole},
      {"the current desktop's", Wm::kRuns, {twoDesktops, onSecond}, {0, 30, 1024, 768}},
      {"a current desktop past the list: whole",
       Wm::kRuns,
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700}}, {"_NET_CURRENT_DESKTOP", card, {2}}},
       whole},
      {"a current desktop of no sense: whole",
       Wm::kRuns,
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700}}, {"_NET_CURRENT_DESKTOP", card, {-1}}},
       whole},
      {"per monitor, the current desktop's, before the desktop's",
       Wm::kRunsWithPerMonitor,
       {twoDesktops,
        onSecond,
        {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600}},
        {"_GTK_WORKAREAS_D1", card, {40, 0, 984, 768}}},
       {40, 0, 1024, 768}},
      {"per monitor, left by another window manager: the desktop's",
       Wm::kRuns,
       {twoDesktops, onSecond, {"_GTK_WORKAREAS_D1", card, {40, 0, 984, 768}}},
       {0, 30, 1024, 768}},
      {"per monitor of another desktop only: the desktop's",
       Wm::kRunsWithPerMonitor,
       {twoDesktops, onSecond, {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600}}},
       {0, 30, 1024, 768}},
      {"per monitor, malformed: the desktop's",
       Wm::kRunsWithPerMonitor,
       {topPanel, {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600, 7}}},
       {0, 24, 1024, 744}},
      {"of another type: whole", Wm::kRuns, {{"_NET_WORKAREA", XA_ATOM, {0, 24, 1024, 720}}}, whole},
      {"three numbers: whole", Wm::kRuns, {{"_NET_WORKAREA", card, {0, 24, 1024}}}, whole},
      {"no height: whole", Wm::kRuns, {{"_NET_WORKAREA", card, {0, 24, 1024, 0}}}, whole},
      {"a width of 0xFFFFFFFF: whole", Wm::kRuns, {{"_NET_WORKAREA", card, {0, 24, -1, 720}}}, whole},
      {"off the monitor: whole", Wm::kRuns, {{"_NET_WORKAREA", card, {2000, 0, 100, 100}}}, whole},
  };
  for (const Case& c : cases) {
    Clear();
    Play(c.wm);
    // Written after Play, straight to the root, with whatever type and count the case gives,
    // malformed ones included.
    for (const Property& p : c.set) Set(DefaultRootWindow(own_), p);
    const RECT primary{0, 0, 1, 1};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&primary, MONITOR_DEFAULTTOPRIMARY), &info)) << c.what;
    // The full monitor stays the same whatever the work area says.
    EXPECT_EQ(Text(info.rcMonitor), "0,0,1024,768") << c.what;
    EXPECT_EQ(Text(info.rcWork), Text(c.expected)) << c.what;
    // The second way to ask has to give the same area as the first.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) << c.what;
    EXPECT_EQ(Text(work), Text(c.expected)) << c.what << ": SPI_GETWORKAREA";
  }
}

}  // namespace

// The usable area that GetMonitorInfoW and SPI_GETWORKAREA give under X, as
// the window manager's properties on the root say: set here on a connection
// of the test's own, as another client would, and read by the layer at the
// ask. One 1024 x 768 monitor, the primary.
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
  std::vector<long> items;
};

const char* const kNames[] = {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_GTK_WORKAREAS_D0", "_GTK_WORKAREAS_D1"};

class WorkAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pel::video::Acquire("WorkAreaTest"));
    own_ = XOpenDisplay(nullptr);
    ASSERT_NE(own_, nullptr) << "no X display";
    Clear();
  }
  void TearDown() override {
    if (own_ == nullptr) return;
    Clear();
    XCloseDisplay(own_);
  }

  void Clear() {
    for (const char* name : kNames) XDeleteProperty(own_, DefaultRootWindow(own_), XInternAtom(own_, name, False));
    XSync(own_, False);
  }
  void Set(const Property& p) {
    XChangeProperty(own_, DefaultRootWindow(own_), XInternAtom(own_, p.name, False), p.type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(p.items.data()), static_cast<int>(p.items.size()));
    XSync(own_, False);
  }

  Display* own_ = nullptr;
};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(WorkAreaTest, ThePrimarysAreaIsWhatTheRootSaysWhenItSaysItWell) {
  const Atom card = XA_CARDINAL;
  struct Case {
    const char* what;
    std::vector<Property> set;
    RECT expected;
  } cases[] = {
      {"nothing said: the whole monitor", {}, {0, 0, 1024, 768}},
      {"a top panel", {{"_NET_WORKAREA", card, {0, 24, 1024, 720}}}, {0, 24, 1024, 744}},
      {"the current desktop's",
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700, 0, 30, 1024, 738}}, {"_NET_CURRENT_DESKTOP", card, {1}}},
       {0, 30, 1024, 768}},
      {"a current desktop past the list: whole",
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700}}, {"_NET_CURRENT_DESKTOP", card, {2}}},
       {0, 0, 1024, 768}},
      {"a current desktop of no sense: whole",
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700}}, {"_NET_CURRENT_DESKTOP", card, {-1}}},
       {0, 0, 1024, 768}},
      {"per monitor, the current desktop's, before the desktop's",
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700, 0, 30, 1024, 738}},
        {"_NET_CURRENT_DESKTOP", card, {1}},
        {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600}},
        {"_GTK_WORKAREAS_D1", card, {40, 0, 984, 768}}},
       {40, 0, 1024, 768}},
      {"per monitor of another desktop only: the desktop's",
       {{"_NET_WORKAREA", card, {0, 0, 1024, 700, 0, 30, 1024, 738}},
        {"_NET_CURRENT_DESKTOP", card, {1}},
        {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600}}},
       {0, 30, 1024, 768}},
      {"per monitor, malformed: the desktop's",
       {{"_NET_WORKAREA", card, {0, 24, 1024, 720}}, {"_GTK_WORKAREAS_D0", card, {0, 0, 1024, 600, 7}}},
       {0, 24, 1024, 744}},
      {"of another type: whole", {{"_NET_WORKAREA", XA_ATOM, {0, 24, 1024, 720}}}, {0, 0, 1024, 768}},
      {"three numbers: whole", {{"_NET_WORKAREA", card, {0, 24, 1024}}}, {0, 0, 1024, 768}},
      {"no height: whole", {{"_NET_WORKAREA", card, {0, 24, 1024, 0}}}, {0, 0, 1024, 768}},
      {"a width of 0xFFFFFFFF: whole", {{"_NET_WORKAREA", card, {0, 24, -1, 720}}}, {0, 0, 1024, 768}},
      {"off the monitor: whole", {{"_NET_WORKAREA", card, {2000, 0, 100, 100}}}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    Clear();
    for (const Property& p : c.set) Set(p);
    const RECT primary{0, 0, 1, 1};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&primary, MONITOR_DEFAULTTOPRIMARY), &info)) << c.what;
    EXPECT_EQ(Text(info.rcMonitor), "0,0,1024,768") << c.what;
    EXPECT_EQ(Text(info.rcWork), Text(c.expected)) << c.what;
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) << c.what;
    EXPECT_EQ(Text(work), Text(c.expected)) << c.what << ": SPI_GETWORKAREA";
  }
}

}  // namespace

// The layer's hooks on events as Xlib reads them, and the watch on its X
// windows that another client may destroy, on connections of the test's
// own to the Xvfb it runs under.
// GoogleTest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "platform/user/video.h"
#include "platform/user/x_events.h"
#include "platform/user/x_window_loss.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pel::video::HookXEvents;

// What the hooks saw, in order: "<hook>:<data.l[0]>".
std::vector<std::string> gSeen;

bool Note(const char* hook, const XEvent& event) {
  gSeen.push_back(std::string(hook) + ":" + std::to_string(event.xclient.data.l[0]));
  return true;
}
bool First(XEvent& event) { return Note("first", event); }
bool Second(XEvent& event) { return Note("second", event); }
// Drops the odd ones, after noting them.
bool DropOdd(XEvent& event) {
  Note("drop", event);
  return event.xclient.data.l[0] % 2 == 0;
}

// Two connections: one that reads (hooked), one that sends to its window.
class XEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    reader_ = XOpenDisplay(nullptr);
    sender_ = XOpenDisplay(nullptr);
    ASSERT_NE(reader_, nullptr) << "no X display";
    ASSERT_NE(sender_, nullptr);
    window_ = XCreateSimpleWindow(reader_, DefaultRootWindow(reader_), 0, 0, 10, 10, 0, 0, 0);
    XSync(reader_, False);
  }
  void TearDown() override {
    if (sender_ != nullptr) XCloseDisplay(sender_);
    if (reader_ != nullptr) XCloseDisplay(reader_);
  }

  // Client messages numbered 1..n to the window, then every one the
  // reader's queue holds, by number.
  std::vector<long> SendAndRead(int n) {
    for (long i = 1; i <= n; ++i) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window_;
      event.xclient.message_type = XInternAtom(sender_, "PEL_X_EVENTS_TEST", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = i;
      XSendEvent(sender_, window_, False, NoEventMask, &event);
    }
    XSync(sender_, False);
    // The reader's round trip comes back after the sender's messages.
    XSync(reader_, False);
    std::vector<long> queued;
    XEvent event;
    while (XCheckTypedWindowEvent(reader_, window_, ClientMessage, &event)) queued.push_back(event.xclient.data.l[0]);
    return queued;
  }

  Display* reader_ = nullptr;
  Display* sender_ = nullptr;
  Window window_ = 0;
};

TEST_F(XEventsTest, HooksSeeEachEventInTheOrderAddedOnceEachAndItIsQueued) {
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &First));
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &Second));
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &First));  // stays first, runs once
  EXPECT_EQ(SendAndRead(2), (std::vector<long>{1, 2}));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"first:1", "second:1", "first:2", "second:2"}));
}

TEST_F(XEventsTest, AHookThatDropsAnEventEndsItThereAndNobodyReadsIt) {
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &DropOdd));
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &Second));
  EXPECT_EQ(SendAndRead(4), (std::vector<long>{2, 4}));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"drop:1", "drop:2", "second:2", "drop:3", "drop:4", "second:4"}));
}

// Hooks belong to a connection: another one's events, and a later
// connection's (which Xlib may give the closed one's address), pass by them.
TEST_F(XEventsTest, HooksAreTheirConnectionsOnly) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(HookXEvents(other, ClientMessage, &First));
  EXPECT_EQ(SendAndRead(1), (std::vector<long>{1}));
  EXPECT_TRUE(gSeen.empty());
  XCloseDisplay(other);
  for (int i = 0; i < 8; ++i) {  // more than the connections it keeps hooks for
    Display* later = XOpenDisplay(nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(HookXEvents(later, ClientMessage, &First));
    XCloseDisplay(later);
  }
  ASSERT_TRUE(HookXEvents(reader_, ClientMessage, &Second));
  EXPECT_EQ(SendAndRead(1), (std::vector<long>{1}));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"second:1"}));
}

TEST_F(XEventsTest, OnlyCoreEventTypesAreHooked) {
  for (const int type : {0, 1, GenericEvent, LASTEvent, 64, 200}) EXPECT_FALSE(HookXEvents(reader_, type, &First));
  EXPECT_FALSE(HookXEvents(reader_, ClientMessage, nullptr));
  EXPECT_FALSE(HookXEvents(nullptr, ClientMessage, &First));
}

// An X window of SDL's, watched for loss, and another client that may
// destroy it or only say so. The end is the process's: death tests.
class WindowLossTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Video started, a hidden window of SDL's (as the device's), and its X side.
  static pel::video::XSide MakeHidden(SDL_Window*& window) {
    if (!pel::video::Acquire("WindowLossTest")) return {};
    window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    return pel::video::XSideOf(window);
  }
  // SDL reads its connection, as the program's loop does.
  static void Pump() {
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  }
  static void Destroy(::Window window, bool made_up) {
    Display* other = XOpenDisplay(nullptr);
    if (made_up) {
      XEvent event{};
      event.xdestroywindow.type = DestroyNotify;
      event.xdestroywindow.event = window;
      event.xdestroywindow.window = window;
      XSendEvent(other, window, False, StructureNotifyMask, &event);
    } else {
      XDestroyWindow(other, window);
    }
    XCloseDisplay(other);  // flushes and waits for the server
  }
};

const char* const kLine = "its window was destroyed by another client\n$";

TEST_F(WindowLossTest, TheServersNoticeEndsTheProgramAMadeUpOneDoesNot) {
  EXPECT_EXIT(
      {
        SDL_Window* window = nullptr;
        const pel::video::XSide side = MakeHidden(window);
        if (!side) std::_Exit(3);
        pel::video::WatchForLoss(window);
        Destroy(side.window, true);
        XSync(side.display, False);
        Pump();
        std::fputs("made-up notice read\n", stderr);
        Destroy(side.window, false);
        XSync(side.display, False);
        Pump();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), (std::string("^made-up notice read\n[^\n]*") + kLine).c_str());
}

// Gone before the watch: its notice already read, none to come, or SDL's
// own requests on it still unanswered when it went.
TEST_F(WindowLossTest, AWindowGoneBeforeItIsWatchedEndsTheProgramThen) {
  enum class Gone { kNoticeRead, kNoNotice, kRequestsUnanswered };
  for (const Gone gone : {Gone::kNoticeRead, Gone::kNoNotice, Gone::kRequestsUnanswered}) {
    EXPECT_EXIT(
        {
          SDL_Window* window = nullptr;
          const pel::video::XSide side = MakeHidden(window);
          if (!side) std::_Exit(3);
          if (gone != Gone::kRequestsUnanswered) XSync(side.display, False);
          if (gone == Gone::kNoNotice) {
            XSelectInput(side.display, side.window, NoEventMask);
            XSync(side.display, False);
          } else if (gone == Gone::kRequestsUnanswered) {
            XChangeProperty(side.display, side.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>("x"), 1);
          }
          Destroy(side.window, false);
          if (gone == Gone::kNoticeRead) XSync(side.display, False);
          pel::video::WatchForLoss(window);
          std::fputs("watched\n", stderr);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), (std::string("^[^\n]*") + kLine).c_str())
        << static_cast<int>(gone);
  }
}

TEST_F(WindowLossTest, AWindowNoLongerWatchedGoesUnremarked) {
  EXPECT_EXIT(
      {
        SDL_Window* window = nullptr;
        const pel::video::XSide side = MakeHidden(window);
        if (!side) std::_Exit(3);
        pel::video::WatchForLoss(window);
        pel::video::StopWatchingForLoss(window);
        Destroy(side.window, false);
        XSync(side.display, False);
        Pump();
        std::fputs("went on\n", stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^went on\n$");
}

}  // namespace

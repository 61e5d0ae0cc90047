// The layer's hooks on events as Xlib reads them, the watch on its X
// windows that another client may destroy, and the normal rectangle read
// once a window has settled, on connections of the test's own to the Xvfb
// it runs under.
// GoogleTest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "platform/user.h"
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/user/x_events.h"
#include "platform/user/x_props.h"
#include "platform/user/x_window_loss.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/user/PlacementText.h"
#include "tests/platform/user/PumpUntilRead.h"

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

// A trap around requests about a window that may be gone, on a connection
// whose own handler stands for the program's: which errors each takes, and
// what the trap costs in requests.
std::vector<unsigned long> gHandled;  // the serials the connection's handler saw

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHandled.clear();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display";
    live_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    gone_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_, gone_);
    XSync(display_, False);
    previous_ = XSetErrorHandler([](Display*, XErrorEvent* error) {
      gHandled.push_back(error->serial);
      return 0;
    });
  }
  void TearDown() override {
    XSetErrorHandler(previous_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  // Whether the window's geometry could be read (a request with a reply).
  bool Geometry(::Window window) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    return XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth) != 0;
  }

  Display* display_ = nullptr;
  ::Window live_ = 0, gone_ = 0;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// An error of a request made before the trap, still unanswered when it is
// set, is the program's; one of a request made under it, with a reply or
// without, is the trap's; once it is gone the program's handler takes them
// again.
TEST_F(ErrorTrapTest, ItTakesTheErrorsOfItsOwnRequestsOnly) {
  const unsigned long earlier = NextRequest(display_);
  XMapWindow(display_, gone_);
  {
    pel::video::ErrorTrap trap(display_);
    EXPECT_FALSE(trap.Failed());
    XMapWindow(display_, gone_);
    EXPECT_TRUE(trap.Failed());
  }
  {
    pel::video::ErrorTrap trap(display_);
    EXPECT_FALSE(Geometry(gone_));
    EXPECT_TRUE(trap.Failed());
  }
  const unsigned long later = NextRequest(display_);
  XMapWindow(display_, gone_);
  XSync(display_, False);
  EXPECT_EQ(gHandled, (std::vector<unsigned long>{earlier, later}));
}

// The trap waits for the server only while one of its requests is
// unanswered: around requests that all have replies it makes none of its
// own, so that a reading of a window costs its requests' round trips only.
TEST_F(ErrorTrapTest, AroundRequestsWithRepliesItMakesNoRequestOfItsOwn) {
  struct Case {
    const char* what;
    ::Window window;
    bool mapFirst;
    bool failed;
    unsigned long requests;
  };
  for (const Case& c :
       {Case{"two readings", live_, false, false, 2}, Case{"a reading that fails", gone_, false, true, 2},
        Case{"a map, then readings", live_, true, false, 3}}) {
    SCOPED_TRACE(c.what);
    const unsigned long before = NextRequest(display_);
    bool failed = false;
    {
      pel::video::ErrorTrap trap(display_);
      if (c.mapFirst) XMapWindow(display_, c.window);
      Geometry(c.window);
      Geometry(c.window);
      failed = trap.Failed();
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(NextRequest(display_) - before, c.requests);
  }
  EXPECT_TRUE(gHandled.empty());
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

// A top-level window of the layer with no window manager on the server:
// another client does to it what a window manager would, in one burst, and
// the program's own loop reads it once it has settled.
class SettledPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr) << "no X display";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"SettledPlaceTest";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, L"SettledPlaceTest", L"settled", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    xid_ = pel::video::XWindowOf(hwnd_);
    ASSERT_NE(xid_, 0u);
    ShowWindow(hwnd_, SW_SHOW);
    ASSERT_TRUE(PumpUntilRead());
  }
  void TearDown() override {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    if (other_ == nullptr) return;
    if (check_ != 0) {
      XDeleteProperty(other_, DefaultRootWindow(other_), XInternAtom(other_, "_NET_SUPPORTING_WM_CHECK", False));
      XDestroyWindow(other_, check_);
    }
    XCloseDisplay(other_);
  }

  // The other client says it is a window manager that keeps _NET_WM_STATE
  // (EWMH's check window, naming itself).
  void ActAsWindowManager() {
    check_ = XCreateSimpleWindow(other_, DefaultRootWindow(other_), -10, -10, 1, 1, 0, 0, 0);
    const Atom name = XInternAtom(other_, "_NET_SUPPORTING_WM_CHECK", False);
    for (const ::Window w : {check_, DefaultRootWindow(other_)})
      XChangeProperty(other_, w, name, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check_),
                      1);
  }

  // The other client's _NET_WM_STATE for the window.
  void SetState(std::initializer_list<const char*> names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(XInternAtom(other_, name, False));
    XChangeProperty(other_, xid_, XInternAtom(other_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
  // The program's loop until it has been told of the other client's burst
  // and has read the window since.
  bool PumpUntilRead() {
    XSync(other_, False);  // the burst is all sent before the loop looks
    return ::PumpUntilRead(hwnd_);
  }
  std::string Placement() { return PlacementText(hwnd_); }

  Display* other_ = nullptr;
  HWND hwnd_ = nullptr;
  unsigned long xid_ = 0;
  ::Window check_ = 0;
};

// A maximize configured before its state and one configured after read
// alike; its restore is the window's own.
TEST_F(SettledPlaceTest, AMaximizeInEitherOrderKeepsTheNormalRectangle) {
  EXPECT_EQ(Placement(), "100,100,500,400");
  XMoveResizeWindow(other_, xid_, 0, 0, 1024, 768);
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "100,100,500,400 maximized");
  SetState({});
  XMoveResizeWindow(other_, xid_, 150, 120, 400, 300);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "150,120,550,420");
  SetState({"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"});
  XMoveResizeWindow(other_, xid_, 0, 0, 1024, 768);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "150,120,550,420 maximized");
}

// Held on one axis: not maximized; that axis as it was, the other as the
// window is now.
TEST_F(SettledPlaceTest, OneAxisHeldKeepsThatAxisOnly) {
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT"});
  XMoveResizeWindow(other_, xid_, 300, 0, 400, 768);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "300,100,700,400");
}

// Hidden and unmapped (minimized), then sized: X keeps the geometry of an
// unmapped window, and that is its normal one.
TEST_F(SettledPlaceTest, AnUnmappedWindowIsReadToo) {
  SetState({"_NET_WM_STATE_HIDDEN"});
  XUnmapWindow(other_, xid_);
  XMoveResizeWindow(other_, xid_, 200, 150, 500, 350);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "200,150,700,500");
}

// Minimized while maximized, then shown again still maximized, the state
// told before the map (fluxbox's and openbox's order): still maximized,
// although SDL tells a restore at every map; and restored after that.
TEST_F(SettledPlaceTest, ShownAgainMaximizedAfterAMinimize) {
  ActAsWindowManager();
  XMoveResizeWindow(other_, xid_, 0, 0, 1024, 768);
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  ASSERT_TRUE(PumpUntilRead());
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_HIDDEN"});
  XUnmapWindow(other_, xid_);
  ASSERT_TRUE(PumpUntilRead());
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  XMapWindow(other_, xid_);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "100,100,500,400 maximized");
  SetState({});
  XMoveResizeWindow(other_, xid_, 100, 100, 400, 300);
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "100,100,500,400");
}

// A window manager that moves the frame and sizes the window in two steps
// may stop between them for longer than the quiet time on a busy machine
// (fluxbox's maximize: its made-up notice of the place as it was, the frame
// moved with no notice, then the window sized). The window read between
// them is at the new place at the old size, a rectangle it never had at
// rest: that reading waits for the notice the move owes.
TEST_F(SettledPlaceTest, AFrameMovedWithoutItsNoticeIsNotTakenForAPlace) {
  const ::Window root = DefaultRootWindow(other_);
  const ::Window frame = XCreateSimpleWindow(other_, root, 100, 81, 400, 319, 0, 0, 0);
  XMapWindow(other_, frame);
  XReparentWindow(other_, xid_, frame, 0, 19);
  ASSERT_TRUE(PumpUntilRead());
  ASSERT_EQ(Placement(), "100,100,500,400");
  const auto tellPlace = [&](int x, int y, int cx, int cy) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = xid_;
    e.xconfigure.x = x;
    e.xconfigure.y = y;
    e.xconfigure.width = cx;
    e.xconfigure.height = cy;
    XSendEvent(other_, xid_, False, StructureNotifyMask, &e);
  };
  tellPlace(100, 100, 400, 300);
  XMoveWindow(other_, frame, 0, 0);
  XSync(other_, False);
  ASSERT_TRUE(PumpUntil(hwnd_, [](const pel::zzz_::NormalPlace& place) { return place.PutOffs() > 0; }));
  EXPECT_EQ(Placement(), "100,100,500,400");
  XResizeWindow(other_, frame, 1024, 768);
  XResizeWindow(other_, xid_, 1024, 749);
  tellPlace(0, 19, 1024, 749);
  SetState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  ASSERT_TRUE(PumpUntilRead());
  EXPECT_EQ(Placement(), "100,100,500,400 maximized");
  XReparentWindow(other_, xid_, root, 0, 19);  // out of the frame before it goes
  XDestroyWindow(other_, frame);
  XSync(other_, False);
}

// SDL's wake-ups of its own wait, as another thread's posts make it send
// them: each post still ends the program's wait, and no wake-up reaches SDL,
// where one read inside the wait would send the next.
std::atomic<int> gWakeupsSeen{0};
Atom gWakeupAtom = None;

bool CountWakeup(XEvent& event) {
  if (event.xclient.message_type == gWakeupAtom) ++gWakeupsSeen;
  return true;
}

TEST(SdlWakeupTest, PostsFromAnotherThreadWakeTheLoopAndNoWakeUpReachesSdl) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"SdlWakeupTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"SdlWakeupTest", L"woken", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SDL_Window* sdl = nullptr;
  {
    pel::zzz_::RegLock guard(pel::zzz_::Reg().lock);
    sdl = pel::zzz_::FindLocked(hwnd)->sdl;
  }
  const pel::video::XSide side = pel::video::XSideOf(sdl);
  ASSERT_TRUE(side);
  gWakeupAtom = XInternAtom(side.display, "_SDL_WAKEUP", True);
  ASSERT_NE(gWakeupAtom, static_cast<Atom>(None)) << "this SDL sends no wake-ups";
  // After the layer's own hooks: sees what they let through.
  ASSERT_TRUE(HookXEvents(side.display, ClientMessage, &CountWakeup));

  // The poster sends each post once the loop has taken the one before and
  // has had the time to wait again.
  constexpr int kPosts = 5;
  std::mutex lock;
  std::condition_variable taken;
  int received = 0;
  std::thread poster([&] {
    for (int i = 1; i <= kPosts; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      PostMessageW(hwnd, WM_APP, static_cast<WPARAM>(i), 0);
      std::unique_lock<std::mutex> lk(lock);
      if (!taken.wait_for(lk, std::chrono::minutes(1), [&] { return received >= i; })) {
        std::fprintf(stderr, "SdlWakeupTest: post %d never woke the loop\n", i);
        std::_Exit(1);
      }
    }
  });
  while (true) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      ADD_FAILURE() << "the loop ended before the posts";
      break;  // the poster ends the process once its post goes untaken
    }
    if (msg.message != WM_APP) continue;
    std::lock_guard<std::mutex> lk(lock);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(received + 1));
    received = static_cast<int>(msg.wParam);
    taken.notify_one();
    if (received == kPosts) break;
  }
  poster.join();
  EXPECT_EQ(gWakeupsSeen.load(), 0);
  DestroyWindow(hwnd);
}

}  // namespace

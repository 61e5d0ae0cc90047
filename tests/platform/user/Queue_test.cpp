/*
 * Drives the message queue through a message-only window whose procedure writes each handled
 * message as text into a shared log. The fixture creates the window on the test's own thread, so
 * that thread owns it and has to pump, while other threads post, send or try to set a timer. Some
 * tests read the MSG straight from PeekMessageW or GetMessageW; others dispatch through Pump and
 * compare the log. The global log pointer must be set before a window is created, because creation
 * already calls the procedure.
 */
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/testing.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a window procedure saw, in order.
struct Seen {
  // A window owned by a second thread logs from that thread, so the events are guarded.
  std::mutex lock;
  std::vector<std::string> events;
  void Add(std::string s) {
    std::lock_guard<std::mutex> g(lock);
    events.push_back(std::move(s));
  }
  // Copying and clearing under one lock hands an event out once and loses none added meanwhile.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> g(lock);
    auto v = events;
    events.clear();
    return v;
  }
};

// The procedure has no way to reach the fixture, so it logs through this. It must stay set until
// the window is destroyed, since "destroy" is logged too.
Seen* gSeen = nullptr;

LRESULT CALLBACK_Record(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_NCCREATE:
      // Not logged, so a new window's log starts with "create".
      return TRUE;
    case WM_CREATE:
      gSeen->Add("create");
      // A non-null creation parameter is the tests' switch for refusal: -1 makes CreateWindowExW
      // fail.
      return reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams ? -1 : 0;
    case WM_SIZE:
      gSeen->Add("size");
      return 0;
    case WM_DESTROY:
      gSeen->Add("destroy");
      return 0;
    case WM_TIMER:
      gSeen->Add("timer " + std::to_string(w));
      return 0;
    default:
      if (msg >= WM_USER) {
        gSeen->Add("user " + std::to_string(msg - WM_USER) + " " + std::to_string(w));
        // Twice the wParam lets a sender check that the procedure's own answer came back: 21 gives
        // 42.
        return static_cast<LRESULT>(w * 2);
      }
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = &seen_;
    // The class outlives a single fixture, and registering the same name twice fails, so it is
    // done once per process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = CALLBACK_Record;
      wc.lpszClassName = L"PelTestTarget";
      ASSERT_NE(RegisterClassExW(&wc), 0);
      registered = true;
    }
    hwnd_ = CreateWindowExW(0, L"PelTestTarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // Drops what creation logged, so a test compares only its own events.
    seen_.Take();
  }
  void TearDown() override {
    // A test may have destroyed the window itself.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    // Leave the thread's queue empty for the next test.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    gSeen = nullptr;
  }
  // Dispatches until `count` events were seen or the bound passed.
  std::vector<std::string> Pump(std::size_t count, std::chrono::milliseconds bound = 3000ms) {
    // On a timeout the result is shorter than `count`, so callers check its size or content.
    const auto end = std::chrono::steady_clock::now() + bound;
    std::vector<std::string> all;
    while (all.size() < count && std::chrono::steady_clock::now() < end) {
      // GetMessageW could block past the bound; waiting 10 ms at a time brings the loop back to
      // check the clock.
      if (!pel::WaitMessageFor(10)) continue;
      MSG m;
      // Zero is WM_QUIT and a negative value an error; both end the pumping early.
      if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
      DispatchMessageW(&m);
      // A send served while the loop waits or fetches is logged before the message dispatched
      // here, so taking both now keeps the order in which they ran.
      for (auto& e : seen_.Take()) all.push_back(e);
    }
    return all;
  }
  Seen seen_;
  HWND hwnd_ = nullptr;
};

TEST_F(UserTest, CreationDeliversCreateAndSizeAndCanBeRefused) {
  HWND h = CreateWindowExW(0, L"PelTestTarget", L"", 0, 0, 0, 10, 20, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(seen_.Take(), (std::vector<std::string>{"create", "size"}));
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_EQ(seen_.Take(), (std::vector<std::string>{"destroy"}));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // Only the address counts: it arrives as a non-null lpCreateParams.
  int refuse = 1;  // WM_CREATE answers -1
  EXPECT_EQ(CreateWindowExW(0, L"PelTestTarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, &refuse), nullptr);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
  // Message-only windows never start SDL: these tests need no display.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(UserTest, PostedMessagesArriveInOrderFromManyThreads) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      // The message number names the poster and wParam counts its posts: "user 2 17" is the
      // eighteenth from poster 2.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessageW(hwnd_, WM_USER + t, i, 0));
    });
  // Joined before pumping, so all 800 messages wait in the queue together.
  for (auto& p : posters) p.join();
  auto got = Pump(kThreads * kEach);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kThreads * kEach));
  // Each poster's messages keep their order.
  std::vector<int> next(kThreads, 0);
  for (const auto& e : got) {
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(e.c_str(), "user %d %d", &t, &i), 2) << e;
    // Posters may interleave freely; only the count within one poster has to rise by one.
    EXPECT_EQ(i, next[t]++);
  }
}

TEST_F(UserTest, SendFromAnotherThreadIsServedByTheOwnersLoop) {
  std::atomic<LRESULT> result{0};
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    result = SendMessageW(hwnd_, WM_USER + 1, 21, 0);
    returned = true;
  });
  while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0) std::this_thread::sleep_for(1ms);
  // The send is queued by now; the pause gives a send that did not block time to return and show
  // itself.
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(returned.load());  // blocked until the owner pumps
  // A sent message runs before posted ones and is not returned by GetMessageW.
  PostMessageW(hwnd_, WM_USER + 2, 0, 0);
  auto got = Pump(2);
  sender.join();
  EXPECT_EQ(got, (std::vector<std::string>{"user 1 21", "user 2 0"}));
  EXPECT_EQ(result.load(), 42);
  // On the owning thread a send is a direct call.
  EXPECT_EQ(SendMessageW(hwnd_, WM_USER + 3, 5, 0), 10);
  // Logged without pumping, which shows the call was direct.
  EXPECT_EQ(seen_.Take(), (std::vector<std::string>{"user 3 5"}));
}

TEST_F(UserTest, PendingSendIsAnsweredWhenTheOwnerEnds) {
  // A window owned by a thread that ends without serving its send.
  std::atomic<HWND> other{nullptr};
  std::atomic<bool> finish{false};
  std::thread owner([&] {
    other = CreateWindowExW(0, L"PelTestTarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    while (!finish) std::this_thread::sleep_for(1ms);
  });
  while (other.load() == nullptr) std::this_thread::sleep_for(1ms);
  // Had the procedure served it, the answer would be 2; 0 shows the send was released unserved.
  std::thread sender([&] { EXPECT_EQ(SendMessageW(other.load(), WM_USER, 1, 0), 0); });
  // Time for the send to reach the queue before its owner ends.
  std::this_thread::sleep_for(20ms);
  finish = true;
  owner.join();
  sender.join();
  // A window does not outlive the thread that owns it.
  EXPECT_FALSE(IsWindow(other.load()));
  seen_.Take();
}

TEST_F(UserTest, TimersAreMadeUpOnDemandOnePendingEach) {
  ASSERT_NE(SetTimer(hwnd_, 105, 20, nullptr), 0u);
  // Six intervals of 20 ms pass, yet the second peek below finds nothing: missed ones are not made
  // up.
  std::this_thread::sleep_for(120ms);  // several intervals, still one pending
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 105u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // Posted messages come before a due timer.
  std::this_thread::sleep_for(30ms);
  // Posted after the timer fell due, and still fetched first.
  PostMessageW(hwnd_, WM_USER, 7, 0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  // A killed timer leaves nothing pending.
  std::this_thread::sleep_for(30ms);
  // The timer is due again here, so the kill must also take back its pending message. The second
  // kill fails because the id is gone.
  EXPECT_TRUE(KillTimer(hwnd_, 105));
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(hwnd_, 105));
}

TEST_F(UserTest, SetTimerRestartsALiveIdAndRefusesOtherThreads) {
  ASSERT_NE(SetTimer(hwnd_, 1, 300, nullptr), 0u);
  std::this_thread::sleep_for(200ms);
  // At the peek below 400 ms have passed since the first call but only 200 since this one, so a
  // 300 ms timer is not due unless the restart failed.
  ASSERT_NE(SetTimer(hwnd_, 1, 300, nullptr), 0u);  // restarts the interval
  std::this_thread::sleep_for(200ms);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(Pump(1), (std::vector<std::string>{"timer 1"}));

  // Starts at 1 so that the 0 checked later can only come from the refused call.
  UINT_PTR r = 1;
  std::thread other([&] { r = SetTimer(hwnd_, 2, 10, nullptr); });
  other.join();
  EXPECT_EQ(r, 0u);
  EXPECT_TRUE(KillTimer(hwnd_, 1));
}

TEST_F(UserTest, QuitComesAfterTheQueueIsEmptyAndDestroyDropsPending) {
  PostMessageW(hwnd_, WM_USER, 1, 0);
  // Posted between two messages, yet held back until both have been fetched.
  PostQuitMessage(3);
  PostMessageW(hwnd_, WM_USER, 2, 0);
  MSG m;
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);

  PostMessageW(hwnd_, WM_USER, 9, 0);
  SetTimer(hwnd_, 4, 10, nullptr);
  DestroyWindow(hwnd_);
  // Longer than the 10 ms interval, so a timer that survived its window would show.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserTest, GetMessageWakesForAPostFromAnotherThread) {
  std::thread poster([&] {
    // Lets the main thread block in GetMessageW first, so the post has to wake it.
    std::this_thread::sleep_for(30ms);
    PostMessageW(hwnd_, WM_USER + 4, 1, 0);
  });
  MSG m;
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_USER + 4);
  poster.join();
}

}  // namespace

/*
 * Checks event handles and the wait that watches a pipe and an event together. That wait returns
 * WAIT_OBJECT_0 for the pipe and one more for the event, so callers can tell which ended it. The
 * tests drive it by setting the event from another thread, writing a byte, closing the writer or
 * letting the time run out.
 */
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(EventTest, ManualStaysSetAutoIsTakenByOneWait) {
  // The second argument selects manual reset and the third the initial state: this one starts
  // unset, the automatic one set.
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_TRUE(SetEvent(manual));  // a second set changes nothing
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
  // Created set; the first wait clears it.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(automatic));
  // A closed handle is refused with an error code.
  EXPECT_FALSE(SetEvent(manual));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Named events are not supported; asking for one yields null.
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, L"named"), nullptr);
}

TEST(EventTest, ABlockedWaitEndsWhenAnotherThreadSetsTheEvent) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  std::thread setter([&] {
    // The delay lets the main thread block first. If it is late, the manual event stays set and
    // still ends the wait.
    std::this_thread::sleep_for(50ms);
    SetEvent(event);
  });
  // Nothing to read on the pipe: only the event can end the wait.
  EXPECT_EQ(pel::WaitPipeOrEvent(r, event, INFINITE), WAIT_OBJECT_0 + 1);
  // Joined before the handles close, since the thread uses the event.
  setter.join();
  CloseHandle(event);
  CloseHandle(r);
  CloseHandle(w);
}

TEST(EventTest, PipeWaitEndsOnBytesOnTheWriterClosingOrTheBound) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  const auto t0 = Clock::now();
  EXPECT_EQ(pel::WaitPipeOrEvent(r, event, 30), WAIT_TIMEOUT);
  EXPECT_GE(Clock::now() - t0, 30ms);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, "x", 1, &n, nullptr));
  EXPECT_EQ(pel::WaitPipeOrEvent(r, event, INFINITE), WAIT_OBJECT_0);
  char c = 0;
  // The wait leaves the byte in the pipe. It is read here so that the next wait can end only
  // through the closed writer.
  ASSERT_TRUE(ReadFile(r, &c, 1, &n, nullptr));
  // The writer gone: the wait ends at once, and the pipe reports it broken.
  CloseHandle(w);
  EXPECT_EQ(pel::WaitPipeOrEvent(r, nullptr, INFINITE), WAIT_OBJECT_0);
  DWORD available = 0;
  EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  // Not a pipe, not an event: refused.
  EXPECT_EQ(pel::WaitPipeOrEvent(event, nullptr, 0), WAIT_FAILED);
  // A pipe handle in the event's place is refused too.
  EXPECT_EQ(pel::WaitPipeOrEvent(r, r, 0), WAIT_FAILED);
  CloseHandle(r);
  CloseHandle(event);
}

}  // namespace

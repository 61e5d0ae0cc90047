/*
 * Runs ThreadEx through start, stop, join and restart, then checks ThreadMutex and its MutexLock
 * guard. Two small subclasses supply the thread bodies: one returns at once, the other loops until
 * told to stop. In those tests the worker reports through atomics, since the test thread may read
 * them while it runs. A looping thread needs RequestStop before Join, or Join would wait on a loop
 * with no end.
 */
#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_Thread.h"

#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace VTR::Core;
using namespace std::chrono_literals;

class Quick : public ThreadEx {
 public:
  // Joins here and not in the base, because Run writes runs and sawStop, which are gone once this
  // destructor finishes.
  ~Quick() override { Join(); }
  std::atomic<int> runs{0};
  std::atomic<bool> sawStop{false};

 protected:
  int Run() override {
    // Sampled once at entry, so the flag records what the thread saw on starting, not a later
    // request.
    sawStop = IsStopRequested();
    ++runs;
    return 7;
  }
};

// Polls until asked to stop, as the transport and engine threads do.
class Looper : public ThreadEx {
 public:
  ~Looper() override {
    RequestStop();
    Join();
  }
  std::atomic<long> passes{0};

 protected:
  int Run() override {
    while (!IsStopRequested()) {
      ++passes;
      std::this_thread::sleep_for(1us);
    }
    return 0;
  }
};

TEST(ThreadEx, RunThatReturnsAtOnce) {
  Quick t;
  EXPECT_FALSE(t.IsRunning());
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_EQ(t.runs, 1);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_FALSE(t.sawStop);
  EXPECT_EQ(t.GetName(), "");
}

TEST(ThreadEx, StopRequestedBeforeStartIsSeenOnFirstPass) {
  Quick t;
  // Start must leave an earlier request in place; a Start that cleared the flag would make sawStop
  // false.
  t.RequestStop();
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(t.sawStop);
  EXPECT_TRUE(t.IsStopRequested());
}

TEST(ThreadEx, LoopStartsRunsUntilStopAndJoins) {
  Looper t;
  ASSERT_TRUE(t.Start());
  EXPECT_TRUE(t.IsRunning());  // Run has begun when Start returns
  while (t.passes < 5) std::this_thread::sleep_for(100us);
  EXPECT_TRUE(t.IsRunning());
  EXPECT_FALSE(t.IsStopRequested());
  t.RequestStop();
  t.Join();
  EXPECT_FALSE(t.IsRunning());
  // After Join the count must stand still. A loop that sleeps about 1us a pass would add to it
  // within the 2ms wait.
  long after = t.passes;
  std::this_thread::sleep_for(2ms);
  EXPECT_EQ(t.passes, after);
}

TEST(ThreadEx, NeverStartedJoinsAndDestroysAtOnce) {
  auto t = std::make_unique<ThreadEx>();
  t->Join();
  t.reset();
  ThreadEx base;  // default Run sleeps briefly and returns
  ASSERT_TRUE(base.Start());
  base.Join();
  EXPECT_FALSE(base.IsRunning());
}

TEST(ThreadEx, SecondStartWhileHeldIsRefusedAndRestartAfterJoinWorks) {
  Looper loop;
  ASSERT_TRUE(loop.Start());
  EXPECT_FALSE(loop.Start());
  loop.RequestStop();
  loop.Join();

  Quick quick;
  // The same object is started three times, and runs adds up across them: 1, 2, 3.
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(quick.Start());
    quick.Join();
    EXPECT_EQ(quick.runs, i);
    EXPECT_FALSE(quick.IsRunning());
  }
}

TEST(ThreadEx, ManyThreadsStartStopAndJoin) {
  std::vector<std::unique_ptr<Looper>> threads;
  for (int i = 0; i < 16; ++i) {
    threads.push_back(std::make_unique<Looper>());
    ASSERT_TRUE(threads.back()->Start());
  }
  // All are asked to stop before the first Join, so they wind down together.
  for (auto& t : threads) t->RequestStop();
  for (auto& t : threads) {
    t->Join();
    EXPECT_FALSE(t->IsRunning());
  }
  // Destruction of still-running loopers stops and joins them.
  for (int i = 0; i < 50; ++i) {
    Looper t;
    ASSERT_TRUE(t.Start());
  }
}

TEST(ThreadMutex, GuardHoldsTheLockForItsLifetime) {
  ThreadMutex<std::mutex> m;
  // Uses a second thread because try_lock on a std::mutex by its owner is undefined. The join
  // makes got readable afterwards.
  auto tryFromOther = [&] {
    bool got = false;
    std::thread([&] {
      got = m.TryLock();
      if (got) m.Unlock();
    }).join();
    return got;
  };
  {
    MutexLock guard(m);
    EXPECT_TRUE(guard.IsLocked());
    EXPECT_FALSE(tryFromOther());
  }
  EXPECT_TRUE(tryFromOther());
  EXPECT_EQ(m.NativeHandle(), nullptr);
  MutexLock none(static_cast<MutexBase*>(nullptr));
  EXPECT_FALSE(none.IsLocked());
}

TEST(ThreadMutex, TimedLocksOfThePlainMutex) {
  ThreadMutex<std::mutex> m;
  // Returns false although the mutex is free, as std::mutex has no timed lock; TryLockUntil below
  // throws instead.
  EXPECT_FALSE(m.TryLockFor(10ms));
  EXPECT_TRUE(m.TryLock());  // still free
  m.Unlock();
  pel::DebugCapture capture;
  try {
    m.TryLockUntil(std::chrono::steady_clock::now());
    ADD_FAILURE() << "no exception";
  } catch (const Exception<std::exception>& e) {
    EXPECT_STREQ(e.what(), "Vantor Error : try_lock_until function does not exist in std::mutex");
    EXPECT_NE(std::string(e.File()).find("VTR_Core_Mutex"), std::string::npos);
  }
  EXPECT_TRUE(m.TryLock());
  m.Unlock();
}

TEST(ThreadMutex, GuardsACounterAcrossThreads) {
  ThreadMutex<std::mutex> m;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        MutexLock guard(m);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  // 4 threads × 10000 increments; without the lock, updates could be lost.
  EXPECT_EQ(counter, 40000);
}

}  // namespace

// Message-block queue, shared byte blocks, joint locking and the trace line.
#include "core/VTR_Core_MessageBlock.h"
#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_Trace.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace VTR::Core;

namespace {
ByteBlock Bytes(std::initializer_list<unsigned char> b) { return std::make_shared<std::vector<unsigned char>>(b); }
}  // namespace

TEST(MessageBlockQueue, PushFillsAFreeSlotAtTheBack) {
  MessageBlockQueue q;
  EXPECT_EQ(q.Push(std::make_shared<std::vector<unsigned char>>(), true), 1u);
  auto ten = std::make_shared<std::vector<unsigned char>>(10, 7);
  EXPECT_EQ(q.Push(ten, true), 1u);  // the empty slot took the bytes
  EXPECT_EQ(BlockSize(q.Front()), 10u);
  EXPECT_NE(q.Front(), ten);  // copied
  EXPECT_EQ(q.Push(ten, false), 2u);
  EXPECT_EQ(q.Back(), ten);  // shared

  MessageBlockQueue nulls;
  nulls.Push(nullptr, false);
  nulls.Push(nullptr, false);
  EXPECT_EQ(nulls.Size(), 1u);
  EXPECT_EQ(BlockSize(nulls.Front()), 0u);
  // A shared non-empty block replaces the free slot itself.
  nulls.Push(ten, false);
  EXPECT_EQ(nulls.Size(), 1u);
  EXPECT_EQ(nulls.Front(), ten);
}

TEST(MessageBlockQueue, MoveFrontAndPop) {
  ThreadMutex<std::mutex> lock;
  MessageBlockQueue q(&lock);
  std::vector<unsigned char> out;
  EXPECT_FALSE(q.MoveFrontInto(out));
  q.Push(Bytes({1, 2, 3}), false);
  q.Push(Bytes({4}), false);
  EXPECT_TRUE(q.MoveFrontInto(out));
  EXPECT_TRUE(q.MoveFrontInto(out));  // the emptied block stays queued
  EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(q.Size(), 2u);
  ByteBlock b;
  q.Pop(b);
  EXPECT_EQ(BlockSize(b), 0u);
  q.PopBack();
  EXPECT_TRUE(q.Empty());
  q.Pop(b);
  EXPECT_FALSE(b);
}

TEST(ByteBlock, MakeCopySize) {
  EXPECT_FALSE(MakeBlock(0));
  EXPECT_EQ(*MakeBlock(3), (std::vector<unsigned char>{0, 0, 0}));
  ByteBlock target = Bytes({9, 9});
  auto keep = target;
  CopyBlock(nullptr, target);
  EXPECT_TRUE(target->empty());
  CopyBlock(Bytes({1, 2}), target);
  EXPECT_EQ(*target, (std::vector<unsigned char>{1, 2}));
  EXPECT_NE(target, keep);
  EXPECT_EQ(BlockSize(nullptr), 0u);
}

TEST(LockAll, TakesAllOrNoneAndWaitsWithoutHoldingAny) {
  ThreadMutex<std::mutex> a, b, c;
  EXPECT_EQ(ThreadMutex<std::mutex>::TryLockChain(a, b, c), -1);
  ThreadMutex<std::mutex>::UnlockAll(a, b, c);
  b.Lock(-1);
  EXPECT_EQ(ThreadMutex<std::mutex>::TryLockChain(a, b, c), 1);
  EXPECT_TRUE(a.TryLock());  // the first was released again
  a.Unlock();

  std::atomic<bool> done{false};
  std::thread t([&] {
    ThreadMutex<std::mutex>::LockAll(a, b);
    done = true;
    ThreadMutex<std::mutex>::UnlockAll(a, b);
  });
  // While the other thread waits for b, a is free most of the time: taking
  // it here must succeed. Bounded by time, not by tries: on a loaded machine
  // the other thread may be descheduled for a while holding a.
  bool tookA = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!tookA && std::chrono::steady_clock::now() < until) {
    if (a.TryLock()) {
      tookA = true;
      a.Unlock();
    } else {
      std::this_thread::yield();
    }
  }
  EXPECT_TRUE(tookA);
  EXPECT_FALSE(done.load());
  b.Unlock();
  t.join();
  EXPECT_TRUE(done.load());
}

TEST(Trace, LineBeginsWithProgramProcessAndThread) {
  pel::DebugCapture capture;
  TraceA("Name", "value %d\n", 42);
  const std::string line = capture.Joined();
  const std::string head =
      std::string(ThreadExecutableName()) + ": [P:" + std::to_string(GetCurrentProcessId()) + "][T:";
  EXPECT_EQ(line.rfind(head, 0), 0u) << line;
  EXPECT_EQ(std::string(ThreadExecutableName()).find('/'), std::string::npos);
  EXPECT_NE(line.find("][Name]: value 42\n"), std::string::npos);
  capture.Clear();
  TraceA("Long", "%s", std::string(10000, 'x').c_str());
  EXPECT_EQ(capture.Joined().size(), 4095u);
}

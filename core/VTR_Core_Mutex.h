// Locks: the MutexBase interface, its implementation over a standard mutex
// and the scoped guard MutexLock.
#pragma once

#include "core/VTR_Core_Exception.h"

#include <chrono>
#include <mutex>
#include <tuple>
#include <type_traits>

namespace VTR::Core {

// A lock interface. Instances are static objects or members destroyed by
// their own type (no virtual destructor).
class MutexBase {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;

  // timeout: -1 waits without limit (the only value in use).
  virtual void Lock(int timeout) = 0;
  virtual bool TryLock() = 0;
  virtual void Unlock() = 0;
  virtual void* NativeHandle() = 0;
  virtual bool TryLockFor(Duration duration) = 0;
  virtual bool TryLockUntil(TimePoint deadline) = 0;

 protected:
  MutexBase() = default;
  ~MutexBase() = default;
  MutexBase(const MutexBase&) = default;
  MutexBase& operator=(const MutexBase&) = default;
};

// A MutexBase over a standard mutex (M is std::mutex). Not recursive:
// locking it twice on one thread is not allowed.
template <typename M>
class ThreadMutex : public MutexBase {
 public:
  ThreadMutex() = default;
  ThreadMutex(const ThreadMutex&) = delete;
  ThreadMutex& operator=(const ThreadMutex&) = delete;
  ~ThreadMutex() = default;

  void Lock(int /*timeout*/) override { mutex_.lock(); }
  bool TryLock() override { return mutex_.try_lock(); }
  void Unlock() override { mutex_.unlock(); }
  void* NativeHandle() override { return nullptr; }

  // The standard mutex has no timed locking: fails at once without trying.
  bool TryLockFor(Duration /*duration*/) override { return false; }

  bool TryLockUntil(TimePoint /*deadline*/) override {
    throw Exception<std::exception>("Vantor Error : try_lock_until function does not exist in std::mutex",
                                    VTR_CORE_FILE, __LINE__);
  }

  // The standard mutex itself (for condition variables and std::lock).
  M& Native() { return mutex_; }

  // Joint locking: all of the locks or none. TryLockChain follows
  // std::try_lock's result: -1 when all were taken, else the index of the
  // lock that failed (nothing stays locked). An exception from a later lock
  // releases the earlier ones and passes on.
  static int TryLockChain(MutexBase& first) { return first.TryLock() ? -1 : 0; }
  template <typename... Rest>
  static int TryLockChain(MutexBase& first, MutexBase& second, Rest&... rest) {
    if (!first.TryLock()) return 0;
    int r;
    try {
      r = TryLockChain(second, rest...);
    } catch (...) {
      first.Unlock();
      throw;
    }
    if (r == -1) return -1;
    first.Unlock();
    return r + 1;
  }
  // Retries the chain without sleeping until every lock is held: never holds
  // one lock while waiting for another, so overlapping sets cannot deadlock.
  // Only for short critical sections.
  template <typename... Rest>
  static void LockAll(MutexBase& first, MutexBase& second, Rest&... rest) {
    while (TryLockChain(first, second, rest...) != -1) {}
  }
  template <typename... Rest>
  static void UnlockAll(MutexBase& first, Rest&... rest) {
    first.Unlock();
    (rest.Unlock(), ...);
  }

 private:
  M mutex_;
};

// Holds a lock for the length of a block. An exception from Lock leaves the
// guard unlocked.
class MutexLock {
 public:
  explicit MutexLock(MutexBase* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) {
      mutex_->Lock(-1);
      locked_ = true;
    }
  }
  explicit MutexLock(MutexBase& mutex) : MutexLock(&mutex) {}
  ~MutexLock() {
    if (locked_) mutex_->Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  bool IsLocked() const { return locked_; }

 private:
  MutexBase* mutex_;
  bool locked_ = false;
};

// Holds several locks taken together with LockAll for the length of a block.
template <typename... Ms>
class MultiLock {
 public:
  explicit MultiLock(Ms&... mutexes) : mutexes_(mutexes...) { ThreadMutex<std::mutex>::LockAll(mutexes...); }
  ~MultiLock() {
    std::apply([](auto&... m) { ThreadMutex<std::mutex>::UnlockAll(m...); }, mutexes_);
  }
  MultiLock(const MultiLock&) = delete;
  MultiLock& operator=(const MultiLock&) = delete;

 private:
  std::tuple<Ms&...> mutexes_;
};

}  // namespace VTR::Core

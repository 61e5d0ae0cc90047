// A locked queue of USI lines. Copies of a cache share its queue and lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace OV {

class USI_MessageCache {
 public:
  using Mutex = std::recursive_timed_mutex;

  // A new empty queue guarded by the given mutex (a null mutex gets one of
  // its own).
  explicit USI_MessageCache(std::shared_ptr<Mutex> lock);

  // Appends a copy of the line at the back.
  void Push(const std::string& line);
  // Takes the front line into `line`; false (and `line` unchanged) when the
  // queue is empty.
  bool Pop(std::string& line);
  bool HasMessages() const;
  std::size_t Count() const;

  // Waits until the queue holds a line, Wake is called, or the time comes
  // (time_point::max(): no bound). True unless the time came first; a Wake
  // is used up by the wait it ends.
  bool WaitUntil(std::chrono::steady_clock::time_point until);
  // Ends the current (or the next) WaitUntil without a line.
  void Wake();

  const std::shared_ptr<Mutex>& GetMutex() const { return lock_; }

 private:
  struct Signal {
    std::condition_variable_any cv;
    bool woken = false;
  };

  std::shared_ptr<std::deque<std::string>> queue_;
  std::shared_ptr<Mutex> lock_;
  std::shared_ptr<Signal> signal_;
};

}  // namespace OV

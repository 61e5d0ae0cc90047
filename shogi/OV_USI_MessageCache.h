// A locked queue of USI lines. Copies of a cache share its queue and lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace OV {

class USI_MessageCache {
 public:
  using Mutex = std::recursive_timed_mutex;

  // What a full queue may do with a line.
  enum class Keep {
    Always,  // kept whatever the queue holds (the lines a reader needs)
    IfRoom,  // may be folded away, oldest first, once the queue is full
  };

  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  // What one queued line is counted as besides its text: the queue's entry
  // and the heap block of the text.
  static constexpr std::size_t kLineOverhead = 64;

  // A new empty queue guarded by the given mutex (a null mutex gets one of
  // its own). Once the lines it holds (text and kLineOverhead each) pass
  // `bound` bytes, the oldest Keep::IfRoom lines are folded into one notice
  // line per run, DroppedNotice of their number.
  explicit USI_MessageCache(std::shared_ptr<Mutex> lock, std::size_t bound = kUnbounded);

  // Appends a copy of the line at the back.
  void Push(const std::string& line, Keep keep = Keep::Always);
  // Takes the front line into `line`; false (and `line` unchanged) when the
  // queue is empty. `foldedBytes`, when given, receives the bytes of the
  // lines a notice stands for (0 for any other line).
  bool Pop(std::string& line, std::size_t* foldedBytes = nullptr);
  bool HasMessages() const;
  // Lines waiting, a notice counting as one.
  std::size_t Count() const;
  // What the waiting lines are counted as against the bound.
  std::size_t Bytes() const;

  // Waits until the queue holds a line, Wake is called, or the time comes
  // (time_point::max(): no bound). True unless the time came first; a Wake
  // is used up by the wait it ends.
  bool WaitUntil(std::chrono::steady_clock::time_point until);
  // Ends the current (or the next) WaitUntil without a line.
  void Wake();

  const std::shared_ptr<Mutex>& GetMutex() const { return lock_; }

  // What the notices of this queue (and of every copy of it) begin with:
  // whose lines they stand for, as those lines begin ("C1:").
  void SetNoticePrefix(const std::string& prefix);
  // "<prefix>(<n> lines dropped: the reader fell behind)", "1 line" for one.
  static std::string DroppedNotice(std::size_t lines, const std::string& prefix = std::string());

 private:
  struct Entry {
    std::string text;
    Keep keep = Keep::Always;
    std::size_t dropped = 0;       // a notice standing for this many lines
    std::size_t droppedBytes = 0;  // and their bytes
  };
  struct Queue {
    std::deque<Entry> entries;
    std::size_t bytes = 0;
    std::size_t bound = kUnbounded;
    // The entries before this one hold no line that may be folded.
    std::size_t foldFrom = 0;
    std::string noticePrefix;
  };
  struct Signal {
    std::condition_variable_any cv;
    bool woken = false;
  };

  static std::size_t CostOf(const Entry& entry);
  // Under the lock: folds the oldest foldable lines until the queue is
  // within its bound or none is left.
  void FoldWhileOver();

  std::shared_ptr<Queue> queue_;
  std::shared_ptr<Mutex> lock_;
  std::shared_ptr<Signal> signal_;
};

}  // namespace OV

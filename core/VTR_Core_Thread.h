// ThreadEx: an object owning one thread that runs its virtual Run, with a
// start handshake, a cooperative stop request and a join.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace VTR::Core {

// Derived classes override Run (polling IsStopRequested and sleeping between
// passes) and call Start themselves. Owners shut a thread down in the order
// RequestStop, Join, destroy. A derived class whose Run uses its own members
// must stop and join in its own destructor: the base destructor joins too,
// but by then the derived part is gone.
class ThreadEx {
 public:
  ThreadEx() = default;
  virtual ~ThreadEx();
  ThreadEx(const ThreadEx&) = delete;
  ThreadEx& operator=(const ThreadEx&) = delete;

  // Starts the thread and returns once Run has begun on it. False when the
  // thread cannot be created, or while a thread is still held (not joined).
  // After a Join the object may be started again.
  virtual bool Start();
  // Waits for the thread to end, when there is one. Requests no stop.
  virtual void Join();
  virtual bool IsStopRequested() const;
  // Raises the stop flag; never cleared.
  virtual void RequestStop();
  virtual std::string GetName() const;

  // True while Run executes (set before Run, cleared after).
  bool IsRunning() const { return running_.load(); }

 protected:
  // Default: sleeps one microsecond and returns 0.
  virtual int Run();

 private:
  static void Procedure(ThreadEx* self);

  std::thread thread_;
  std::atomic<bool> startAcknowledged_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
};

}  // namespace VTR::Core

// Internal to the kernel area: the event object behind an event handle, and
// the read descriptor behind a pipe handle, for the waits of event.cpp and
// WaitForSingleObject.
#pragma once

#include "platform/kernel/handle.h"
#include "platform/win32_types.h"

#include <memory>
#include <mutex>

namespace pel {

// An eventfd that is readable while the event is set.
class EventObject : public KernelObject {
 public:
  EventObject(int fd, bool manualReset);
  ~EventObject() override;
  int fd() const { return fd_; }
  void Set();
  void Reset();
  // After a wait saw the descriptor readable: true when the event counts as
  // set for this waiter (an auto-reset event is cleared by it).
  bool Consume();

 private:
  int fd_;
  bool manualReset_;
  std::mutex lock_;
  bool set_ = false;
};

std::shared_ptr<EventObject> EventOf(HANDLE handle);
// WAIT_OBJECT_0 once set, WAIT_TIMEOUT after the bound.
DWORD WaitEvent(const std::shared_ptr<EventObject>& event, DWORD milliseconds);
// The descriptor of a pipe's read end, or -1.
int PipeReadDescriptor(HANDLE pipe);

}  // namespace pel

/*
 * Models an event as an eventfd, so that one poll can wait for it together with the read end of a
 * pipe. Set, Reset and Consume change the flag and the counter under one lock to keep them in
 * step. A wait polls without that lock and then asks Consume whether this waiter really got the
 * event; if not, it polls again for the time left.
 */
#include "platform/kernel/event.h"

#include "platform/kernel.h"
#include "platform/kernel/event_object.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pel {

// Takes over the descriptor, which the destructor closes.
EventObject::EventObject(int fd, bool manualReset) : fd_(fd), manualReset_(manualReset) {}

EventObject::~EventObject() {
  if (fd_ >= 0) ::close(fd_);
}

void EventObject::Set() {
  // The counter stays at most 1: a second SetEvent on a set event is a no-op.
  std::lock_guard<std::mutex> guard(lock_);
  if (set_) return;
  const uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {}
  set_ = true;
}

void EventObject::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!set_) return;
  uint64_t value = 0;
  // One read empties the whole counter, so the descriptor stops being readable.
  while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {}
  set_ = false;
}

bool EventObject::Consume() {
  // The flag is read again here because a Reset may have run after poll returned.
  if (manualReset_) {
    std::lock_guard<std::mutex> guard(lock_);
    return set_;
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (!set_) return false;  // another waiter took it
  uint64_t value = 0;
  while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {}
  set_ = false;
  return true;
}

namespace {

// Milliseconds left until the deadline, for poll (-1: no bound).
int Remaining(DWORD milliseconds, std::chrono::steady_clock::time_point deadline) {
  // poll takes a negative timeout as no limit.
  if (milliseconds == INFINITE) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Rounded up, so that a wait never ends a little before its bound.
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count() + 1, 0x7FFFFFFF));
}

// fd may be -1 (only the event). Returns WAIT_OBJECT_0 for fd, +1 for the event.
DWORD WaitFdOrEvent(int fd, const std::shared_ptr<EventObject>& event, DWORD milliseconds) {
  // Fixed once, so that a signal or an event lost to another waiter does not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(milliseconds == INFINITE ? 0 : static_cast<int64_t>(milliseconds));
  for (;;) {
    struct pollfd pfd[2];
    nfds_t n = 0;
    // The pipe goes first, so it is pfd[0] whenever there is one.
    if (fd >= 0) pfd[n++] = {fd, POLLIN, 0};
    if (event) pfd[n++] = {event->fd(), POLLIN, 0};
    const int r = ::poll(pfd, n, Remaining(milliseconds, deadline));
    if (r < 0) {
      if (errno == EINTR) continue;
      return WAIT_FAILED;
    }
    if (r == 0) return WAIT_TIMEOUT;
    // Any revents bit counts, so a hang-up ends the wait too. When both are ready the pipe wins
    // and the event stays set.
    if (fd >= 0 && pfd[0].revents != 0) return WAIT_OBJECT_0;
    if (event && event->Consume()) return fd >= 0 ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0;
    // An auto-reset event taken by another waiter: wait on.
  }
}

}  // namespace

std::shared_ptr<EventObject> EventOf(HANDLE handle) { return LookupHandleAs<EventObject>(handle); }

DWORD WaitEvent(const std::shared_ptr<EventObject>& event, DWORD milliseconds) {
  return WaitFdOrEvent(-1, event, milliseconds);
}

DWORD WaitPipeOrEvent(HANDLE pipe, HANDLE event, DWORD milliseconds) {
  const int fd = PipeReadDescriptor(pipe);
  std::shared_ptr<EventObject> e;
  // The shared pointer keeps the event and its descriptor alive during the wait.
  if (event != nullptr) e = EventOf(event);
  if (fd < 0 || (event != nullptr && !e)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return WaitFdOrEvent(fd, e, milliseconds);
}

}  // namespace pel

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name != nullptr) {
    OutputDebugStringA("CreateEventW: named events are not supported\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The counter starts at 0, which is the unset state.
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto event = std::make_shared<pel::EventObject>(fd, manualReset != FALSE);
  if (initialState) event->Set();
  return pel::RegisterHandle(event);
}

BOOL SetEvent(HANDLE handle) {
  auto event = pel::EventOf(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = pel::EventOf(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->Reset();
  return TRUE;
}

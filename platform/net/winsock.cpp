/*
 * Winsock-style socket and event calls are carried out with Linux sockets, eventfd and poll. A
 * SOCKET is the file descriptor itself, and a failed socket call leaves a Winsock code in a
 * per-thread variable for WSAGetLastError. For event-driven use, WSAEventSelect records which
 * socket and FD_* mask an event watches, WSAWaitForMultipleEvents polls the event together with
 * that socket, and WSAEnumNetworkEvents then tells which conditions hold. One mutex guards these
 * selections; it is released before the blocking poll, so other threads can select and close
 * meanwhile.
 */
#include "platform/winsock.h"

#include "platform/kernel.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// A successful call does not reset this, so the value means something only right after a failure.
thread_local int t_wsaError = 0;
// Only WSAStartup and WSACleanup use this count; the socket calls do not check it, and reaching
// zero closes nothing.
std::atomic<int> g_startups{0};

// Several errno values share one Winsock code, and one not listed becomes WSAEINVAL. Zero stays
// zero because Conditions also passes SO_ERROR values through here, where 0 means no error.
int MapErrno(int e) {
  switch (e) {
    case 0:
      return 0;
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEWOULDBLOCK;  // a non-blocking connect, as Winsock reports it
    case EALREADY:
      return WSAEALREADY;
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAENOTSOCK;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EACCES:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
      return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return WSAEINVAL;
  }
}

// Returns SOCKET_ERROR so that int functions can fail in one statement. Functions with another
// failure value, such as INVALID_SOCKET, ignore the result and return their own.
int FailWith(int error) {
  t_wsaError = error;
  return SOCKET_ERROR;
}

// Must come directly after the failed system call, before anything else can change errno.
int FailFromErrno() { return FailWith(MapErrno(errno)); }

// A range check only: it does not ask the kernel whether the descriptor is open. The INT_MAX bound
// keeps the cast in Fd from losing bits.
bool ValidFd(SOCKET s) { return s != INVALID_SOCKET && s <= static_cast<SOCKET>(INT_MAX); }
int Fd(SOCKET s) { return static_cast<int>(s); }

// An event object: an eventfd that is readable while the event is set, and
// the socket selected on it.
struct Event {
  int efd = -1;
  // Guarded by SelectMutex, like mask. While this is a real socket, Selections holds exactly one
  // entry for the event under that key; INVALID_SOCKET with mask 0 means not selected.
  SOCKET socket = INVALID_SOCKET;
  long mask = 0;
};

std::mutex& SelectMutex() {
  static std::mutex m;
  return m;
}
// Socket -> events selected on it (one per waiting thread).
std::unordered_multimap<SOCKET, Event*>& Selections() {
  // The pointers are not owned. An event has to leave the map before it is deleted, or Drop would
  // write through a dangling pointer.
  static std::unordered_multimap<SOCKET, Event*> map;
  return map;
}

Event* AsEvent(WSAEVENT e) { return static_cast<Event*>(e); }

// Under SelectMutex.
void Unselect(Event* e) {
  if (e->socket == INVALID_SOCKET) return;
  // Other events may be selected on the same socket, so only this event's entry is erased, not the
  // whole key. The loop must stop there, since erasing invalidates the iterator.
  auto range = Selections().equal_range(e->socket);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == e) {
      Selections().erase(it);
      break;
    }
  }
  e->socket = INVALID_SOCKET;
  e->mask = 0;
}

// Detaches the events from a socket about to be closed. The events stay open and can be selected
// on another socket.
void Drop(SOCKET s) {
  std::lock_guard<std::mutex> lock(SelectMutex());
  auto range = Selections().equal_range(s);
  for (auto it = range.first; it != range.second; ++it) {
    it->second->socket = INVALID_SOCKET;
    it->second->mask = 0;
  }
  Selections().erase(s);
}

// Example: FD_READ | FD_CLOSE gives POLLIN | POLLRDHUP, and FD_CONNECT gives POLLOUT. POLLERR,
// POLLHUP and POLLNVAL need no request, as poll reports them regardless.
short PollFlags(long mask) {
  short f = 0;
  if (mask & (FD_READ | FD_ACCEPT | FD_CLOSE | FD_OOB)) f |= POLLIN | POLLRDHUP;
  if (mask & (FD_WRITE | FD_CONNECT)) f |= POLLOUT;
  return f;
}

bool IsListening(int fd) {
  int v = 0;
  socklen_t len = sizeof v;
  return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &v, &len) == 0 && v != 0;
}

// The FD_* conditions that hold for the socket given poll's result. error
// null: the socket's pending error is left for WSAEnumNetworkEvents (reading
// it clears it).
long Conditions(int fd, short revents, long mask, int* error) {
  long ev = 0;
  int ignored = 0;
  const bool takeError = error != nullptr;
  // With a local target in place, the code below can write *error without testing for null.
  if (!takeError) error = &ignored;
  *error = 0;
  if (revents & POLLNVAL) return 0;
  // SO_ERROR is read before the peek below, because a recv would consume the pending error first.
  if (takeError && (revents & POLLERR)) {
    int so = 0;
    socklen_t len = sizeof so;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
    *error = MapErrno(so);
  }
  if (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
    // A listening socket cannot be peeked with recv; for it, POLLIN means that a connection is
    // waiting to be accepted.
    if ((mask & FD_ACCEPT) && IsListening(fd)) {
      if (revents & POLLIN) ev |= FD_ACCEPT;
    } else if (mask & (FD_READ | FD_CLOSE | FD_OOB)) {
      // The peek would also take a pending error: only when asked for.
      char c;
      // POLLIN alone cannot tell data from end of stream, so one byte is peeked and stays queued.
      // If the peer sends 10 bytes and closes, FD_READ is reported until they are read; then recv
      // gives 0 and FD_CLOSE follows.
      ssize_t n = ::recv(fd, static_cast<void*>(&c), size_t{1}, MSG_PEEK | MSG_DONTWAIT);
      if (n > 0) {
        ev |= FD_READ;
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        ev |= FD_CLOSE;
        // The socket's own error (read above, which clears it) comes first.
        if (n < 0 && *error == 0) *error = MapErrno(errno);
      }
    }
  }
  if (revents & POLLOUT) ev |= FD_WRITE | FD_CONNECT;
  // POLLOUT raises both FD_WRITE and FD_CONNECT above; the mask cuts the result down to what was
  // selected.
  return ev & mask;
}

}  // namespace

// Errors are returned directly instead of through WSAGetLastError, as in Winsock.
int WSAStartup(WORD versionRequested, WSADATA* data) {
  if (data == nullptr) return WSAEFAULT;
  const int major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  // The major version is in the low byte. A request for 2.0 is granted as 2.0, 2.5 is lowered to
  // 2.2, and 1.5 becomes 1.1.
  data->wVersion = major >= 2 ? MAKEWORD(2, minor > 2 ? 2 : minor) : MAKEWORD(1, 1);
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "BSD sockets");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int n = g_startups.load();
  // A failed exchange reloads n, so concurrent calls each take one startup and the count cannot
  // fall below zero.
  while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {}
  if (n <= 0) return FailWith(WSANOTINITIALISED);
  return 0;
}

int WSAGetLastError() { return t_wsaError; }
void WSASetLastError(int error) { t_wsaError = error; }

SOCKET WSASocketW(int af, int type, int protocol, void* protocolInfo, unsigned group, DWORD flags) {
  // Unsupported arguments are refused, not silently ignored.
  if (protocolInfo != nullptr || group != 0 || flags != 0) {
    t_wsaError = WSAEINVAL;
    return INVALID_SOCKET;
  }
  // Close-on-exec is set in the same call, so a child started by another thread at this moment
  // cannot inherit the socket.
  int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    FailFromErrno();
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  // Must precede close: once closed, the number may be reused for a new socket, which the old
  // selections would then wrongly cover.
  Drop(s);
  if (::close(Fd(s)) != 0) return FailFromErrno();
  return 0;
}

int shutdown(SOCKET s, int how) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  int h = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(Fd(s), h) != 0) return FailFromErrno();
  return 0;
}

int bind(SOCKET s, const sockaddr* name, int nameLength) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (name == nullptr || nameLength <= 0) return FailWith(WSAEFAULT);
  if (::bind(Fd(s), name, static_cast<socklen_t>(nameLength)) != 0) return FailFromErrno();
  return 0;
}

int listen(SOCKET s, int backlog) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (::listen(Fd(s), backlog) != 0) return FailFromErrno();
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* addressLength) {
  if (!ValidFd(s)) {
    t_wsaError = WSAENOTSOCK;
    return INVALID_SOCKET;
  }
  socklen_t len = 0;
  if (address != nullptr) {
    if (addressLength == nullptr || *addressLength <= 0) {
      t_wsaError = WSAEFAULT;
      return INVALID_SOCKET;
    }
    len = static_cast<socklen_t>(*addressLength);
  }
  // Linux does not pass O_NONBLOCK on to accepted sockets, while Winsock does, so it is copied
  // from the listener. If fcntl fails, accept4 reports the error.
  const int fl = ::fcntl(Fd(s), F_GETFL);
  int flags = SOCK_CLOEXEC;
  if (fl >= 0 && (fl & O_NONBLOCK)) flags |= SOCK_NONBLOCK;
  int fd = ::accept4(Fd(s), address, address ? &len : nullptr, flags);
  if (fd < 0) {
    FailFromErrno();
    return INVALID_SOCKET;
  }
  if (address != nullptr) *addressLength = static_cast<int>(len);
  return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (name == nullptr || nameLength <= 0) return FailWith(WSAEFAULT);
  int r;
  do {
    r = ::connect(Fd(s), name, static_cast<socklen_t>(nameLength));
  } while (r != 0 && errno == EINTR);
  // A connect just started on a non-blocking socket also ends here: EINPROGRESS becomes
  // WSAEWOULDBLOCK, and the outcome comes later as FD_CONNECT.
  if (r != 0) return FailFromErrno();
  return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* nameLength) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (name == nullptr || nameLength == nullptr || *nameLength <= 0) return FailWith(WSAEFAULT);
  socklen_t len = static_cast<socklen_t>(*nameLength);
  if (::getsockname(Fd(s), name, &len) != 0) return FailFromErrno();
  *nameLength = static_cast<int>(len);
  return 0;
}

// Level, name and value reach the kernel untranslated, so the value needs the POSIX layout, for
// example a timeval for SO_RCVTIMEO.
int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (value == nullptr || length <= 0) return FailWith(WSAEFAULT);
  if (::setsockopt(Fd(s), level, name, static_cast<const void*>(value), static_cast<socklen_t>(length)) != 0)
    return FailFromErrno();
  return 0;
}

int send(SOCKET s, const char* buffer, int length, int flags) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (length < 0 || (buffer == nullptr && length > 0)) return FailWith(WSAEFAULT);
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, sending to a peer that is gone could raise SIGPIPE; this way EPIPE
    // comes back as WSAECONNRESET. Fewer bytes than asked may be sent, so callers must check the
    // count.
    n = ::send(Fd(s), static_cast<const void*>(buffer), static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailFromErrno();
  return static_cast<int>(n);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (length < 0 || (buffer == nullptr && length > 0)) return FailWith(WSAEFAULT);
  ssize_t n;
  do {
    n = ::recv(Fd(s), static_cast<void*>(buffer), static_cast<size_t>(length), flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailFromErrno();
  return static_cast<int>(n);
}

WSAEVENT WSACreateEvent() {
  // Non-blocking, so that resetting an event that is not set returns at once. The counter starts
  // at 0, which means not set.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    FailFromErrno();
    return WSA_INVALID_EVENT;
  }
  Event* e = new Event;
  e->efd = fd;
  return e;
}

// The caller must make sure that no other thread still uses the event, since it is deleted here.
BOOL WSACloseEvent(WSAEVENT event) {
  Event* e = AsEvent(event);
  if (e == nullptr) {
    t_wsaError = WSAEINVAL;
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(SelectMutex());
    Unselect(e);
  }
  ::close(e->efd);
  delete e;
  return TRUE;
}

BOOL WSASetEvent(WSAEVENT event) {
  Event* e = AsEvent(event);
  if (e == nullptr) {
    t_wsaError = WSAEINVAL;
    return FALSE;
  }
  // The counter only grows; any non-zero value means "set".
  std::uint64_t one = 1;
  // The write can be refused when the counter is full, but then the event is already set, so the
  // result does not matter.
  ssize_t w = ::write(e->efd, &one, sizeof one);
  (void)w;
  return TRUE;
}

BOOL WSAResetEvent(WSAEVENT event) {
  Event* e = AsEvent(event);
  if (e == nullptr) {
    t_wsaError = WSAEINVAL;
    return FALSE;
  }
  std::uint64_t v;
  // One read takes the whole counter: after three sets it returns 3 and leaves 0. If the event is
  // not set, the read fails with EAGAIN and nothing changes.
  ssize_t r = ::read(e->efd, &v, sizeof v);
  (void)r;
  return TRUE;
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  Event* e = AsEvent(event);
  if (e == nullptr && networkEvents != 0) return FailWith(WSAEINVAL);
  if (networkEvents & ~(FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)) {
    OutputDebugStringA("WSAEventSelect: unsupported network events\n");
    t_wsaError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  const int fl = ::fcntl(Fd(s), F_GETFL);
  if (fl < 0) return FailFromErrno();
  // Selecting makes the socket non-blocking, as in Winsock, and it stays so after the selection
  // ends.
  if (!(fl & O_NONBLOCK) && ::fcntl(Fd(s), F_SETFL, fl | O_NONBLOCK) != 0) return FailFromErrno();
  std::lock_guard<std::mutex> lock(SelectMutex());
  if (e == nullptr) return 0;  // the caller closes its event next
  // An event watches one socket at a time, so a new selection replaces its old one; mask 0 just
  // ends it. Other events on the same socket keep theirs.
  Unselect(e);
  if (networkEvents != 0) {
    e->socket = s;
    e->mask = networkEvents;
    Selections().emplace(s, e);
  }
  return 0;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeoutMs, BOOL /*alertable*/) {
  if (count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS || events == nullptr) {
    t_wsaError = WSAEINVAL;
    return WSA_WAIT_FAILED;
  }
  if (waitAll) {
    OutputDebugStringA("WSAWaitForMultipleEvents: waiting for all events is not supported\n");
    t_wsaError = WSAEINVAL;
    return WSA_WAIT_FAILED;
  }
  struct Slot {
    int event;  // index into events
    bool isSocket;
    long mask;
  };
  // fds and slots run in parallel. With event 0 unselected and event 1 selected on a socket, there
  // are three entries, whose slots carry the indexes 0, 1 and 1.
  std::vector<pollfd> fds;
  std::vector<Slot> slots;
  {
    // The selections are copied under the lock. One made while this call is waiting takes effect
    // only in the next call.
    std::lock_guard<std::mutex> lock(SelectMutex());
    for (DWORD i = 0; i < count; ++i) {
      Event* e = AsEvent(events[i]);
      if (e == nullptr) {
        t_wsaError = WSAEINVAL;
        return WSA_WAIT_FAILED;
      }
      fds.push_back(pollfd{e->efd, POLLIN, 0});
      slots.push_back(Slot{static_cast<int>(i), false, 0});
      if (e->socket != INVALID_SOCKET && e->mask != 0) {
        fds.push_back(pollfd{Fd(e->socket), PollFlags(e->mask), 0});
        slots.push_back(Slot{static_cast<int>(i), true, e->mask});
      }
    }
  }
  const bool infinite = timeoutMs == WSA_INFINITE;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    int wait = -1;
    if (!infinite) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      // The remaining time is worked out anew each round, so interruptions do not extend the wait:
      // of 500 ms with 120 elapsed, 380 are left.
      wait = elapsed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed);
    }
    for (pollfd& p : fds) p.revents = 0;
    int r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      FailFromErrno();
      return WSA_WAIT_FAILED;
    }
    int best = -1;
    bool idle = true;  // only conditions that turned out not to hold
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      bool hit;
      if (slots[k].isSocket) {
        if (fds[k].revents & POLLNVAL) {
          t_wsaError = WSAENOTSOCK;
          return WSA_WAIT_FAILED;
        }
        hit = Conditions(fds[k].fd, fds[k].revents, slots[k].mask, nullptr) != 0;
      } else {
        hit = true;
      }
      if (hit) {
        idle = false;
        // The lowest index wins when several are ready. A socket condition does not set the
        // eventfd, and nothing is reset here, so the next wait returns again while the cause
        // persists.
        if (best < 0 || slots[k].event < best) best = slots[k].event;
      }
    }
    if (best >= 0) return WSA_WAIT_EVENT_0 + static_cast<DWORD>(best);
    // Only a round that polled with wait 0 reports the timeout, so readiness is checked once more
    // after the time is up.
    if (r == 0 && wait == 0) return WSA_WAIT_TIMEOUT;
    if (!idle) continue;
    // A readiness that did not hold (a spurious wake-up): yield a moment.
    if (r > 0) ::usleep(100);
  }
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events) {
  if (!ValidFd(s)) return FailWith(WSAENOTSOCK);
  if (events == nullptr) return FailWith(WSAEFAULT);
  // Used when the event is null or not selected on this socket: then every condition is looked
  // for.
  long mask = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
  {
    std::lock_guard<std::mutex> lock(SelectMutex());
    Event* e = AsEvent(event);
    if (e != nullptr && e->socket == s && e->mask != 0) mask = e->mask;
  }
  std::memset(events, 0, sizeof *events);
  pollfd p{Fd(s), PollFlags(mask), 0};
  int r;
  do {
    // Timeout 0 takes a snapshot of the present state; conditions are not accumulated between
    // calls.
    r = ::poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailFromErrno();
  if (p.revents & POLLNVAL) return FailWith(WSAENOTSOCK);
  int err = 0;
  // Passing err takes the pending error off the socket. After a refused connect, for example,
  // SO_ERROR yields WSAECONNREFUSED, which is stored below for FD_CONNECT; a second call would no
  // longer find it.
  events->lNetworkEvents = r > 0 ? Conditions(p.fd, p.revents, mask, &err) : 0;
  if (events->lNetworkEvents & FD_CLOSE) events->iErrorCode[FD_CLOSE_BIT] = err;
  // A non-blocking connect has ended: 0 when it succeeded.
  if (events->lNetworkEvents & FD_CONNECT) events->iErrorCode[FD_CONNECT_BIT] = err;
  // Reached only on success; after a failure above, the event stays as it was.
  if (event != nullptr) WSAResetEvent(event);
  return 0;
}

/*
 * Accepts TCP connections on a listening socket and keeps the list through which callers find,
 * query and close them. The constructor binds, listens and then starts the thread; Run loops over
 * Accept, which sets up each connection, lists it and starts its receiving. DropEnded later takes
 * finished connections off the list. ListLock guards connections_ and dropped_, while noticeMutex_
 * guards the notice and the limits; the two are taken one after the other, never nested.
 */
#include "win/Net/VTR_WIN_WS_Server.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Trace.h"
#include "win/Net/VTR_WIN_WS_Base.h"

#include <string>

namespace VTR::WIN {

// A function-local static, so all Server objects in the process share this one lock.
VTR::Core::ThreadMutex<std::mutex>& Server::ListLock() {
  static VTR::Core::ThreadMutex<std::mutex> lock;
  return lock;
}

Server::Server(int port, int backlog, const char* host) : SocketBase(host, std::to_string(port).c_str(), nullptr) {
  Bind();
  Listen(backlog);
  Start();
}

// The accept thread uses this object's members, so it is woken, told to stop and joined before
// anything is torn down.
Server::~Server() {
  SetSocketEvent();
  RequestStop();
  Join();
  Close();
}

// Tries the resolved addresses in turn and keeps the first that binds. If there was no socket to
// try, the initial WSAEADDRNOTAVAIL is what gets thrown.
void Server::Bind() {
  int err = WSAEADDRNOTAVAIL;
  while (socket_.load() != INVALID_SOCKET) {
    // A restarted server must not wait for the old connections' TIME_WAIT.
    const int one = 1;
    setsockopt(socket_.load(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    if (bind(socket_.load(), reinterpret_cast<const sockaddr*>(address_.data()), static_cast<int>(address_.size())) ==
        0)
      return;
    // Saved at once, since later socket calls may overwrite the thread's last error.
    err = WSAGetLastError();
    if (!NextAddress()) break;
  }
  zzz_::OutputLastErrorMessage_(err);
  SocketBase::Close();
  throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(err), "VTR::WIN::Server::Bind()に失敗\n");
}

void Server::Listen(int backlog) {
  backlog_ = backlog;
  if (listen(socket_.load(), backlog) != 0) {
    const int err = zzz_::OutputLastErrorMessage_(WSAGetLastError());
    SocketBase::Close();
    throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(err), "VTR::WIN::Server::Listen()に失敗\n");
  }
}

// Waits until a connection can be taken and returns it set up and receiving. Returns null when the
// wait ends for another reason, which makes Run finish; errors are thrown.
std::shared_ptr<SocketTCP> Server::Accept() {
  unsigned char address[128];
  int length = 0;
  SOCKET s = INVALID_SOCKET;
  for (;;) {
    WaitRecord w;
    w.requested = FD_ACCEPT | FD_CLOSE;
    if (WaitEvents(w) == -1)
      throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(w.error),
                                    "VTR::WIN::Server::Accept() : WaitEvents() is error.\n");
    if (w.result != FD_ACCEPT) return nullptr;
    // The length passed to accept must not exceed the 128-byte buffer; a missing length falls back
    // to all of it.
    length = GetAddressLength() < 128 ? GetAddressLength() : 128;
    if (length <= 0) length = 128;
    s = accept(socket_.load(), reinterpret_cast<sockaddr*>(address), &length);
    if (s == INVALID_SOCKET) {
      const int err = WSAGetLastError();
      // The peer gave up between the wake-up and the accept.
      if (err == WSAEWOULDBLOCK || err == WSAECONNABORTED) continue;
      throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(zzz_::OutputLastErrorMessage_(err)),
                                    "VTR::WIN::Server::Accept() : accept() is error.\n");
    }
    // Each connection costs a thread and its buffers: past the bound the
    // newcomer is closed at once, and those already served go on.
    DropEnded();
    int open = 0;
    {
      std::lock_guard<std::mutex> l(ListLock().Native());
      open = static_cast<int>(connections_.size());
    }
    int most = 0;
    {
      std::lock_guard<std::mutex> l(noticeMutex_);
      most = maxConnections_;
    }
    // The newcomer is not listed yet, so with a limit of 2 it is taken while one is open and
    // refused when two are.
    if (open < most) break;
    closesocket(s);
    VTR::Core::DebugPrintF("VTR::WIN::Server::Accept() : a connection refused, %d of %d already open\n", open, most);
  }
  const int one = 1;  // see ClientTCP
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  auto c = std::make_shared<SocketTCP>(s, address, length, this);
  // Keys, notice and limits must all be in place before StartReceiving, because the receive thread
  // may need them for the very first message.
  c->SetSendKey(GetSendKey());
  c->SetRecvKey(GetRecvKey());
  {
    // Before the connection is listed: nothing has been sent on it yet
    // when its send buffer is fixed.
    std::lock_guard<std::mutex> l(noticeMutex_);
    c->SetArrivalNotice(notice_);
    c->SetLimits(limits_);
  }
  {
    std::lock_guard<std::mutex> l(ListLock().Native());
    // Listed before receiving starts, so that a notice for its first message can already find the
    // connection here.
    connections_.push_back(c);
  }
  c->StartReceiving();
  return c;
}

// Ends on a stop request, on null from Accept or on an exception. Exceptions are caught here
// because one that escapes a thread's function terminates the process.
int Server::Run() {
  try {
    while (!IsStopRequested()) {
      std::shared_ptr<SocketTCP> c = Accept();
      if (!c) break;
      DropEnded();
      c->OnConnect(c.get());
    }
  } catch (...) {
    VTR::Core::DebugPrintF("%s: VTR::WIN::Server::Call() : throw exception\n", VTR::Core::ThreadExecutableName());
  }
  VTR::Core::DebugPrintF("%s: Server::Call() normal return\n", VTR::Core::ThreadExecutableName());
  return 0;
}

void Server::OnDisconnect(Socket_i_* connection) {
  // The connection stays listed until a caller thread drops it (DropEnded):
  // releasing it here could destroy it on its own receive thread.
  SocketBase::OnDisconnect(connection);
}

// Works in two steps: ended connections leave the list under the lock, then are closed after it is
// released, so a slow Close does not hold up other users of the list. The shared pointers in gone
// keep them alive in between.
void Server::DropEnded() {
  std::vector<std::shared_ptr<SocketTCP>> gone;
  {
    std::lock_guard<std::mutex> l(ListLock().Native());
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->IsReceiveEnded() || (*it)->GetSocket() == INVALID_SOCKET) {
        dropped_.push_back((*it)->GetSocket());
        gone.push_back(*it);
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : gone) c->Close();
}

void Server::SetArrivalNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> l(noticeMutex_);
  notice_ = std::move(notice);
}

// Connections already open keep their old limits, even when they outnumber the new maximum; both
// values count from the next accept on.
void Server::SetLimits(int maxConnections, const ConnectionLimits& limits) {
  std::lock_guard<std::mutex> l(noticeMutex_);
  maxConnections_ = maxConnections;
  limits_ = limits;
}

// Connections returns a copy, so the list lock is not held while each connection is asked.
std::size_t Server::HeldBytes() {
  std::size_t n = 0;
  for (const auto& c : Connections()) n += c->HeldBytes();
  return n;
}

// Gives the real port even when the server was created with port 0 and the system chose one.
// Returns -1 when the query fails or the address is neither IPv4 nor IPv6.
int Server::LocalPort() const {
  sockaddr_storage a;
  int len = sizeof a;
  if (getsockname(socket_.load(), reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  return -1;
}

// The swap empties dropped_, so each recorded entry is handed out once.
std::vector<SOCKET> Server::TakeDroppedHandles() {
  std::lock_guard<std::mutex> l(ListLock().Native());
  std::vector<SOCKET> out;
  out.swap(dropped_);
  return out;
}

// The returned shared pointer keeps the connection alive even if it is dropped from the list right
// after the lock is released.
std::shared_ptr<SocketTCP> Server::Find(SOCKET s) {
  std::lock_guard<std::mutex> l(ListLock().Native());
  for (auto& c : connections_)
    if (c->IsSocket(s)) return c;
  return nullptr;
}

std::vector<std::shared_ptr<SocketTCP>> Server::Connections() {
  std::lock_guard<std::mutex> l(ListLock().Native());
  return std::vector<std::shared_ptr<SocketTCP>>(connections_.begin(), connections_.end());
}

int Server::GetRecvReport(std::vector<Report>& reports) {
  reports.clear();
  // Must run before the lock is taken: it locks the same std::mutex, which a thread cannot lock
  // twice.
  DropEnded();
  std::lock_guard<std::mutex> l(ListLock().Native());
  for (auto& c : connections_) c->GetRecvReport(reports);
  return reports.empty() ? 0 : 1;
}

int Server::GetSendReport(std::vector<Report>& reports) {
  reports.clear();
  std::lock_guard<std::mutex> l(ListLock().Native());
  for (auto& c : connections_) c->GetSendReport(reports);
  return reports.empty() ? 0 : 1;
}

// A repeated call finds no socket and returns 0.
int Server::Close() {
  if (socket_.load() == INVALID_SOCKET) return 0;
  // The accept loop ends first, so it never waits on a closed handle.
  SetSocketEvent();
  RequestStop();
  Join();
  std::list<std::shared_ptr<SocketTCP>> all;
  {
    std::lock_guard<std::mutex> l(ListLock().Native());
    // The accept thread has been joined, so nothing can be added behind this swap. The connections
    // are then closed without holding the lock.
    all.swap(connections_);
    // Handles are noted before Close, while the connections still have them.
    for (auto& c : all) dropped_.push_back(c->GetSocket());
  }
  for (auto& c : all) {
    c->SetSocketEvent();
    c->Close();
  }
  all.clear();
  return SocketBase::Close();
}

}  // namespace VTR::WIN

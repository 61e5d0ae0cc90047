// A listening TCP server whose own thread accepts connections; each accepted
// connection receives on its own thread.
#pragma once

#include "core/VTR_Core_Thread.h"
#include "win/Net/VTR_WIN_WS_SocketBase.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace VTR::WIN {

class Server : public VTR::Core::ThreadEx, public SocketBase {
 public:
  // Binds host:port (by default the loopback address "localhost" resolves
  // to), listens and starts accepting. Bind and listen failures close the
  // socket and throw VTR::Core::ExceptionCode<std::exception>.
  Server(int port, int backlog, const char* host = "localhost");
  // Stops accepting, closes every connection and the listening socket.
  ~Server() override;

  int Send(const std::vector<unsigned char>&, std::int64_t, int*) override { return kNotSupported; }
  int Send(const void*, std::size_t, std::int64_t, int*) override { return kNotSupported; }
  int Recv(std::vector<unsigned char>&, int) override { return kNotSupported; }
  void OnDisconnect(Socket_i_* connection) override;
  int Close() override;
  // Reports of every accepted connection. Connections whose peer has gone
  // are closed and dropped here first (never on their own thread).
  int GetRecvReport(std::vector<Report>& reports) override;
  int GetSendReport(std::vector<Report>& reports) override;

  // The next accepted connection; empty when the wait ended otherwise.
  std::shared_ptr<SocketTCP> Accept();

  // The accepted connection with this handle, or empty.
  std::shared_ptr<SocketTCP> Find(SOCKET s);
  // A snapshot of the accepted connections, in order of acceptance.
  std::vector<std::shared_ptr<SocketTCP>> Connections();
  // Handles of connections dropped since the last call: state kept per
  // handle must go (Linux reuses descriptor numbers at once).
  std::vector<SOCKET> TakeDroppedHandles();
  // Closes and removes connections whose receiving has ended.
  void DropEnded();

  // Given to every connection accepted from now on (SocketTCP::SetArrivalNotice).
  void SetArrivalNotice(std::function<void()> notice);
  // Bounds for connections accepted from now on: at most maxConnections
  // at a time (one more is closed at once, with a debug line), each with
  // the given limits.
  void SetLimits(int maxConnections, const ConnectionLimits& limits);
  // Bytes all accepted connections hold for their peers now.
  std::size_t HeldBytes();

  // Connections held at once unless SetLimits says otherwise.
  static constexpr int kDefaultMaxConnections = 64;

  int GetBacklog() const { return backlog_; }
  // The port listened on (useful after asking for port 0); -1 on failure.
  int LocalPort() const;

  // The lock of every server's list of connections.
  static VTR::Core::ThreadMutex<std::mutex>& ListLock();

 protected:
  int Run() override;

 private:
  void Bind();
  void Listen(int backlog);

  int backlog_ = 0;
  std::list<std::shared_ptr<SocketTCP>> connections_;
  std::vector<SOCKET> dropped_;
  std::mutex noticeMutex_;
  std::function<void()> notice_;
  int maxConnections_ = kDefaultMaxConnections;  // under noticeMutex_
  ConnectionLimits limits_;                      // under noticeMutex_
};

}  // namespace VTR::WIN

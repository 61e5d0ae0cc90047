// Socket interfaces and the TCP connection: whole messages are queued for a
// send thread and collected by a receive thread, so callers never block on
// the network. Each message travels as one frame (VTR_WIN_WS_Frame.h).
#pragma once

#include "core/VTR_Core_Communicator.h"
#include "core/VTR_Core_MessageBlock.h"
#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_Thread.h"
#include "platform/winsock.h"
#include "win/Net/VTR_WIN_WS_Frame.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VTR::WIN {

// Nanoseconds of the monotonic clock.
std::int64_t NowNs();

inline constexpr int kSendQueued = -61440;    // still queued at the deadline, or stopped
inline constexpr int kNotSupported = -65536;  // the slot does not apply / failed inside

// Argument of WaitEvents.
struct WaitRecord {
  const WSAEVENT* extra = nullptr;
  int extraCount = 0;  // at most 16 are used
  int requested = 1023;
  DWORD timeoutMs = WSA_INFINITE;
  int result = 0;  // FD_* events, 0 at the time-out; -1 when the own event ended the wait
  int index = -1;
  int error = 0;  // also the result of a connect that ended (FD_CONNECT)
};

// A report: socket handle (32), total (32; 0 for receive), bytes done (64),
// block index (32), n (32), n block lengths (32 each).
using Report = VTR::Core::ByteBlock;

// What one connection may hold in memory for its peer. A peer that goes
// past a bound is not buffered without end: a larger frame is refused (the
// connection ends), reading pauses while received messages wait to be
// taken, and a peer that does not read what is sent to it is cut off.
struct ConnectionLimits {
  // A frame being received, header included.
  std::uint32_t maxFrameBytes = WS::kMaxTotal;
  // Received message bytes not yet taken by Recv; reading resumes below it.
  std::size_t maxReceivedBytes = std::size_t{16} << 20;
  // Message bytes queued for sending; one more message past it cuts the
  // connection.
  std::size_t maxSendQueueBytes = std::size_t{16} << 20;
  // The kernel's send buffer of the socket (SO_SNDBUF), 0: the system's.
  // Left to itself the kernel grows it up to net.ipv4.tcp_wmem's maximum
  // (4 MiB and more) while the peer does not read, and only then does the
  // queue above fill; a fixed size bounds what the kernel holds and turns
  // its autotuning off for the socket. Linux doubles the value for its
  // bookkeeping.
  int socketSendBufferBytes = 0;
};

class Socket_i_ : public VTR::Core::Sender, public VTR::Core::Receiver {
 public:
  using VTR::Core::Sender::Send;
  virtual SOCKET GetSocket() const = 0;
  virtual void OnConnect(Socket_i_* connection) = 0;
  virtual void OnDisconnect(Socket_i_* connection) = 0;
  virtual bool IsSocket(SOCKET s) const = 0;
  virtual bool IsOtherSocket(SOCKET s) const = 0;
  virtual const unsigned char* GetAddress() const = 0;
  virtual int SetAddress(const void* bytes, int length) = 0;
  virtual int GetAddressLength() const = 0;
  virtual int WaitEvents(WaitRecord& record) = 0;
  virtual void SetSocketEvent() = 0;
  virtual void ResetSocketEvent() = 0;
  virtual int Close() = 0;
  virtual int GetRecvReport(std::vector<Report>& reports) = 0;
  virtual int GetSendReport(std::vector<Report>& reports) = 0;
  virtual void SetSendKey(const std::string& key) = 0;
  virtual void SetRecvKey(const std::string& key) = 0;
  virtual std::string GetSendKey() const = 0;
  virtual std::string GetRecvKey() const = 0;
};

// Handle, own event, address, keys and owner.
class SocketBase : public virtual Socket_i_ {
 public:
  // Resolves host and service (stream sockets, any family); a getaddrinfo
  // failure is thrown as an int. The first address that gives a socket is
  // used; the others are kept for NextAddress. No address: invalid handle.
  SocketBase(const char* host, const char* service, Socket_i_* owner);
  SocketBase(SOCKET s, const void* address, int addressLength, Socket_i_* owner);
  ~SocketBase() override;

  SOCKET GetSocket() const override { return socket_.load(); }
  void OnConnect(Socket_i_* connection) override;
  void OnDisconnect(Socket_i_* connection) override;
  bool IsSocket(SOCKET s) const override { return s == socket_.load(); }
  bool IsOtherSocket(SOCKET s) const override { return s != socket_.load(); }
  const unsigned char* GetAddress() const override { return address_.empty() ? nullptr : address_.data(); }
  int SetAddress(const void* bytes, int length) override;
  int GetAddressLength() const override { return static_cast<int>(address_.size()); }
  int WaitEvents(WaitRecord& record) override;
  void SetSocketEvent() override;
  void ResetSocketEvent() override;
  int Close() override;
  void SetSendKey(const std::string& key) override;
  void SetRecvKey(const std::string& key) override;
  std::string GetSendKey() const override;
  std::string GetRecvKey() const override;

 protected:
  struct Candidate {
    int family, type, protocol;
    std::vector<unsigned char> address;
  };
  // Closes the current handle and opens a socket for the next resolved
  // address; false when none is left.
  bool NextAddress();

  // Cleared by the receive thread when the peer goes, read by the accept
  // thread.
  std::atomic<Socket_i_*> owner_;
  std::atomic<SOCKET> socket_{INVALID_SOCKET};
  WSAEVENT event_ = WSA_INVALID_EVENT;
  std::vector<unsigned char> address_;
  mutable std::mutex keyMutex_;
  std::string sendKey_;
  std::string recvKey_;
  std::vector<Candidate> candidates_;
  std::size_t candidateIndex_ = 0;
};

// A connection with a receive thread, a send thread and their caches.
class SocketTCP : public SocketBase {
 public:
  class ThreadRecv;
  class ThreadSend;

  SocketTCP(const char* host, const char* service, Socket_i_* owner);
  SocketTCP(SOCKET s, const void* address, int addressLength, Socket_i_* owner);
  // Stops and joins both threads, then closes the socket.
  ~SocketTCP() override;

  int Send(const std::vector<unsigned char>& data, std::int64_t deadlineNs, int* idOut) override;
  int Send(const void* data, std::size_t size, std::int64_t deadlineNs, int* idOut) override;
  // 0: nothing; 1: part of a message appended; 2: the rest of a complete
  // message appended (it leaves the cache); -1: the message in progress was
  // dropped (bad frame or closed mid-message): discard what was appended.
  int Recv(std::vector<unsigned char>& out, int timeout) override;
  int GetRecvReport(std::vector<Report>& reports) override;
  int GetSendReport(std::vector<Report>& reports) override;
  int Close() override;

  // Makes and starts the receive thread (once).
  bool StartReceiving();
  // The bounds from the next frame and the next message on; the socket's
  // send buffer at once (set it before sending: what the kernel already
  // holds stays).
  void SetLimits(const ConnectionLimits& limits);
  ConnectionLimits Limits() const;
  // Bytes the connection holds for its peer now: received and not yet
  // taken (a frame in progress included), and queued for sending.
  std::size_t HeldBytes() const;
  // True once the receive thread has ended (peer closed, bad frame, error).
  bool IsReceiveEnded() const;
  // True after a send failed: the stream is cut and nothing more is sent.
  bool IsSendBroken() const { return sendBroken_.load(); }
  void MarkSendBroken() { sendBroken_ = true; }

  // Called on the receive thread when a message is complete, dropped, or
  // the receiving ends, so a reader can sleep until there is something to
  // take instead of polling. Must not block.
  void SetArrivalNotice(std::function<void()> notice);
  void NotifyArrival();

  // Used by the threads.
  int ReadExact(unsigned char* buffer, int size);
  int SendAll(const unsigned char* data, int size, std::uint64_t* counter);

 protected:
  // Stops and joins both threads. A derived class calls it first in its own
  // destructor: the threads call virtual members of the connection.
  void StopThreads();

 private:
  std::shared_ptr<ThreadRecv> recvThread_;
  std::shared_ptr<ThreadSend> sendThread_;
  std::mutex threadMutex_;  // making the threads
  std::mutex stopMutex_;    // stopping (joining) them
  std::mutex noticeMutex_;
  std::function<void()> notice_;
  std::atomic<bool> sendBroken_{false};
  std::atomic<bool> closing_{false};
  mutable std::mutex limitsMutex_;
  ConnectionLimits limits_;
};

}  // namespace VTR::WIN

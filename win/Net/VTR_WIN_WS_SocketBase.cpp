/*
 * Carries framed messages over TCP sockets. The base part resolves addresses, waits for network
 * events and closes the handle, while each connection adds a receiving thread and a sending
 * thread. Incoming frames are cached until the caller takes them. Outgoing messages are queued,
 * then written by the sending thread, which ends when idle and is started again on demand. Both
 * threads hold a plain pointer to their connection, so they must be joined before it goes or its
 * handle is closed. One manual-reset event per socket wakes whichever thread waits for the
 * network.
 */
#include "win/Net/VTR_WIN_WS_SocketBase.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Trace.h"
#include "win/Net/VTR_WIN_WS_Base.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace VTR::WIN {

using VTR::Core::ByteBlock;
using Lock = VTR::Core::ThreadMutex<std::mutex>;

// Deadlines given to Send are on this scale: steady clock nanoseconds, which do not jump when the
// wall clock is set. Run of the send thread also turns such a value straight back into a
// steady_clock time point.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// One counter serves the messages of every connection in the process, so ids are not consecutive
// on a single connection. Being atomic, it needs no lock shared between connections.
std::atomic<std::uint32_t>& MessageCounter() {
  static std::atomic<std::uint32_t> counter{0};
  return counter;
}

void SleepMicro() { std::this_thread::sleep_for(std::chrono::microseconds(1)); }

void PutU32(std::vector<unsigned char>& v, std::uint32_t x) {
  unsigned char b[4];
  zzz_::WriteU32(b, x);
  v.insert(v.end(), b, b + 4);
}
void PutU64(std::vector<unsigned char>& v, std::uint64_t x) {
  PutU32(v, static_cast<std::uint32_t>(x));
  PutU32(v, static_cast<std::uint32_t>(x >> 32));
}

// Packs handle, total, done (8 bytes), block index, block count and then the block lengths, all
// other fields taking 4 bytes. A report on a message of two blocks is thus 4+4+8+4+4+2*4 = 32
// bytes. The count is read at offset 24 of the frame header and the lengths from offset 28; a
// header under 28 bytes reports no blocks, and the loop stops at the header's end.
Report MakeReport(SOCKET s, std::uint32_t total, std::uint64_t done, int blockIndex,
                  const std::vector<unsigned char>& header) {
  auto r = std::make_shared<std::vector<unsigned char>>();
  PutU32(*r, static_cast<std::uint32_t>(s));
  PutU32(*r, total);
  PutU64(*r, done);
  PutU32(*r, static_cast<std::uint32_t>(blockIndex));
  const std::uint32_t n = header.size() >= 28 ? zzz_::ReadU32(&header[24]) : 0;
  PutU32(*r, n);
  for (std::uint32_t i = 0; i < n && 28 + 4 * i + 4 <= header.size(); ++i)
    PutU32(*r, zzz_::ReadU32(&header[28 + 4 * i]));
  return r;
}

}  // namespace

// ---------------------------------------------------------------- SocketBase

SocketBase::SocketBase(const char* host, const char* service, Socket_i_* owner) : owner_(owner) {
  event_ = WSACreateEvent();
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int r = getaddrinfo(host, service, &hints, &list);
  if (r != 0) {
    if (event_ != WSA_INVALID_EVENT) WSACloseEvent(event_);
    // Throws the plain int from getaddrinfo, so a handler must catch int. The destructor does not
    // run for a constructor that throws, which is why the event is closed just before.
    throw r;
  }
  // The address bytes are copied because freeaddrinfo releases the list, while NextAddress may
  // need the later candidates long afterwards.
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    Candidate c{a->ai_family, a->ai_socktype, a->ai_protocol,
                std::vector<unsigned char>(reinterpret_cast<unsigned char*>(a->ai_addr),
                                           reinterpret_cast<unsigned char*>(a->ai_addr) + a->ai_addrlen)};
    candidates_.push_back(std::move(c));
  }
  freeaddrinfo(list);
  candidateIndex_ = 0;
  // Takes the first candidate for which a socket can be created; nothing is connected or bound
  // yet. If none works, the index ends at candidates_.size() and no handle is stored.
  for (; candidateIndex_ < candidates_.size(); ++candidateIndex_) {
    const Candidate& c = candidates_[candidateIndex_];
    SOCKET s = WSASocketW(c.family, c.type, c.protocol, nullptr, 0, 0);
    if (s != INVALID_SOCKET) {
      socket_ = s;
      address_ = c.address;
      break;
    }
  }
}

SocketBase::SocketBase(SOCKET s, const void* address, int addressLength, Socket_i_* owner) : owner_(owner) {
  event_ = WSACreateEvent();
  socket_ = s;
  SetAddress(address, addressLength);
}

SocketBase::~SocketBase() {
  if (event_ != WSA_INVALID_EVENT) WSACloseEvent(event_);
  owner_ = nullptr;
}

// Gives up the current handle and opens one for the next candidate that allows it. With three
// candidates and index 0, it tries 1, then 2, then returns false. The old socket is gone even when
// the result is false, and a socket made from an accepted handle has no candidates to move to.
bool SocketBase::NextAddress() {
  SOCKET old = socket_.exchange(INVALID_SOCKET);
  if (old != INVALID_SOCKET) closesocket(old);
  while (++candidateIndex_ < candidates_.size()) {
    const Candidate& c = candidates_[candidateIndex_];
    SOCKET s = WSASocketW(c.family, c.type, c.protocol, nullptr, 0, 0);
    if (s != INVALID_SOCKET) {
      socket_ = s;
      address_ = c.address;
      return true;
    }
  }
  return false;
}

void SocketBase::OnConnect(Socket_i_* connection) {
  if (Socket_i_* o = owner_.load()) o->OnConnect(connection);
}

void SocketBase::OnDisconnect(Socket_i_* connection) {
  if (Socket_i_* o = owner_.load()) o->OnDisconnect(connection);
  // The owner is forgotten once this very object has reported its end, so a second report does not
  // reach it. A notice passed on for another connection leaves the owner in place.
  if (connection == this) owner_ = nullptr;
}

int SocketBase::SetAddress(const void* bytes, int length) {
  if (bytes == nullptr || length <= 0) {
    address_.clear();
    return 0;
  }
  const auto* p = static_cast<const unsigned char*>(bytes);
  address_.assign(p, p + length);
  return length;
}

// Waits for the requested network events, the socket's own event or one of up to 16 extra events.
// The return value is -1 only when a call failed; otherwise record.result tells the outcome: 0 for
// a timeout, -1 when the socket's own event was set, else the requested events that occurred.
int SocketBase::WaitEvents(WaitRecord& record) {
  const SOCKET s = socket_.load();
  WSAEVENT tmp = WSACreateEvent();
  if (tmp == WSA_INVALID_EVENT) {
    record.error = zzz_::OutputLastErrorMessage_(WSAGetLastError());
    return -1;
  }
  int result = 0;
  if (WSAEventSelect(s, tmp, record.requested) != 0) {
    record.error = zzz_::OutputLastErrorMessage_(WSAGetLastError());
    WSACloseEvent(tmp);
    return -1;
  }
  WSAEVENT handles[18];
  handles[0] = tmp;
  handles[1] = event_;
  DWORD count = 2;
  for (int i = 0; i < record.extraCount && i < 16 && record.extra != nullptr; ++i) handles[count++] = record.extra[i];
  // When several handles are signalled the lowest index is reported, so a network event at index 0
  // wins over the socket's own event at index 1.
  const DWORD w = WSAWaitForMultipleEvents(count, handles, FALSE, record.timeoutMs, FALSE);
  if (w == WSA_WAIT_FAILED) {
    record.error = zzz_::OutputLastErrorMessage_(WSAGetLastError());
    result = -1;
  } else if (w == WSA_WAIT_TIMEOUT) {
    record.result = 0;
  } else if (w == WSA_WAIT_EVENT_0 + 1) {
    record.result = -1;
    record.index = 1;
  } else {
    record.index = static_cast<int>(w - WSA_WAIT_EVENT_0);
    WSANETWORKEVENTS ne;
    if (WSAEnumNetworkEvents(s, tmp, &ne) != 0) {
      record.error = zzz_::OutputLastErrorMessage_(WSAGetLastError());
      result = -1;
    } else {
      record.result = static_cast<int>(ne.lNetworkEvents) & record.requested;
      if (record.result & FD_CONNECT) record.error = ne.iErrorCode[FD_CONNECT_BIT];
    }
  }
  // Ends the association before the temporary event is closed. The socket stays non-blocking after
  // this, so callers must be ready for WSAEWOULDBLOCK from recv and send.
  WSAEventSelect(s, nullptr, 0);
  WSACloseEvent(tmp);
  return result;
}

// WSACreateEvent makes a manual-reset event: once set, it ends the current waits and each later
// one until ResetSocketEvent. Stopping relies on that, since two threads may have to see the same
// signal.
void SocketBase::SetSocketEvent() {
  if (event_ != WSA_INVALID_EVENT) WSASetEvent(event_);
}
void SocketBase::ResetSocketEvent() {
  if (event_ != WSA_INVALID_EVENT) WSAResetEvent(event_);
}

int SocketBase::Close() {
  // The exchange hands the handle to one caller only, so concurrent calls cannot close it twice;
  // the others get 0. The owner is told after the handle is already closed.
  SOCKET s = socket_.exchange(INVALID_SOCKET);
  if (s == INVALID_SOCKET) return 0;
  shutdown(s, SD_BOTH);
  const int r = closesocket(s);
  OnDisconnect(this);
  return r;
}

void SocketBase::SetSendKey(const std::string& key) {
  std::lock_guard<std::mutex> l(keyMutex_);
  sendKey_ = key;
}
void SocketBase::SetRecvKey(const std::string& key) {
  std::lock_guard<std::mutex> l(keyMutex_);
  recvKey_ = key;
}
std::string SocketBase::GetSendKey() const {
  std::lock_guard<std::mutex> l(keyMutex_);
  return sendKey_;
}
std::string SocketBase::GetRecvKey() const {
  std::lock_guard<std::mutex> l(keyMutex_);
  return recvKey_;
}

// ---------------------------------------------------------------- threads

class SocketTCP::ThreadRecv : public VTR::Core::ThreadEx, private FrameSink {
 public:
  explicit ThreadRecv(SocketTCP* connection) : connection_(connection), bodies_(nullptr) {}
  ~ThreadRecv() override {
    RequestStop();
    Join();
  }

  // Appends what has arrived of the oldest message to out. Returns 2 when this finishes the
  // message, 1 for a part of it, 0 for nothing new, and -1 once after a message was cut short. A
  // 100-byte message taken at 60 bytes gives 1, and the call after its completion appends the
  // other 40 and gives 2.
  int Recv(std::vector<unsigned char>& out) {
    std::lock_guard<std::mutex> l(lock_.Native());
    if (headers_.empty()) {
      if (dropped_) {
        dropped_ = false;
        return -1;
      }
      return 0;
    }
    // Only the newest message can still be growing, so a front with another message behind it must
    // be complete.
    const bool complete = headers_.size() > 1 || !inProgress_;
    const std::size_t before = out.size();
    bodies_.MoveFrontInto(out);
    held_ -= out.size() - before;
    if (complete) {
      headers_.pop_front();
      ByteBlock b;
      bodies_.Pop(b);
      return 2;
    }
    return out.size() > before ? 1 : 0;
  }

  int Report(std::vector<Report>& reports) {
    std::lock_guard<std::mutex> l(lock_.Native());
    if (headers_.empty()) return 0;
    const bool front = headers_.size() == 1 && inProgress_;
    const std::uint32_t total = zzz_::ReadU32(headers_.front()->data() + 20);
    // A finished message reports its full length with block index -1, and one still arriving
    // reports the bytes so far with the current block. Both figures include the frame header.
    reports.push_back(MakeReport(connection_->GetSocket(), 0, front ? received_ : total, front ? blockIndex_ : -1,
                                 *headers_.front()));
    return 1;
  }

  bool Ended() const { return ended_.load(); }

  std::size_t Held() {
    std::lock_guard<std::mutex> l(lock_.Native());
    return held_;
  }

 protected:
  int Run() override {
    for (;;) {
      SleepMicro();
      if (IsStopRequested()) break;
      const ConnectionLimits limits = connection_->Limits();
      // Messages the caller has not taken yet: the peer waits (TCP holds it
      // back) instead of this cache growing without end.
      while (Held() >= limits.maxReceivedBytes && !IsStopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (IsStopRequested()) break;
      const int r = ReceiveFrame([this](unsigned char* b, int n) { return connection_->ReadExact(b, n); }, *this,
                                 connection_->GetRecvKey(), limits.maxFrameBytes);
      if (r > 0) continue;
      if (r == WS::kBadFrame)
        VTR::Core::DebugPrintF("VTR::WIN::SocketTCP: a frame from the peer was refused (bad or above %u bytes)\n",
                               static_cast<unsigned>(limits.maxFrameBytes));
      // In ReadExact these codes mean that the peer closed (-2) or that the socket's own event was
      // set (-4). The owner is told here on the receive thread, and the handle stays open until
      // Close or the destructor.
      if ((r == -2 || r == -4) && connection_->GetSocket() != INVALID_SOCKET) connection_->OnDisconnect(connection_);
      break;
    }
    // Set before the notice, so that a reader woken by it already finds Ended true.
    ended_ = true;
    connection_->NotifyArrival();  // the reader learns of the end at once
    return 0;
  }

 private:
  // Opens a new message; OnData then fills the body queued last. The length at offset 28 is read
  // unconditionally, so the header must describe at least one block.
  void OnHeader(const std::vector<unsigned char>& header, std::uint32_t total) override {
    std::lock_guard<std::mutex> l(lock_.Native());
    headers_.push_back(std::make_shared<std::vector<unsigned char>>(header));
    auto body = std::make_shared<std::vector<unsigned char>>();
    // Reserves at most 64 KiB whatever length the header announces; the body grows further only as
    // bytes really arrive.
    body->reserve(std::min<std::uint32_t>(total, 1u << 16));
    bodies_.Push(body, false);  // an empty block is always queued, never merged
    total_ = total;
    received_ = static_cast<std::uint32_t>(header.size());
    blockIndex_ = 0;
    blockEnd_ = received_ + zzz_::ReadU32(header.data() + 28);
    inProgress_ = true;
  }
  void OnData(const unsigned char* data, std::size_t size) override {
    std::lock_guard<std::mutex> l(lock_.Native());
    ByteBlock back = bodies_.Back();
    back->insert(back->end(), data, data + size);
    held_ += size;
    received_ += static_cast<std::uint32_t>(size);
    const auto& h = *headers_.back();
    const std::uint32_t n = zzz_::ReadU32(h.data() + 24);
    // A loop, because one piece of data may finish several blocks and a block may be empty. With a
    // 36-byte header and lengths 10 and 20, the first block ends at 46; when 46 bytes are in, the
    // index becomes 1 and the end 66. The index stays on the last block.
    while (received_ >= blockEnd_ && static_cast<std::uint32_t>(blockIndex_ + 1) < n) {
      ++blockIndex_;
      blockEnd_ += zzz_::ReadU32(h.data() + 28 + 4 * blockIndex_);
    }
  }
  void OnComplete() override {
    {
      std::lock_guard<std::mutex> l(lock_.Native());
      inProgress_ = false;
      total_ = 0;
      blockIndex_ = -1;
    }
    // Called after the lock is released, since the notice may call back into Recv, which takes the
    // same lock.
    connection_->NotifyArrival();
  }
  void OnAbort() override {
    std::lock_guard<std::mutex> l(lock_.Native());
    if (inProgress_ && !headers_.empty()) {
      // Part of it may already have been handed out: tell the caller.
      headers_.pop_back();
      // Takes off only what is still in the body; bytes already handed out were subtracted in
      // Recv.
      held_ -= VTR::Core::BlockSize(bodies_.Back());
      bodies_.PopBack();
      dropped_ = true;
    }
    inProgress_ = false;
    total_ = 0;
    blockIndex_ = -1;
  }

  SocketTCP* connection_;
  // Counts from the start of the frame, header included, as blockEnd_ does; the two can therefore
  // be compared directly.
  std::uint32_t received_ = 0;
  std::uint32_t total_ = 0;
  std::uint32_t blockEnd_ = 0;
  std::deque<ByteBlock> headers_;
  VTR::Core::MessageBlockQueue bodies_;
  int blockIndex_ = -1;
  bool inProgress_ = false;
  bool dropped_ = false;
  std::size_t held_ = 0;  // bytes of the queued bodies
  std::atomic<bool> ended_{false};
  Lock lock_;
};

class SocketTCP::ThreadSend : public VTR::Core::ThreadEx {
 public:
  explicit ThreadSend(SocketTCP* connection) : connection_(connection), blocks_(nullptr) {}
  // The thread uses the members below, so it must be joined before they are destroyed.
  ~ThreadSend() override {
    RequestStop();
    Join();
  }

  // Queues a message; returns its id, -1 when it holds no byte, -2 when
  // the stream is cut or stopping (a message queued then would never leave),
  // -3 when it would take the queue past maxQueued bytes.
  int AddToSendCache(const ByteBlock* blocks, int count, std::size_t maxQueued) {
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < count; ++i) lengths.push_back(static_cast<std::uint32_t>(VTR::Core::BlockSize(blocks[i])));
    // Not the chunk lock: the send thread holds it while a flush waits for
    // the peer to read, and a caller must never wait for the peer. The idle
    // check of Run takes both cache locks too, so a message queued now is
    // seen by the running thread or finds it ended.
    VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
    // Checked under the lock that DropAll takes after a failed send.
    if (connection_->IsSendBroken() || IsStopRequested()) return -2;
    const std::uint32_t id = MessageCounter().fetch_add(1);
    std::vector<unsigned char> header = BuildFrameHeader(id, lengths);
    if (header.empty()) return -1;
    const std::size_t total = zzz_::ReadU32(header.data() + 20);
    // The bound counts whole frames, headers included, and may be reached exactly: with 900 bytes
    // queued and a limit of 1000, a 100-byte frame is taken and a 101-byte frame refused.
    if (queued_ + total > maxQueued) return -3;
    queued_ += total;
    headers_.push_back(std::make_shared<std::vector<unsigned char>>(std::move(header)));
    // Empty blocks keep their zero length in the header but are not queued; SendPending gathers
    // blocks by byte count and does not miss them.
    for (int i = 0; i < count; ++i)
      if (VTR::Core::BlockSize(blocks[i]) > 0) blocks_.Push(blocks[i], false);
    if (running_.load() == 0 && !IsStopRequested()) {
      // The thread has never run or is at its end, and an ended thread must be joined before it
      // can start again. Joining under the cache locks does not block, because Run takes no
      // further lock after setting running_ to 0.
      Join();
      running_ = 1;
      if (!Start()) running_ = 0;
    }
    Nudge();
    // The top bit is cleared so that an id cannot be mistaken for a negative error code:
    // 0x80000001 is returned as 1. IsQueued applies the same mask.
    return static_cast<int>(id & 0x7fffffff);
  }

  // Ends the thread for good. A restart by AddToSendCache happens under the
  // cache locks, so after the stop request nothing restarts it.
  void Stop() {
    {
      VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
      RequestStop();
    }
    // Joined outside the cache locks, because the thread may need them to finish its current
    // round.
    Join();
  }

  // The nudge is needed because the thread may be asleep on the condition variable for up to three
  // seconds; the flag alone would not wake it.
  void RequestStop() override {
    VTR::Core::ThreadEx::RequestStop();
    Nudge();
  }

  // A header stays queued while its frame is being written. It leaves when the whole frame has
  // been handed to the socket, or when DropAll clears the queue.
  bool IsQueued(int id) {
    VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
    for (const ByteBlock& h : headers_)
      if (static_cast<int>(zzz_::ReadU32(h->data() + 16) & 0x7fffffff) == id) return true;
    return false;
  }

  int Report(std::vector<Report>& reports) {
    VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
    if (headers_.empty()) return 0;
    const auto& h = *headers_.front();
    reports.push_back(
        MakeReport(connection_->GetSocket(), zzz_::ReadU32(h.data() + 20), sent_, sending_ ? blockIndex_ : -1, h));
    return 1;
  }

  void DropAll() {
    VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
    headers_.clear();
    blocks_.Clear();
    queued_ = 0;
  }

  std::size_t Queued() {
    VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
    return queued_;
  }

 protected:
  int Run() override {
    // Three seconds without sending end the thread. Each round that sent something starts the
    // period anew.
    std::int64_t idleLimit = NowNs() + 3'000'000'000LL;
    while (!IsStopRequested()) {
      if (SendPending() > 0) idleLimit = NowNs() + 3'000'000'000LL;
      {
        // Sleeps until a message is queued, a stop, or the idle limit.
        std::unique_lock<std::mutex> l(wakeMutex_);
        const auto limit = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(idleLimit));
        wake_.wait_until(l, limit, [this] { return pending_ || IsStopRequested(); });
        pending_ = false;
      }
      VTR::Core::MultiLock<Lock, Lock, Lock> all(cacheLock_, cacheLock2_, chunkLock_);
      if (NowNs() >= idleLimit || connection_->IsSendBroken()) {
        running_ = 0;
        return 0;
      }
    }
    running_ = 0;
    return 0;
  }

 private:
  // Sends every queued message; returns the bytes sent, or 0 after a
  // failure (then the stream is cut and the queue dropped).
  int SendPending() {
    int total = 0;
    for (;;) {
      ByteBlock header;
      std::vector<ByteBlock> parts;
      {
        VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
        if (headers_.empty()) {
          blocks_.Clear();
          return total;
        }
        if (blocks_.Empty()) return total;
        header = headers_.front();
        const std::uint32_t n = zzz_::ReadU32(header->data() + 24);
        std::uint64_t want = zzz_::ReadU32(header->data() + 20) - WS::HeaderBytes(n);
        // Gathers the blocks of this one frame by payload bytes. For blocks of 10 and 20 bytes,
        // want goes from 30 to 20 to 0 and two parts are taken; blocks of the next message stay
        // queued.
        while (want > 0 && !blocks_.Empty()) {
          ByteBlock b;
          blocks_.Pop(b);
          want -= std::min<std::uint64_t>(want, VTR::Core::BlockSize(b));
          parts.push_back(std::move(b));
        }
        sending_ = 1;
        sent_ = 0;
        blockIndex_ = 0;
      }
      // The transform works in place, while IsQueued and Report go on reading the queued header in
      // plain form, so a copy is transformed.
      std::vector<unsigned char> copy = *header;
      KeyTransformForward(copy.data(), WS::kKeyedHeaderBytes, connection_->GetSendKey());
      bool ok = connection_->SendAll(copy.data(), static_cast<int>(copy.size()), &sent_) > 0;
      if (ok) {
        std::lock_guard<std::mutex> l(chunkLock_.Native());
        writer_.SetKey(connection_->GetSendKey());
        const ChunkWriter::SendFn send = [this](const unsigned char* d, int n) {
          return connection_->SendAll(d, n, &sent_);
        };
        for (const ByteBlock& b : parts) {
          if (writer_.Feed(b->data(), b->size(), send) < 0) {
            ok = false;
            break;
          }
          ++blockIndex_;
        }
        // Sends what the writer still holds, so that the frame is complete on the wire before its
        // header leaves the queue.
        if (ok && writer_.Flush(send) < 0) ok = false;
        writer_.Reset();
      }
      if (!ok) {
        // Part of the frame may be on the wire: the peer cannot find the next
        // frame's start, so nothing more is sent on this stream.
        connection_->MarkSendBroken();
        DropAll();
        sending_ = 0;
        blockIndex_ = -1;
        return 0;
      }
      {
        VTR::Core::MultiLock<Lock, Lock> both(cacheLock_, cacheLock2_);
        // The subtraction is clamped at zero, as queued_ is unsigned and would otherwise wrap to a
        // huge value that blocks further messages.
        queued_ -= std::min<std::size_t>(queued_, zzz_::ReadU32(header->data() + 20));
        if (!headers_.empty() && headers_.front() == header) headers_.pop_front();
        sending_ = 0;
        blockIndex_ = -1;
      }
      // Adds the header's size only; Run asks just whether the result is above zero.
      total += static_cast<int>(copy.size());
    }
  }

  // The flag is set under the mutex the sleeper checks it with, so a wake-up that comes just
  // before the wait begins is not lost.
  void Nudge() {
    {
      std::lock_guard<std::mutex> l(wakeMutex_);
      pending_ = true;
    }
    wake_.notify_all();
  }

  SocketTCP* connection_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool pending_ = false;  // a message was queued since the thread last looked
  ChunkWriter writer_;
  std::deque<ByteBlock> headers_;
  VTR::Core::MessageBlockQueue blocks_;
  std::uint64_t sent_ = 0;
  std::size_t queued_ = 0;  // frame bytes of the queued messages
  int sending_ = 0;
  int blockIndex_ = -1;
  // 1 from just before Start until Run is about to return. AddToSendCache reads it to decide
  // whether the thread must be started again.
  std::atomic<int> running_{0};
  Lock cacheLock_;
  Lock cacheLock2_;
  Lock chunkLock_;
};

// ---------------------------------------------------------------- SocketTCP

SocketTCP::SocketTCP(const char* host, const char* service, Socket_i_* owner) : SocketBase(host, service, owner) {}

SocketTCP::SocketTCP(SOCKET s, const void* address, int addressLength, Socket_i_* owner)
    : SocketBase(s, address, addressLength, owner) {}

// Joins the threads first, since they use this object through a plain pointer. Unlike Close, it
// does not tell the owner.
SocketTCP::~SocketTCP() {
  StopThreads();
  SOCKET s = socket_.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) {
    shutdown(s, SD_BOTH);
    closesocket(s);
  }
}

// Must be called from a thread other than the two it joins. closing_ is set before threadMutex_ is
// taken: StartReceiving either sees it and refuses, or has already stored its thread, which is
// then found here.
void SocketTCP::StopThreads() {
  closing_ = true;
  SetSocketEvent();
  // Close may come from the caller and from the server's accept thread at
  // once: a thread must be joined once only.
  std::lock_guard<std::mutex> stopping(stopMutex_);
  std::shared_ptr<ThreadRecv> r;
  std::shared_ptr<ThreadSend> s;
  {
    // Only the pointers are copied under this mutex. Joining while holding it could deadlock, as
    // an arrival notice on the receive thread may call Recv, which needs it.
    std::lock_guard<std::mutex> l(threadMutex_);
    r = recvThread_;
    s = sendThread_;
  }
  if (r) {
    r->RequestStop();
    r->Join();
  }
  if (s) s->Stop();
}

// Works once per connection: recvThread_ stays set after the thread has ended, so a later call
// returns false.
bool SocketTCP::StartReceiving() {
  std::lock_guard<std::mutex> l(threadMutex_);
  if (recvThread_ || closing_.load() || socket_.load() == INVALID_SOCKET) return false;
  recvThread_ = std::make_shared<ThreadRecv>(this);
  return recvThread_->Start();
}

void SocketTCP::SetLimits(const ConnectionLimits& limits) {
  std::lock_guard<std::mutex> l(limitsMutex_);
  limits_ = limits;
  const SOCKET s = socket_.load();
  // A size of zero or less leaves the system's send buffer alone. A refused size is only logged,
  // and the other limits apply all the same.
  if (limits.socketSendBufferBytes > 0 && s != INVALID_SOCKET) {
    const int size = limits.socketSendBufferBytes;
    if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size) != 0)
      VTR::Core::DebugPrintF("VTR::WIN::SocketTCP::SetLimits() : the send buffer stays the system's (error %d)\n",
                             WSAGetLastError());
  }
}

ConnectionLimits SocketTCP::Limits() const {
  std::lock_guard<std::mutex> l(limitsMutex_);
  return limits_;
}

// Adds received bytes not yet taken and frame bytes not yet sent. The copied pointers keep both
// thread objects alive after the mutex is released.
std::size_t SocketTCP::HeldBytes() const {
  auto* self = const_cast<SocketTCP*>(this);
  std::shared_ptr<ThreadRecv> r;
  std::shared_ptr<ThreadSend> s;
  {
    std::lock_guard<std::mutex> l(self->threadMutex_);
    r = recvThread_;
    s = sendThread_;
  }
  return (r ? r->Held() : 0) + (s ? s->Queued() : 0);
}

bool SocketTCP::IsReceiveEnded() const {
  auto* self = const_cast<SocketTCP*>(this);
  std::lock_guard<std::mutex> l(self->threadMutex_);
  return recvThread_ && recvThread_->Ended();
}

int SocketTCP::Send(const std::vector<unsigned char>& data, std::int64_t deadlineNs, int* idOut) {
  return Send(data.empty() ? nullptr : data.data(), data.size(), deadlineNs, idOut);
}

// Queues a copy of the data, then polls until the message has left the queue or deadlineNs is
// reached. A deadline already past, such as 0, means queue and return at once, with kSendQueued if
// the message is still waiting. Empty data returns 0 and leaves the id at -1.
int SocketTCP::Send(const void* data, std::size_t size, std::int64_t deadlineNs, int* idOut) {
  if (idOut) *idOut = -1;
  if (size == 0 || data == nullptr) return 0;
  if (size > WS::kMaxTotal - WS::HeaderBytes(1)) return kNotSupported;
  if (sendBroken_.load() || closing_.load() || socket_.load() == INVALID_SOCKET) return kSendQueued;
  ByteBlock block = std::make_shared<std::vector<unsigned char>>(static_cast<const unsigned char*>(data),
                                                                 static_cast<const unsigned char*>(data) + size);
  std::shared_ptr<ThreadSend> thread;
  {
    std::lock_guard<std::mutex> l(threadMutex_);
    if (!sendThread_) sendThread_ = std::make_shared<ThreadSend>(this);
    thread = sendThread_;
  }
  const int id = thread->AddToSendCache(&block, 1, Limits().maxSendQueueBytes);
  if (id == -2) return kSendQueued;
  if (id == -3) {
    // The peer does not read: cut it off rather than hold its messages
    // without end. Its receive thread sees the end, and its owner drops it.
    VTR::Core::DebugPrintF("VTR::WIN::SocketTCP::Send() : the peer does not read, %zu bytes queued: disconnected\n",
                           thread->Queued());
    // The send thread drops the queue itself when its send fails (the
    // queue is its own while it sends).
    MarkSendBroken();
    const SOCKET s = socket_.load();
    if (s != INVALID_SOCKET) shutdown(s, SD_BOTH);
    // Wakes a send thread that is waiting for room in the socket's buffer; its SendAll then
    // returns 0 and it drops the queue.
    SetSocketEvent();
    return kSendQueued;
  }
  if (idOut) *idOut = id;
  if (id < 0) return 0;
  for (;;) {
    if (thread->IsStopRequested()) return kSendQueued;
    const bool found = thread->IsQueued(id);
    if (NowNs() >= deadlineNs) return found ? kSendQueued : 0;
    if (!found) return 0;
    SleepMicro();
  }
}

int SocketTCP::Recv(std::vector<unsigned char>& out, int /*timeout*/) {
  try {
    std::shared_ptr<ThreadRecv> r;
    {
      std::lock_guard<std::mutex> l(threadMutex_);
      r = recvThread_;
    }
    if (!r) return 0;
    const int state = r->Recv(out);
    if (state != 0) {
      const std::size_t n = std::min<std::size_t>(out.size(), 256);
      std::string text(reinterpret_cast<const char*>(out.data()), n);
      // Cuts the traced text at its first zero byte, so "AB", a zero and "CD" is traced as "AB".
      // The text starts at the beginning of out, which may hold bytes from earlier calls.
      text = text.c_str();
      VTR::Core::TraceA("VTR::WIN::SocketTCP::Recv", "%s\n", text.c_str());
    }
    return state;
  } catch (...) {
    return kNotSupported;
  }
}

int SocketTCP::GetRecvReport(std::vector<Report>& reports) {
  std::shared_ptr<ThreadRecv> r;
  {
    std::lock_guard<std::mutex> l(threadMutex_);
    r = recvThread_;
  }
  return r ? r->Report(reports) : 0;
}

int SocketTCP::GetSendReport(std::vector<Report>& reports) {
  std::shared_ptr<ThreadSend> s;
  {
    std::lock_guard<std::mutex> l(threadMutex_);
    s = sendThread_;
  }
  return s ? s->Report(reports) : 0;
}

int SocketTCP::Close() {
  if (socket_.load() == INVALID_SOCKET) return 0;
  // The threads end before the handle is closed; otherwise one could go on using a handle number
  // the system has already given to another socket.
  StopThreads();
  return SocketBase::Close();
}

void SocketTCP::SetArrivalNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> l(noticeMutex_);
  notice_ = std::move(notice);
}

void SocketTCP::NotifyArrival() {
  // The notice is copied and called without the lock, so it may itself call SetArrivalNotice.
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> l(noticeMutex_);
    notice = notice_;
  }
  if (notice) notice();
}

// Returns size once the buffer is full. Otherwise it returns -1 for an error, -2 when the peer
// closed, -3 when a wait brought no event and -4 when the socket's own event was set; bytes read
// before that are not reported.
int SocketTCP::ReadExact(unsigned char* buffer, int size) {
  int got = 0;
  while (got < size) {
    const SOCKET s = socket_.load();
    if (s == INVALID_SOCKET) return -1;
    const int n = recv(s, reinterpret_cast<char*>(buffer + got), size - got, 0);
    if (n > 0) {
      got += n;
      continue;
    }
    if (n == 0) return -2;
    const int err = WSAGetLastError();
    if (err != WSAEWOULDBLOCK) {
      zzz_::OutputLastErrorMessage_(err);
      return -1;
    }
    WaitRecord w;
    w.requested = FD_READ | FD_CLOSE;
    if (WaitEvents(w) == -1) return -1;
    if (w.result == -1) return -4;
    if (w.result == 0) return -3;
    // Only a close without readable data ends the reading. If FD_READ came with it, the loop goes
    // on and takes the remaining bytes first.
    if (w.result == FD_CLOSE) return -2;
  }
  return got;
}

// Returns the number of bytes sent, 0 when the peer closed or the wait was ended or timed out, and
// -1 for an error. A size of 0 also gives 0, which the header send in SendPending counts as a
// failure.
int SocketTCP::SendAll(const unsigned char* data, int size, std::uint64_t* counter) {
  int total = 0;
  while (size > 0) {
    const SOCKET s = socket_.load();
    if (s == INVALID_SOCKET) return -1;
    const int n = send(s, reinterpret_cast<const char*>(data), size, 0);
    if (n > 0) {
      data += n;
      size -= n;
      total += n;
      // Raised after each piece, so that a report taken during a long send shows its progress.
      if (counter) *counter += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return 0;
    const int err = WSAGetLastError();
    if (err != WSAEWOULDBLOCK) {
      zzz_::OutputLastErrorMessage_(err);
      return -1;
    }
    WaitRecord w;
    w.requested = FD_WRITE | FD_CLOSE;
    if (WaitEvents(w) == -1) return -1;
    if (w.result <= 0 || w.result == FD_CLOSE) return 0;
    if (!(w.result & FD_WRITE)) return -1;
  }
  return total;
}

}  // namespace VTR::WIN

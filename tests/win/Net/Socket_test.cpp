// Connections over loopback: a server and clients exchanging messages,
// partial arrival, peers that go away, hostile peers.
#include "platform/kernel.h"
#include "win/Net/VTR_WIN_WS_Base.h"
#include "win/Net/VTR_WIN_WS_Client.h"
#include "win/Net/VTR_WIN_WS_Server.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

using namespace VTR::WIN;

namespace {

WinSock& Sockets() {
  static WinSock ws(2, 0, L"zlib.dll");
  return ws;
}

std::int64_t In(int ms) { return NowNs() + static_cast<std::int64_t>(ms) * 1'000'000; }

// Polls until cond holds or about 10 s have passed.
template <typename F>
bool WaitFor(F cond) {
  for (int i = 0; i < 10000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

std::unique_ptr<Server> MakeServer() {
  Sockets();
  return std::make_unique<Server>(0, 5, "127.0.0.1");
}

std::string PortOf(Server& s) { return std::to_string(s.LocalPort()); }

// A plain blocking socket connected to the server, for writing raw bytes.
struct RawPeer {
  int fd = -1;
  explicit RawPeer(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  ~RawPeer() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void Write(const std::vector<unsigned char>& b, std::size_t from, std::size_t n) {
    ASSERT_EQ(::write(fd, b.data() + from, n), static_cast<ssize_t>(n));
  }
};

std::vector<unsigned char> FrameOf(const std::vector<unsigned char>& data) {
  auto wire = BuildFrameHeader(1, {static_cast<std::uint32_t>(data.size())});
  ChunkWriter w;
  ChunkWriter::SendFn send = [&](const unsigned char* d, int n) {
    wire.insert(wire.end(), d, d + n);
    return n;
  };
  w.Feed(data.data(), data.size(), send);
  w.Flush(send);
  return wire;
}

std::vector<unsigned char> Message(int i, std::mt19937& g) {
  // Sizes from a few bytes to several chunks; some compress, some do not.
  const std::size_t n = (i % 97 == 0) ? 13000 : 4 + g() % 900;
  std::vector<unsigned char> v(n);
  std::memcpy(v.data(), &i, 4);
  for (std::size_t k = 4; k < n; ++k)
    v[k] = (i % 2) ? static_cast<unsigned char>(g()) : static_cast<unsigned char>(k % 7);
  return v;
}

}  // namespace

TEST(Socket, ThousandMessagesFromClientToServerInOrder) {
  auto server = MakeServer();
  ClientTCP client("127.0.0.1", PortOf(*server).c_str());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));

  std::thread sender([&] {
    std::mt19937 g(5);
    for (int i = 0; i < 1000; ++i) {
      auto m = Message(i, g);
      int id = -2;
      int r = client.Send(m, In(5000), &id);
      EXPECT_EQ(r, 0);
      EXPECT_GE(id, 0);
    }
  });
  std::mt19937 g(5);
  std::map<SOCKET, std::vector<unsigned char>> buffers;
  int got = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got < 1000 && std::chrono::steady_clock::now() < until) {
    std::vector<Report> reports;
    if (server->GetRecvReport(reports) == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      continue;
    }
    for (const Report& r : reports) {
      const SOCKET s = zzz_::ReadU32(r->data());
      auto c = server->Find(s);
      ASSERT_TRUE(c);
      auto& buf = buffers[s];
      const int state = c->Recv(buf, 0);
      if (state == 2) {
        auto want = Message(got, g);
        ASSERT_EQ(buf, want) << "message " << got;
        buf.clear();
        ++got;
      }
    }
  }
  sender.join();
  EXPECT_EQ(got, 1000);
}

TEST(Socket, PartialArrivalIsHandedOutInPiecesThenWhole) {
  auto server = MakeServer();
  RawPeer peer(server->LocalPort());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto c = server->Connections()[0];
  std::vector<unsigned char> data(20000);
  std::mt19937 g(1);
  for (auto& b : data) b = static_cast<unsigned char>(g());
  auto wire = FrameOf(data);

  std::vector<unsigned char> out;
  // Header and the first chunk: part of the message is there.
  const std::size_t firstChunk = 32 + 2 + 5758;
  peer.Write(wire, 0, firstChunk);
  ASSERT_TRUE(WaitFor([&] {
    std::vector<Report> rs;
    return c->GetRecvReport(rs) == 1 && zzz_::ReadU32(rs[0]->data() + 8) >= 32 + 5758;
  }));
  EXPECT_EQ(c->Recv(out, 0), 1);
  EXPECT_EQ(out.size(), 5758u);
  EXPECT_EQ(c->Recv(out, 0), 0);  // nothing new yet
  // The rest in odd pieces.
  for (std::size_t at = firstChunk; at < wire.size(); at += 777)
    peer.Write(wire, at, std::min<std::size_t>(777, wire.size() - at));
  int state = 0;
  ASSERT_TRUE(WaitFor([&] {
    state = c->Recv(out, 0);
    return state == 2;
  }));
  EXPECT_EQ(out, data);
  EXPECT_EQ(c->Recv(out, 0), 0);
}

TEST(Socket, TwoCompleteMessagesComeOutOldestFirst) {
  auto server = MakeServer();
  RawPeer peer(server->LocalPort());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto c = server->Connections()[0];
  std::vector<unsigned char> a(50, 'a'), b(60, 'b');
  auto wa = FrameOf(a), wb = FrameOf(b);
  peer.Write(wa, 0, wa.size());
  peer.Write(wb, 0, wb.size());
  std::vector<unsigned char> out;
  ASSERT_TRUE(WaitFor([&] { return c->Recv(out, 0) == 2; }));
  EXPECT_EQ(out, a);
  out.clear();
  ASSERT_TRUE(WaitFor([&] { return c->Recv(out, 0) == 2; }));
  EXPECT_EQ(out, b);
}

TEST(Socket, PeerClosingMidMessageDropsItAndTheConnection) {
  auto server = MakeServer();
  auto peer = std::make_unique<RawPeer>(server->LocalPort());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto c = server->Connections()[0];
  const SOCKET handle = c->GetSocket();
  std::vector<unsigned char> data(9000, 'q');
  auto wire = FrameOf(std::vector<unsigned char>(9000, 0));
  // Stored chunks so that the first one can arrive alone.
  wire = BuildFrameHeader(1, {9000});
  ChunkWriter w;
  auto saved = zzz_::ZlibCompress2().exchange(nullptr);
  ChunkWriter::SendFn send = [&](const unsigned char* d, int n) {
    wire.insert(wire.end(), d, d + n);
    return n;
  };
  w.Feed(data.data(), data.size(), send);
  w.Flush(send);
  zzz_::ZlibCompress2().store(saved);
  peer->Write(wire, 0, 32 + 2 + 5758 + 100);
  std::vector<unsigned char> out;
  ASSERT_TRUE(WaitFor([&] { return c->Recv(out, 0) == 1; }));
  peer->Close();
  // The caller hears that its partial bytes belong to a dropped message.
  int state = 0;
  ASSERT_TRUE(WaitFor([&] {
    state = c->Recv(out, 0);
    return state != 0;
  }));
  EXPECT_EQ(state, -1);
  EXPECT_TRUE(WaitFor([&] { return c->IsReceiveEnded(); }));
  c.reset();
  // The next report pass closes and forgets it, and names its handle.
  std::vector<Report> rs;
  EXPECT_EQ(server->GetRecvReport(rs), 0);
  EXPECT_TRUE(server->Connections().empty());
  auto dropped = server->TakeDroppedHandles();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], handle);
  // The server still accepts and serves new peers.
  ClientTCP again("127.0.0.1", PortOf(*server).c_str());
  EXPECT_EQ(again.Send(std::vector<unsigned char>{'h', 'i'}, In(5000), nullptr), 0);
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto c2 = server->Connections()[0];
  out.clear();
  ASSERT_TRUE(WaitFor([&] { return c2->Recv(out, 0) == 2; }));
  EXPECT_EQ(out, (std::vector<unsigned char>{'h', 'i'}));
}

TEST(Socket, HostilePeersLoseOnlyTheirOwnConnection) {
  auto server = MakeServer();
  ClientTCP good("127.0.0.1", PortOf(*server).c_str());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  const std::vector<std::vector<unsigned char>> attacks = {
      std::vector<unsigned char>(64, 'X'),  // no signature
      [] {
        auto h = BuildFrameHeader(1, {10});
        h[24] = 0;
        return h;
      }(),  // no blocks
      [] {
        auto h = BuildFrameHeader(1, {10});
        h.push_back(1);
        h.push_back(0);
        return h;
      }(),  // word 1
  };
  for (const auto& a : attacks) {
    server->TakeDroppedHandles();
    RawPeer bad(server->LocalPort());
    bad.Write(a, 0, a.size());
    // The bad connection ends; the accept thread may already have dropped it.
    ASSERT_TRUE(WaitFor([&] {
      for (auto& c : server->Connections())
        if (c->IsReceiveEnded()) return true;
      return !server->TakeDroppedHandles().empty();
    }));
    std::vector<Report> rs;
    server->GetRecvReport(rs);
    EXPECT_EQ(server->Connections().size(), 1u);
  }
  EXPECT_EQ(good.Send(std::vector<unsigned char>(100, 'g'), In(5000), nullptr), 0);
  std::vector<unsigned char> out;
  ASSERT_TRUE(WaitFor([&] { return server->Connections()[0]->Recv(out, 0) == 2; }));
  EXPECT_EQ(out, std::vector<unsigned char>(100, 'g'));
}

TEST(Socket, ServerToReceivingClientAndKeys) {
  auto server = MakeServer();
  server->SetSendKey("grid key");
  server->SetRecvKey("grid key");
  // Keys are set before receiving starts: a frame read already waits with
  // the key it began with.
  ClientTCP client("127.0.0.1", PortOf(*server).c_str());
  client.SetSendKey("grid key");
  client.SetRecvKey("grid key");
  ASSERT_TRUE(client.StartReceiving());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto c = server->Connections()[0];
  for (int i = 0; i < 20; ++i) {
    std::vector<unsigned char> m(100 + i * 500, static_cast<unsigned char>(i));
    EXPECT_EQ(c->Send(m, In(5000), nullptr), 0);
    std::vector<unsigned char> out;
    ASSERT_TRUE(WaitFor([&] { return client.Recv(out, 0) == 2; }));
    EXPECT_EQ(out, m);
    out.clear();
    EXPECT_EQ(client.Send(m, In(5000), nullptr), 0);
    ASSERT_TRUE(WaitFor([&] {
      int r = c->Recv(out, 0);
      return r == 2;
    }));
    EXPECT_EQ(out, m);
  }
}

TEST(Socket, SendEdgeCases) {
  auto server = MakeServer();
  ClientTCP client("127.0.0.1", PortOf(*server).c_str());
  int id = 5;
  EXPECT_EQ(client.Send(nullptr, 0, In(1000), &id), 0);
  EXPECT_EQ(id, -1);
  // A deadline of now returns at once: queued or gone.
  const int r = client.Send(std::vector<unsigned char>(50000, 1), NowNs(), &id);
  EXPECT_TRUE(r == 0 || r == kSendQueued);
  EXPECT_GE(id, 0);
  // The server's message slots do not apply.
  EXPECT_EQ(server->Send(std::vector<unsigned char>{1}, In(10), nullptr), kNotSupported);
  std::vector<unsigned char> out;
  EXPECT_EQ(server->Recv(out, 0), kNotSupported);
  std::vector<Report> rs;
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return server->GetRecvReport(rs) == 1; }));
  EXPECT_EQ(zzz_::ReadU32(rs[0]->data() + 4), 0u);       // receive reports carry no total
  EXPECT_EQ(zzz_::ReadU32(rs[0]->data() + 20), 1u);      // n
  EXPECT_EQ(zzz_::ReadU32(rs[0]->data() + 24), 50000u);  // block length
}

TEST(Socket, ConnectAndBindFailuresThrow) {
  Sockets();
  int port;
  {
    Server s(0, 5, "127.0.0.1");
    port = s.LocalPort();
    // A second server on the same port fails to bind.
    EXPECT_THROW(Server(port, 5, "127.0.0.1"), VTR::Core::ExceptionCode<std::exception>);
  }
  // Nobody listens there any more.
  try {
    ClientTCP c("127.0.0.1", std::to_string(port).c_str());
    ADD_FAILURE() << "connected to a closed port";
  } catch (const VTR::Core::ExceptionCode<std::exception>& e) {
    EXPECT_EQ(e.Code(), static_cast<std::uint64_t>(WSAECONNREFUSED));
    EXPECT_NE(std::string(e.what()).find("VTR::WIN::ClientTCP() error [ host=127.0.0.1 ]"), std::string::npos);
  }
  EXPECT_THROW(ClientTCP("no.such.host.invalid", "1"), int);
}

TEST(Socket, DefaultServerListensOnLoopbackOnly) {
  Sockets();
  Server s(0, 5);
  sockaddr_storage a;
  int len = sizeof a;
  ASSERT_EQ(getsockname(s.GetSocket(), reinterpret_cast<sockaddr*>(&a), &len), 0);
  if (a.ss_family == AF_INET)
    EXPECT_EQ(ntohl(reinterpret_cast<sockaddr_in*>(&a)->sin_addr.s_addr), INADDR_LOOPBACK);
  else
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr));
}

TEST(Socket, MissingLibraryThrowsAndLeavesSocketsUsable) {
  EXPECT_THROW(WinSock(2, 0, L"no_such_library.dll"), VTR::Core::Exception<std::exception>);
  EXPECT_THROW(WinSock(0, 1, nullptr), int);
  WinSock plain(2, 0, nullptr);
}

TEST(Socket, DestroyingAConnectionClosesItsSocket) {
  auto server = MakeServer();
  // Client side: the server sees the stream end once the client is gone.
  auto client = std::make_unique<ClientTCP>("127.0.0.1", PortOf(*server).c_str(), nullptr, true);
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  auto accepted = server->Connections()[0];
  client.reset();
  EXPECT_TRUE(WaitFor([&] { return accepted->IsReceiveEnded(); }));
  accepted.reset();
  std::vector<Report> rs;
  server->GetRecvReport(rs);
  EXPECT_TRUE(server->Connections().empty());

  // Server side: dropping the accepted connection ends the client's stream.
  ClientTCP second("127.0.0.1", PortOf(*server).c_str(), nullptr, true);
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  server.reset();
  EXPECT_TRUE(WaitFor([&] { return second.IsReceiveEnded(); }));
}

TEST(Socket, AFailedSendCutsTheStreamInsteadOfResending) {
  auto server = MakeServer();
  ClientTCP client("127.0.0.1", PortOf(*server).c_str());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  // The server end goes away with unread data pending, so the client's
  // later sends fail.
  server->Connections()[0]->Close();
  std::mt19937 g(9);
  std::vector<unsigned char> m(20000);
  for (auto& b : m) b = static_cast<unsigned char>(g());
  ASSERT_TRUE(WaitFor([&] {
    client.Send(m, NowNs(), nullptr);
    return client.IsSendBroken();
  }));
  // Part of a frame may be on the wire: nothing is sent after it, not even
  // the same frame from its header again.
  int id = 0;
  EXPECT_EQ(client.Send(m, In(1000), &id), kSendQueued);
  EXPECT_EQ(id, -1);
  std::vector<Report> rs;
  EXPECT_TRUE(WaitFor([&] { return client.GetSendReport(rs) == 0; }));  // the queue is dropped
}

TEST(Socket, APeerThatNeverAnswersTimesTheConnectOut) {
  Sockets();
  // A listener whose accept queue is full drops further connection
  // requests without an answer.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string port = std::to_string(ntohs(a.sin_port));
  const auto start = std::chrono::steady_clock::now();
  try {
    ClientTCP c("127.0.0.1", port.c_str(), nullptr, false, 300);
    ADD_FAILURE() << "connected to a full listener";
  } catch (const VTR::Core::ExceptionCode<std::exception>& e) {
    EXPECT_EQ(e.Code(), static_cast<std::uint64_t>(WSAETIMEDOUT));
  }
  // Far below the system's own connect time-out of minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  for (int f : fillers) ::close(f);
  ::close(listener);
}

TEST(Socket, ClosingFromTwoThreadsWhileSendingEndsCleanly) {
  auto server = MakeServer();
  const std::vector<unsigned char> m(3000, 'c');
  for (int i = 0; i < 50; ++i) {
    ClientTCP client("127.0.0.1", PortOf(*server).c_str(), nullptr, true);
    ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
    auto c = server->Connections()[0];
    // One thread keeps sending (restarting the send thread), two close.
    std::atomic<bool> go{false};
    std::thread sender([&] {
      while (!go.load()) std::this_thread::yield();
      for (int k = 0; k < 20; ++k) c->Send(m, NowNs(), nullptr);
    });
    std::thread closer([&] {
      while (!go.load()) std::this_thread::yield();
      c->Close();
    });
    go = true;
    c->Close();
    closer.join();
    sender.join();
    EXPECT_EQ(c->GetSocket(), INVALID_SOCKET);
    EXPECT_EQ(c->Send(m, In(100), nullptr), kSendQueued);
    c.reset();
    std::vector<Report> rs;
    ASSERT_TRUE(WaitFor([&] {
      server->GetRecvReport(rs);
      return server->Connections().empty();
    }));
  }
}

// The server's bounds: connections past the count are closed at once; a
// peer's messages that nobody takes stop its reading at the bound (and all
// arrive once taken); a frame above the bound ends the connection; a peer
// that does not read is cut off when its send queue would pass the bound.
TEST(Socket, LimitsBoundWhatAPeerHolds) {
  auto server = MakeServer();
  ConnectionLimits limits;
  limits.maxFrameBytes = 1024;
  limits.maxReceivedBytes = 4096;
  limits.maxSendQueueBytes = 8192;
  limits.socketSendBufferBytes = 16384;
  server->SetLimits(2, limits);
  ClientTCP a("127.0.0.1", PortOf(*server).c_str());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 1; }));
  std::shared_ptr<SocketTCP> fromA = server->Connections()[0];
  ClientTCP b("127.0.0.1", PortOf(*server).c_str());
  ASSERT_TRUE(WaitFor([&] { return server->Connections().size() == 2; }));
  {
    RawPeer third(server->LocalPort());
    unsigned char byte;
    EXPECT_EQ(::read(third.fd, &byte, 1), 0);  // closed by the server
    EXPECT_EQ(server->Connections().size(), 2u);
  }

  // 100 messages of 500 bytes, none taken: the connection holds no more
  // than the bound and one frame.
  std::thread sender([&] {
    for (int i = 0; i < 100; ++i) {
      std::vector<unsigned char> m(500, static_cast<unsigned char>(i));
      EXPECT_EQ(a.Send(m, In(20000), nullptr), 0) << i;
    }
  });
  ASSERT_TRUE(WaitFor([&] { return fromA->HeldBytes() >= limits.maxReceivedBytes; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(fromA->HeldBytes(), limits.maxReceivedBytes + limits.maxFrameBytes);
  int got = 0;
  std::vector<unsigned char> out;
  ASSERT_TRUE(WaitFor([&] {
    while (fromA->Recv(out, 0) == 2) {
      EXPECT_EQ(out, std::vector<unsigned char>(500, static_cast<unsigned char>(got))) << got;
      out.clear();
      ++got;
    }
    return got == 100;
  })) << got;
  sender.join();

  // A frame above the bound ends b's connection.
  b.Send(std::vector<unsigned char>(2000, 'b'), In(5000), nullptr);
  ASSERT_TRUE(WaitFor([&] {
    std::vector<Report> rs;
    server->GetRecvReport(rs);
    return server->Connections().size() == 1;
  }));

  // a reads nothing (it has no receive thread): the server's queue to it
  // stops at the bound and the connection is cut, not grown, once the
  // kernel's send buffer of the fixed size is full too (Linux doubles the
  // size, and may fill the segment it is building, up to 64 KiB on
  // loopback, past it), and a's receive buffer. Left to itself the kernel would
  // first take megabytes.
  int window = 0;
  socklen_t windowLength = sizeof window;
  ASSERT_EQ(::getsockopt(static_cast<int>(a.GetSocket()), SOL_SOCKET, SO_RCVBUF, &window, &windowLength), 0);
  const std::size_t bound = limits.maxSendQueueBytes + 2 * static_cast<std::size_t>(limits.socketSendBufferBytes) +
                            (64u << 10) + static_cast<std::size_t>(window);
  // Each message waits until the queue has gone to the kernel, unless the
  // kernel takes no more: only a full kernel buffer lets the queue fill.
  auto kernelFull = [&] {
    pollfd p{static_cast<int>(fromA->GetSocket()), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 0;
  };
  std::mt19937 g(9);
  std::size_t most = 0;
  std::size_t pushed = 0;
  bool cut = false;
  while (pushed <= bound && !cut) {
    std::vector<unsigned char> m(1000);  // stored: as many bytes on the wire
    for (auto& x : m) x = static_cast<unsigned char>(g());
    fromA->Send(m, NowNs(), nullptr);
    pushed += m.size();
    most = std::max(most, fromA->HeldBytes());
    cut = fromA->IsSendBroken();
    if (!cut) ASSERT_TRUE(WaitFor([&] { return fromA->HeldBytes() == 0 || kernelFull(); }));
  }
  EXPECT_TRUE(cut) << pushed << " bytes sent, bound " << bound;
  EXPECT_LE(most, limits.maxSendQueueBytes);
  EXPECT_TRUE(WaitFor([&] {
    std::vector<Report> rs;
    server->GetRecvReport(rs);
    return server->Connections().empty();
  }));
}

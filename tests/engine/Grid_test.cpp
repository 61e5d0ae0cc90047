// Grid mode: message layouts, refused layouts, and a server, a master and
// a client in one process over loopback.
#include "engine/OVE_Grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/kernel.h"
#include "win/Net/VTR_WIN_WS_Client.h"
#include "win/Net/VTR_WIN_WS_Frame.h"

#include <dirent.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace OVE;

namespace {

Position Start() {
  Position p;
  SetStartPosition(p);
  return p;
}

// A plain socket connected to a grid server on whichever loopback address it
// took; -1 when none connects. rcvbuf > 0 sets a small receive buffer first.
int ConnectRaw(int port, int rcvbuf = 0) {
  int fd = -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo("localhost", std::to_string(port).c_str(), &hints, &list) != 0) return -1;
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, SOCK_STREAM, 0);
    if (fd >= 0 && rcvbuf > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    if (fd >= 0 && ::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(list);
  return fd;
}

// Wakes of a grid's USI thread, counted, so that a test sleeps until a
// socket has something for it instead of ticking in a loop.
struct Wakes {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  std::function<void()> Hook() {
    return [this] {
      {
        std::lock_guard<std::mutex> l(m);
        ++count;
      }
      cv.notify_all();
    };
  }
  bool WaitBeyond(int seen, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, limit, [&] { return count > seen; });
  }
  int Count() {
    std::lock_guard<std::mutex> l(m);
    return count;
  }
};

// The wire bytes of a frame that announces `announced` data bytes and
// carries the bytes of body.
std::vector<unsigned char> Framed(const std::vector<unsigned char>& body, uint32_t announced) {
  std::vector<unsigned char> wire = VTR::WIN::BuildFrameHeader(1, {announced});
  VTR::WIN::ChunkWriter w;
  const VTR::WIN::ChunkWriter::SendFn keep = [&](const unsigned char* d, int n) {
    wire.insert(wire.end(), d, d + n);
    return n;
  };
  w.Feed(body.data(), body.size(), keep);
  w.Flush(keep);
  return wire;
}

}  // namespace

TEST(GridMessages, LayoutRoundTripAndSide) {
  const Position p = Start();
  for (int side : {0, 1}) {
    auto m = BuildGridLayout(p, side);
    ASSERT_EQ(m.size(), 112u);
    EXPECT_EQ(0, std::memcmp(m.data(), "LAYOUT  ", 8));
    EXPECT_EQ(0, std::memcmp(m.data() + 8, &p, 100));
    Position q{};
    int s = -1;
    ASSERT_TRUE(ParseGridLayout(m.data(), m.size(), q, s));
    EXPECT_EQ(0, std::memcmp(&q, &p, 100));
    EXPECT_EQ(s, side);
  }
  // A peer that leaves the side byte zero: the first player moves.
  auto m = BuildGridLayout(p, 1);
  m[108] = 0;
  Position q{};
  int s = -1;
  ASSERT_TRUE(ParseGridLayout(m.data(), m.size(), q, s));
  EXPECT_EQ(s, 0);
}

TEST(GridMessages, BadLayoutsAreRefused) {
  const auto good = BuildGridLayout(Start(), 0);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"short", [](auto& m) { m.resize(108); }},
      {"long", [](auto& m) { m.push_back(0); }},
      {"tag", [](auto& m) { m[0] = 'l'; }},
      {"piece code 8", [](auto& m) { m[8 + 40] = 8; }},
      {"piece code 32", [](auto& m) { m[8 + 40] = 32; }},
      {"piece code 255", [](auto& m) { m[8 + 0] = 255; }},
      {"king file off the board", [](auto& m) { m[8 + 96] = 9; }},
      {"king row off the board", [](auto& m) { m[8 + 99] = 200; }},
      {"19 pawns in hand", [](auto& m) { m[8 + 88] = 19; }},
      {"5 lances in hand", [](auto& m) { m[8 + 89] = 5; }},
      {"3 rooks in hand", [](auto& m) { m[8 + 95] = 3 << 4; }},
      {"two kings of a side", [](auto& m) { m[8 + 40] = kKing; }},
      {"a third rook", [](auto& m) { m[8 + 40] = kDragon + 16; }},
      {"a fifth gold", [](auto& m) { m[8 + 40] = kGold, m[8 + 90] = 1 << 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = good;
    c.spoil(m);
    Position q{};
    int s = 0;
    EXPECT_FALSE(ParseGridLayout(m.data(), m.size(), q, s));
  }
}

TEST(GridMessages, HandListSizes) {
  EXPECT_EQ(BuildGridHandList({}).size(), 12u);
  std::vector<GridRootMove> three = {{{1, 2, 0}, 0.5f}, {{3, 4, 2}, -1.25f}, {{255, 5, 8}, 145.0f}};
  auto m = BuildGridHandList(three);
  ASSERT_EQ(m.size(), 48u);
  EXPECT_EQ(0, std::memcmp(m.data(), "HANDLIST", 8));
  EXPECT_EQ(m[12 + 12 + 2], 2);
  EXPECT_EQ(m[12 + 4], 1);  // count
  std::vector<GridRootMove> back;
  ASSERT_TRUE(ParseGridHandList(m.data(), m.size(), back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].move, (Move{255, 5, 8}));
  EXPECT_EQ(back[1].score, -1.25f);
  EXPECT_FALSE(ParseGridHandList(m.data(), m.size() - 1, back));
  EXPECT_EQ(BuildGridHandList(std::vector<GridRootMove>(700)).size(), 12u + 12u * 593u);
  // A peer's scores outside the search's bounds are refused.
  for (float bad : {std::nanf(""), 150.5f, -1e30f, std::numeric_limits<float>::infinity()}) {
    auto spoilt = BuildGridHandList({{{1, 2, 0}, 0.5f}, {{3, 4, 0}, bad}});
    EXPECT_FALSE(ParseGridHandList(spoilt.data(), spoilt.size(), back)) << bad;
    EXPECT_TRUE(back.empty());
  }
}

TEST(GridMode, OptionsAndFailuresKeepTheEngineGoing) {
  Grid g({});
  EXPECT_EQ(g.ServerAddress(), "localhost");
  EXPECT_EQ(g.SetOption("GridMode", "No"), "");
  EXPECT_FALSE(g.On());
  EXPECT_EQ(g.SetOption("GridMode", "Server"), "");  // exact match only
  EXPECT_FALSE(g.On());
  EXPECT_TRUE(g.Tick());

  // Nobody listens on the port: an info text, grid mode stays off.
  g.SetPort(1);
  g.SetOption("ServerAddress", "127.0.0.1");
  const std::string info = g.SetOption("GridMode", "client");
  EXPECT_NE(info.find("grid mode client failed"), std::string::npos) << info;
  EXPECT_FALSE(g.On());
  EXPECT_TRUE(g.Tick());

  // Without zlib the grid cannot start; the engine is told, nothing more.
  // zlib is looked for only when a role is chosen.
  Grid noZlib({});
  noZlib.SetCompressionLibrary(L"no_such_zlib.dll");
  EXPECT_EQ(noZlib.SetOption("GridMode", "No"), "");
  const std::string z = noZlib.SetOption("GridMode", "server");
  EXPECT_NE(z.find("Failed to LoadLibrary"), std::string::npos) << z;
  EXPECT_FALSE(noZlib.On());
}

TEST(GridMode, MasterServerAndClientOnLoopback) {
  struct Seen {
    int positions = 0;
    Position last{};
    int side = -1;
    bool search = false;
    int handLists = 0;
    std::vector<GridRootMove> moves;
  } server, client, master;

  auto hooksFor = [](Seen& s, bool hasAI) {
    Grid::Hooks h;
    h.setPosition = [&s](const Position& p, int side, bool search) {
      ++s.positions;
      s.last = p;
      s.side = side;
      s.search = search;
    };
    h.rootMoves = [&s, hasAI](std::vector<GridRootMove>& out) {
      if (!hasAI) return false;
      out = {{{0x12, 0x13, 1}, 0.25f}, {{0x40, 0x41, 1}, -0.5f}};
      return true;
    };
    h.handList = [&s](const std::vector<GridRootMove>& m) {
      ++s.handLists;
      s.moves = m;
    };
    return h;
  };

  Grid gs(hooksFor(server, true));
  gs.SetPort(0);
  ASSERT_EQ(gs.SetOption("GridMode", "server"), "");
  const int port = gs.ListeningPort();
  ASSERT_GT(port, 0);

  Grid gm(hooksFor(master, false));
  gm.SetPort(port);
  ASSERT_EQ(gm.SetOption("GridMode", "master"), "");
  Grid gc(hooksFor(client, false));
  gc.SetPort(port);
  ASSERT_EQ(gc.SetOption("GridMode", "client"), "");
  EXPECT_TRUE(gm.Tick());   // the master thinks as usual
  EXPECT_FALSE(gs.Tick());  // the others do not
  EXPECT_FALSE(gc.Tick());

  Position p = Start();
  p.board[6 * 9 + 2] = 0;  // some change from the start
  gm.OnPosition(p, 1);

  auto runUntil = [&](auto cond) {
    for (int i = 0; i < 20000 && !cond(); ++i) {
      gs.Tick();
      gm.Tick();
      gc.Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return cond();
  };
  ASSERT_TRUE(runUntil([&] { return server.positions == 1 && client.positions == 1; }));
  EXPECT_EQ(0, std::memcmp(&server.last, &p, 100));
  EXPECT_EQ(server.side, 1);  // the root list is built for the side to move
  EXPECT_FALSE(server.search);
  EXPECT_EQ(0, std::memcmp(&client.last, &p, 100));
  EXPECT_TRUE(client.search);
  EXPECT_EQ(master.positions, 0);  // the master keeps its own search

  ASSERT_TRUE(runUntil([&] { return master.handLists >= 1; }));
  ASSERT_EQ(master.moves.size(), 2u);
  EXPECT_EQ(master.moves[1].score, -0.5f);
  // The next report comes about 2 s later, not before.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(runUntil([&] { return master.handLists >= 2; }));
  const double gap = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GT(gap, 1.0);
  EXPECT_LT(gap, 4.0);
}

TEST(GridMode, APartialMessageOfAClosedConnectionIsNotGluedToTheNext) {
  int positions = 0;
  Grid::Hooks h;
  h.setPosition = [&](const Position&, int, bool) { ++positions; };
  Grid gs(h);
  gs.SetPort(0);
  ASSERT_EQ(gs.SetOption("GridMode", "server"), "");
  const int port = gs.ListeningPort();
  auto tick = [&] {
    gs.Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };

  // A peer sends the header and the first chunk of a long message (stored:
  // the bytes do not compress), which the server takes in part, then goes.
  std::vector<unsigned char> body(8000);
  uint32_t x = 12345;
  for (auto& b : body) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
  std::memcpy(body.data(), "LAYOUT  ", 8);
  const std::vector<unsigned char> wire = Framed(body, 8000);
  const int fd = ConnectRaw(port);
  ASSERT_GE(fd, 0);
  const std::size_t part = 32 + 2 + 5758;
  ASSERT_EQ(::write(fd, wire.data(), part), static_cast<ssize_t>(part));
  for (int i = 0; i < 50000 && gs.PartialBytes() == 0; ++i) tick();
  ASSERT_EQ(gs.PartialBytes(), 5758u);
  ::close(fd);
  // Linux may hand the next connection the same descriptor number at once:
  // nothing of the dropped message may wait for it.
  for (int i = 0; i < 50000 && gs.PartialBytes() != 0; ++i) tick();
  EXPECT_EQ(gs.PartialBytes(), 0u);

  // The next connection sends a whole LAYOUT: it is taken by itself.
  VTR::WIN::ClientTCP next("localhost", std::to_string(port).c_str());
  const auto layout = BuildGridLayout(Start(), 0);
  next.Send(layout.data(), layout.size(), VTR::WIN::NowNs(), nullptr);
  for (int i = 0; i < 50000 && positions == 0; ++i) tick();
  EXPECT_EQ(positions, 1);
}

// Nothing polls the sockets: a message, or a connection that ends, wakes the
// USI thread through the wake hook, and the only timed work is the server's
// report to its master.
TEST(GridMode, ArrivalsWakeTheUsiThreadAndOnlyTheReportIsTimed) {
  Wakes serverWakes, masterWakes;
  int handLists = 0;
  auto hooks = [&](Wakes& w) {
    Grid::Hooks h;
    h.setPosition = [](const Position&, int, bool) {};
    h.rootMoves = [](std::vector<GridRootMove>& out) {
      out = {{{0x12, 0x13, 1}, 0.25f}};
      return true;
    };
    h.handList = [&handLists](const std::vector<GridRootMove>&) { ++handLists; };
    h.wake = w.Hook();
    return h;
  };

  Grid gs(hooks(serverWakes));
  gs.SetPort(0);
  ASSERT_EQ(gs.SetOption("GridMode", "server"), "");
  EXPECT_EQ(gs.NextDue(), INT64_MAX);  // no master: nothing timed

  auto gm = std::make_unique<Grid>(hooks(masterWakes));
  gm->SetPort(gs.ListeningPort());
  ASSERT_EQ(gm->SetOption("GridMode", "master"), "");
  // The master's announcement wakes the server; one tick takes it and
  // sends the first report at once.
  ASSERT_TRUE(serverWakes.WaitBeyond(0));
  const int64_t before = VTR::WIN::NowNs();
  gs.Tick();
  const int64_t due = gs.NextDue();
  EXPECT_GT(due, before + kGridHandListIntervalNs - 500'000'000LL);
  EXPECT_LE(due, VTR::WIN::NowNs() + kGridHandListIntervalNs);

  // The report wakes the master, whose tick hands it on.
  ASSERT_TRUE(masterWakes.WaitBeyond(0));
  gm->Tick();
  EXPECT_EQ(handLists, 1);
  EXPECT_EQ(gm->NextDue(), INT64_MAX);  // the master's grid side has nothing timed

  // The master leaving wakes the server, which then drops it.
  const int seen = serverWakes.Count();
  gm.reset();
  ASSERT_TRUE(serverWakes.WaitBeyond(seen));
  gs.Tick();
  EXPECT_EQ(gs.NextDue(), INT64_MAX);
}

namespace {

// True once the server has closed the peer's connection (what it had sent
// is read and dropped on the way, and counted in `read` when given).
bool PeerClosed(int fd, std::size_t* read = nullptr) {
  unsigned char b[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (n > 0 && read != nullptr) *read += static_cast<std::size_t>(n);
    if (n == 0) return true;
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
}

// A frame announcing `announced` data bytes of which only the first `send`
// come (incompressible, so the chunks are stored).
std::vector<unsigned char> HalfFrame(uint32_t announced, std::size_t send) {
  std::vector<unsigned char> body(send);
  uint32_t x = 777;
  for (auto& b : body) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
  return Framed(body, announced);
}

int ThreadsOfThisProcess() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.' ? 1 : 0;
    ::closedir(d);
  }
  return n;
}

// What one peer may make the server hold at most: a frame in progress
// (and its part already taken by the grid), the messages waiting to be
// handled and the queue to send.
constexpr std::size_t kPeerBound = 2 * kGridMaxFrameBytes + kGridMaxReceivedBytes + kGridMaxSendQueueBytes;

struct ServerFixture {
  int positions = 0;
  Wakes wakes;
  Grid grid;
  int port = 0;
  ServerFixture()
      : grid([this] {
          Grid::Hooks h;
          h.setPosition = [this](const Position&, int, bool) { ++positions; };
          h.wake = wakes.Hook();
          return h;
        }()) {
    grid.SetPort(0);
    EXPECT_EQ(grid.SetOption("GridMode", "server"), "");
    port = grid.ListeningPort();
  }
  // A raw peer, once the server has kept it or closed it: one at a time,
  // so that no connection waits in the listen queue (a full queue drops
  // connection requests, which the peer then repeats only seconds later).
  int Connect(int rcvbuf = 0) {
    const std::size_t before = grid.ConnectionCount();
    const int fd = ConnectRaw(port, rcvbuf);
    if (fd < 0) return fd;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (grid.ConnectionCount() == before && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0) break;  // closed at once by the server
    }
    return fd;
  }
  // Ticks until cond holds (about 30 s at most).
  template <typename F>
  bool TickUntil(F cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond() && std::chrono::steady_clock::now() < end) {
      grid.Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return cond();
  }
  // Ticks the server, and `also` with it, whenever a socket wakes them (give
  // `also`'s grids this fixture's wake hook), until cond holds; false when
  // it does not within about 30 s. A tick takes one message of each
  // connection, so they tick again while `progress` moves; the short limit
  // of the wait covers a message that does not move it.
  template <typename Cond, typename Also, typename Progress>
  bool TickOnWakes(Cond cond, Also also, Progress progress) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      const int seen = wakes.Count();
      for (auto before = progress();; before = progress()) {
        grid.Tick();
        also();
        if (progress() == before) break;
      }
      if (cond()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      wakes.WaitBeyond(seen, std::chrono::milliseconds(50));
    }
  }
};

}  // namespace

// Hundreds of connections: the server keeps its bound of them (each costs
// a thread), closes the others at once, and goes on serving those it kept.
TEST(GridLimits, HundredsOfConnectionsAreHeldToTheBound) {
  ServerFixture s;
  ASSERT_GT(s.port, 0);
  const int threadsBefore = ThreadsOfThisProcess();
  constexpr int kPeers = 300;
  std::vector<int> fds;
  for (int i = 0; i < kPeers; ++i) {
    const int fd = s.Connect();
    ASSERT_GE(fd, 0) << "connection " << i;
    fds.push_back(fd);
  }
  std::vector<bool> closed(kPeers, false);
  int closedCount = 0;
  ASSERT_TRUE(s.TickUntil([&] {
    for (int i = 0; i < kPeers; ++i)
      if (!closed[i] && PeerClosed(fds[i])) {
        closed[i] = true;
        ++closedCount;
      }
    return closedCount == kPeers - kGridMaxConnections;
  })) << closedCount
      << " closed";
  EXPECT_EQ(s.grid.ConnectionCount(), static_cast<std::size_t>(kGridMaxConnections));
  EXPECT_LE(ThreadsOfThisProcess() - threadsBefore, kGridMaxConnections + 4);
  // A kept peer is still served.
  int kept = -1;
  for (int i = 0; i < kPeers && kept < 0; ++i)
    if (!closed[i]) kept = i;
  ASSERT_GE(kept, 0);
  const auto layout = BuildGridLayout(Start(), 0);
  const auto wire = Framed(layout, static_cast<uint32_t>(layout.size()));
  ASSERT_EQ(::write(fds[kept], wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
  EXPECT_TRUE(s.TickUntil([&] { return s.positions == 1; }));
  // Once the peers go, new ones are taken again.
  for (int fd : fds) ::close(fd);
  EXPECT_TRUE(s.TickUntil([&] { return s.grid.ConnectionCount() == 0; }));
  const int again = s.Connect();
  ASSERT_GE(again, 0);
  EXPECT_TRUE(s.TickUntil([&] { return s.grid.ConnectionCount() == 1; }));
  ::close(again);
}

// Peers that announce a frame past the bound lose their connection at the
// header; peers that hold a frame within it half sent hold no more than
// that frame.
TEST(GridLimits, HalfFramesHoldNoMoreThanTheFrameBound) {
  ServerFixture s;
  ASSERT_GT(s.port, 0);
  // Announced 4 MiB, one chunk sent: each peer in turn loses its
  // connection at the header and holds nothing.
  const auto big = HalfFrame((4u << 20) - 64, 5758);
  for (int i = 0; i < 40; ++i) {
    const int fd = s.Connect();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, big.data(), big.size()), static_cast<ssize_t>(big.size()));
    EXPECT_TRUE(s.TickUntil([&] { return PeerClosed(fd); })) << "peer " << i;
    EXPECT_TRUE(s.TickUntil([&] { return s.grid.ConnectionCount() == 0; })) << "peer " << i;
    EXPECT_EQ(s.grid.HeldBytes(), 0u);
    ::close(fd);
  }

  // Announced just within the bound, half sent, from as many peers as the
  // server keeps.
  const uint32_t announced = kGridMaxFrameBytes - 64;
  const auto half = HalfFrame(announced, announced / 2);
  std::vector<int> holders;
  for (int i = 0; i < kGridMaxConnections; ++i) {
    const int fd = s.Connect();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    holders.push_back(fd);
  }
  const std::size_t sent = static_cast<std::size_t>(announced / 2) * holders.size();
  EXPECT_TRUE(s.TickUntil([&] { return s.grid.HeldBytes() >= sent; })) << s.grid.HeldBytes();
  EXPECT_LE(s.grid.HeldBytes(), holders.size() * kGridMaxFrameBytes);
  EXPECT_EQ(s.grid.ConnectionCount(), holders.size());
  for (int fd : holders) ::close(fd);
  EXPECT_TRUE(s.TickUntil([&] { return s.grid.ConnectionCount() == 0 && s.grid.HeldBytes() == 0; }));
}

// A peer that never reads: the server cuts it off once it holds the
// bound for it, its queue and the kernel's send buffer, whatever
// net.ipv4.tcp_wmem would let that buffer grow to; the peer then reads no
// more than that buffer and its own window held. A peer that reads goes on
// getting positions. They go in small batches, each taken by the server and
// the reader before the next, so that only the sleeper falls behind.
TEST(GridLimits, APeerThatNeverReadsIsDisconnected) {
  ServerFixture s;
  ASSERT_GT(s.port, 0);
  int clientPositions = 0;
  Grid::Hooks ch;
  ch.setPosition = [&](const Position&, int, bool) { ++clientPositions; };
  ch.wake = s.wakes.Hook();
  Grid reader(ch);
  reader.SetPort(s.port);
  ASSERT_EQ(reader.SetOption("GridMode", "client"), "");
  const int sleeper = s.Connect(4096);
  ASSERT_GE(sleeper, 0);
  // The sender is the master: the server forwards to everyone else.
  VTR::WIN::ClientTCP sender("localhost", std::to_string(s.port).c_str());
  sender.Send("MASTER  ", 8, VTR::WIN::NowNs(), nullptr);
  ASSERT_TRUE(s.TickUntil([&] { return s.grid.ConnectionCount() == 3; }));

  // The sleeper's share, in positions: its queue, counted in frame bytes,
  // then on the wire the kernel's send buffer (Linux doubles the size set,
  // and may fill the segment it is building, up to 64 KiB on loopback, past
  // it) and the sleeper's receive buffer. Without the fixed size the
  // kernel alone takes megabytes first.
  int window = 0;
  socklen_t windowLength = sizeof window;
  ASSERT_EQ(::getsockopt(sleeper, SOL_SOCKET, SO_RCVBUF, &window, &windowLength), 0);
  const std::size_t kernelBound =
      2 * static_cast<std::size_t>(kGridSocketSendBufferBytes) + (64u << 10) + static_cast<std::size_t>(window);
  const auto layout = BuildGridLayout(Start(), 0);
  const std::size_t frameBytes = VTR::WIN::WS::HeaderBytes(1) + layout.size();
  const std::size_t wireBytes = Framed(layout, static_cast<uint32_t>(layout.size())).size();
  const int bound = static_cast<int>(kGridMaxSendQueueBytes / frameBytes + kernelBound / wireBytes);

  auto dropped = [&] { return s.grid.ConnectionCount() == 2; };
  auto progress = [&] { return std::make_tuple(s.positions, clientPositions, s.grid.ConnectionCount()); };
  auto tickReader = [&] { reader.Tick(); };
  constexpr int kBatch = 64;
  int sent = 0;
  std::size_t most = 0;
  while (!dropped() && sent < bound) {
    for (int k = 0; k < kBatch; ++k) sender.Send(layout.data(), layout.size(), VTR::WIN::NowNs(), nullptr);
    sent += kBatch;
    ASSERT_TRUE(s.TickOnWakes([&] { return dropped() || (s.positions == sent && clientPositions == sent); }, tickReader,
                              progress))
        << sent << " positions sent, " << s.positions << " taken, " << clientPositions << " read";
    most = std::max(most, s.grid.HeldBytes());
  }
  // The last tick may have cut it; the next drops it.
  ASSERT_TRUE(s.TickOnWakes(dropped, tickReader, progress))
      << sent << " positions sent (bound " << bound << "), " << s.positions << " taken, held " << s.grid.HeldBytes();
  EXPECT_LE(most, 3 * kPeerBound);

  // What was in flight to the sleeper comes through its small window, then
  // the end of the stream.
  std::size_t inFlight = 0;
  bool closed = false;
  const auto readEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!closed && std::chrono::steady_clock::now() < readEnd) {
    pollfd p{sleeper, POLLIN, 0};
    ::poll(&p, 1, 1000);
    closed = PeerClosed(sleeper, &inFlight);
  }
  EXPECT_TRUE(closed);
  EXPECT_LE(inFlight, kernelBound);
  ::close(sleeper);

  // The reading peer still takes positions.
  const int before = clientPositions;
  sender.Send(layout.data(), layout.size(), VTR::WIN::NowNs(), nullptr);
  EXPECT_TRUE(s.TickOnWakes([&] { return clientPositions > before; }, tickReader, progress));
  EXPECT_EQ(s.grid.ConnectionCount(), 2u);
}

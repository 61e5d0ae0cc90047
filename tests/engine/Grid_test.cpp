// Grid mode: message layouts, refused layouts, and a server, a master and
// a client in one process over loopback.
#include "engine/OVE_Grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel.h"
#include "win/Net/VTR_WIN_WS_Client.h"
#include "win/Net/VTR_WIN_WS_Frame.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace OVE;

namespace {

Position Start() {
  Position p;
  SetStartPosition(p);
  return p;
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
  std::vector<unsigned char> wire = VTR::WIN::BuildFrameHeader(1, {8000});
  VTR::WIN::ChunkWriter w;
  const VTR::WIN::ChunkWriter::SendFn keep = [&](const unsigned char* d, int n) {
    wire.insert(wire.end(), d, d + n);
    return n;
  };
  w.Feed(body.data(), body.size(), keep);
  w.Flush(keep);
  // A plain socket to the server, on whichever loopback address it took.
  int fd = -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  ASSERT_EQ(::getaddrinfo("localhost", std::to_string(port).c_str(), &hints, &list), 0);
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(list);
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
  struct Wakes {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    bool WaitBeyond(int seen) {
      std::unique_lock<std::mutex> l(m);
      return cv.wait_for(l, std::chrono::seconds(10), [&] { return count > seen; });
    }
    int Count() {
      std::lock_guard<std::mutex> l(m);
      return count;
    }
  } serverWakes, masterWakes;
  int handLists = 0;
  auto hooks = [&](Wakes& w) {
    Grid::Hooks h;
    h.setPosition = [](const Position&, int, bool) {};
    h.rootMoves = [](std::vector<GridRootMove>& out) {
      out = {{{0x12, 0x13, 1}, 0.25f}};
      return true;
    };
    h.handList = [&handLists](const std::vector<GridRootMove>&) { ++handLists; };
    h.wake = [&w] {
      {
        std::lock_guard<std::mutex> l(w.m);
        ++w.count;
      }
      w.cv.notify_all();
    };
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

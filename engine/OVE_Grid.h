#pragma once
// Grid mode: tovik processes passing positions and root-move lists over TCP.
// The server keeps its AI on the position a master sends (LAYOUT) and
// reports the AI's root moves with their scores (HANDLIST) to the master
// every 2 s; clients search the positions the server forwards.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/OVE_Position.h"

namespace VTR::WIN {
class WinSock;
class Server;
class ClientTCP;
class SocketTCP;
}  // namespace VTR::WIN

namespace OVE {

inline constexpr int kGridPort = 23418;
// A grid on one machine; the server listens on the loopback address.
inline constexpr const char* kGridDefaultServerAddress = "localhost";
inline constexpr int kGridBacklog = 5;
// What a peer may hold, far above what a grid of engines needs (a LAYOUT
// is 112 bytes, a HANDLIST at most 7,128): at most 64 connections; a frame
// of up to 64 KiB; 256 KiB of messages received and not yet handled (the
// peer is then read no further until they are); 256 KiB queued to send (a
// peer that does not read is then disconnected) behind a kernel send
// buffer fixed at 64 KiB. Without that fixed size the kernel would hold
// up to net.ipv4.tcp_wmem's maximum (megabytes) for each peer that does
// not read before the queue even began to fill. 64 KiB (128 KiB once
// Linux doubles it) still takes a whole frame of the largest size at once.
inline constexpr int kGridMaxConnections = 64;
inline constexpr std::uint32_t kGridMaxFrameBytes = 64u << 10;
inline constexpr std::size_t kGridMaxReceivedBytes = std::size_t{256} << 10;
inline constexpr std::size_t kGridMaxSendQueueBytes = std::size_t{256} << 10;
inline constexpr int kGridSocketSendBufferBytes = 64 << 10;
inline constexpr std::size_t kGridLayoutBytes = 112;
inline constexpr int kGridMaxRootMoves = 593;
inline constexpr int64_t kGridHandListIntervalNs = 2'000'000'000LL;
// The server asks again this soon when its AI cannot list root moves yet.
inline constexpr int64_t kGridHandListRetryNs = 100'000'000LL;

struct GridRootMove {
  Move move;
  float score;
};

// "LAYOUT  ", the 100-byte position, then 4 bytes: byte 108 carries the side
// to move as 0x80 | side (0 from a peer that does not say; the first player
// is then assumed), the rest zero.
std::vector<uint8_t> BuildGridLayout(const Position& position, int side);
// True only for exactly 112 bytes with the tag and a position whose every
// piece code, king square and hand count is valid, with at most one king a
// side and no more pieces than one set.
bool ParseGridLayout(const uint8_t* data, std::size_t size, Position& position, int& side);
// "HANDLIST", 4 zero bytes, then 12 bytes per move (at most 593).
std::vector<uint8_t> BuildGridHandList(const std::vector<GridRootMove>& moves);
// The moves of a HANDLIST; false when the size does not fit the records or
// a score is not a number within +-150.
bool ParseGridHandList(const uint8_t* data, std::size_t size, std::vector<GridRootMove>& moves);

class Grid {
 public:
  // What grid mode needs of the engine. All run on the USI thread.
  struct Hooks {
    // Server and client: reset the AI and take the position; search it
    // when search is true (client), hold when false (server).
    std::function<void(const Position&, int side, bool search)> setPosition;
    // Server: the AI's root moves with their scores; false when there is
    // no AI (before "isready").
    std::function<bool(std::vector<GridRootMove>&)> rootMoves;
    // Master: a HANDLIST from the server.
    std::function<void(const std::vector<GridRootMove>&)> handList;
    // Called on a socket thread when a message arrived or a connection
    // ended, so the USI thread ticks then instead of polling. Must not block.
    std::function<void()> wake;
  };

  explicit Grid(Hooks hooks);
  ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  // ServerAddress and GridMode. Returns a line for "info string" when grid
  // mode could not start (the engine goes on without it), else "".
  std::string SetOption(const std::string& name, const std::string& value);
  // Master: passes the position on to the server.
  void OnPosition(const Position& position, int side);
  // Grid work of one USI tick; true when the normal think control runs
  // too (grid off, or master).
  bool Tick();
  // When the grid's own work next falls due (steady-clock nanoseconds), not
  // counting arriving messages, which wake the USI thread; INT64_MAX: never.
  int64_t NextDue() const;

  bool On() const { return on_; }
  int Role() const { return role_; }  // 0 master, 1 server, 2 client
  const std::string& ServerAddress() const { return serverAddress_; }
  // Tests: the port used by the next server or connection (0 for any free
  // port when serving) and the port actually listened on.
  void SetPort(int port) { port_ = port; }
  int ListeningPort() const;
  // Tests: bytes of partial messages the server keeps for its connections.
  std::size_t PartialBytes() const;
  // Tests: bytes the server's connections hold for their peers (received,
  // queued to send, and the partial messages above); connections held.
  std::size_t HeldBytes() const;
  std::size_t ConnectionCount() const;
  // Tests: the library to bind compression from.
  void SetCompressionLibrary(const wchar_t* name) { library_ = name; }

 private:
  void TickServer();
  void TickClient();
  void Release();

  Hooks hooks_;
  std::shared_ptr<VTR::WIN::Server> server_;
  std::shared_ptr<VTR::WIN::ClientTCP> client_;
  std::shared_ptr<VTR::WIN::SocketTCP> master_;
  bool on_ = false;
  int role_ = 0;
  std::shared_ptr<VTR::WIN::WinSock> winsock_;
  std::string serverAddress_ = kGridDefaultServerAddress;
  int port_ = kGridPort;
  const wchar_t* library_ = L"zlib.dll";
  std::unordered_map<uint64_t, std::vector<uint8_t>> serverBuffers_;
  std::vector<uint8_t> clientBuffer_;
  int64_t nextHandList_ = 0;
  bool handListStarted_ = false;
};

}  // namespace OVE

/*
 * Builds and checks the tagged messages that grid processes exchange, and runs one process's end
 * of the connection as master, server or client. SetOption picks the role and opens either server_
 * or client_. From then on Tick does the receiving: it collects arrival reports, gathers each
 * message in a buffer that outlives the tick, parses it once complete and passes the result to a
 * hook. On the server the same tick also sends the timed root-move lists, and NextDue tells the
 * caller when the next one falls due.
 */
#include "engine/OVE_Grid.h"

#include <cstring>
#include <exception>

#include "core/VTR_Core_Exception.h"
#include "engine/OVE_NodePool.h"
#include "engine/OV_USI_ClientText.h"
#include "win/Net/VTR_WIN_WS_Base.h"
#include "win/Net/VTR_WIN_WS_Client.h"
#include "win/Net/VTR_WIN_WS_Server.h"

namespace OVE {

namespace {

// Each tag is exactly 8 characters, padded with spaces where needed. Copies and compares take 8
// bytes, so the terminator never goes on the wire.
constexpr char kLayoutTag[] = "LAYOUT  ";
constexpr char kHandListTag[] = "HANDLIST";
constexpr char kMasterTag[] = "MASTER  ";

VTR::WIN::ConnectionLimits GridLimits() {
  VTR::WIN::ConnectionLimits l;
  l.maxFrameBytes = kGridMaxFrameBytes;
  l.maxReceivedBytes = kGridMaxReceivedBytes;
  l.maxSendQueueBytes = kGridMaxSendQueueBytes;
  l.socketSendBufferBytes = kGridSocketSendBufferBytes;
  return l;
}

// The size test comes first so that a message shorter than a tag is never read past its end.
bool HasTag(const std::vector<uint8_t>& m, const char* tag) {
  return m.size() >= 8 && std::memcmp(m.data(), tag, 8) == 0;
}

// The float travels as its 32-bit pattern, so GetFloat gives back exactly the same value. memcpy
// avoids the aliasing and alignment trouble of a pointer cast.
void PutFloat(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  VTR::WIN::zzz_::WriteU32(p, v);
}

float GetFloat(const uint8_t* p) {
  const uint32_t v = VTR::WIN::zzz_::ReadU32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

std::vector<uint8_t> BuildGridLayout(const Position& position, int side) {
  std::vector<uint8_t> m(kGridLayoutBytes, 0);
  std::memcpy(m.data(), kLayoutTag, 8);
  std::memcpy(m.data() + 8, &position, sizeof(Position));
  // The high bit tells a stated side 0 (0x80) from a byte that was never filled in (0x00); side 1
  // gives 0x81.
  m[108] = static_cast<uint8_t>(0x80 | (side & 1));
  return m;
}

// Works on a local copy and writes position and side only after the last check, so a refused
// message leaves the caller's values as they were.
bool ParseGridLayout(const uint8_t* data, std::size_t size, Position& position, int& side) {
  if (data == nullptr || size != kGridLayoutBytes || std::memcmp(data, kLayoutTag, 8) != 0) return false;
  Position p;
  std::memcpy(&p, data + 8, sizeof(Position));
  for (uint8_t code : p.board)
    if (code != kEmpty && PieceOwner(code) == 2) return false;
  for (int s = 0; s < 2; ++s)
    if (!OnBoard(p.king[s][0], p.king[s][1])) return false;
  // Hands, kings and material: no more than one set, as for "position".
  std::string problem;
  if (!OV::zzz_::CheckMaterial(p, problem)) return false;
  position = p;
  // Without the high bit the low bit is ignored: 0x81 gives side 1, while 0x80, 0x00 and 0x01 all
  // give side 0.
  side = (data[108] & 0x80) ? (data[108] & 1) : 0;
  return true;
}

std::vector<uint8_t> BuildGridHandList(const std::vector<GridRootMove>& moves) {
  // Moves past the limit are cut from the end of the list, because ParseGridHandList refuses a
  // longer message outright. The full 593 moves make 12 + 12 * 593 = 7128 bytes.
  const std::size_t n = moves.size() < static_cast<std::size_t>(kGridMaxRootMoves) ? moves.size() : kGridMaxRootMoves;
  std::vector<uint8_t> m(12 + 12 * n, 0);
  std::memcpy(m.data(), kHandListTag, 8);
  for (std::size_t i = 0; i < n; ++i) {
    uint8_t* r = m.data() + 12 + 12 * i;
    r[0] = moves[i].move.from;
    r[1] = moves[i].move.to;
    r[2] = moves[i].move.flags;
    r[4] = 1;  // count
    PutFloat(r + 8, moves[i].score);
  }
  return m;
}

// After false the list is empty, whatever it held before. A bare 12-byte header is a valid list of
// no moves, and 36 bytes give (36 - 12) / 12 = 2 records. Testing size < 12 first keeps the
// unsigned subtraction from wrapping.
bool ParseGridHandList(const uint8_t* data, std::size_t size, std::vector<GridRootMove>& moves) {
  moves.clear();
  if (data == nullptr || size < 12 || (size - 12) % 12 != 0 || std::memcmp(data, kHandListTag, 8) != 0) return false;
  const std::size_t n = (size - 12) / 12;
  if (n > static_cast<std::size_t>(kGridMaxRootMoves)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* r = data + 12 + 12 * i;
    const float score = GetFloat(r + 8);
    // Scores lie within the search's widest bound; NaN fails too.
    if (!(score >= -SearchNode::kWidest && score <= SearchNode::kWidest)) {
      moves.clear();
      return false;
    }
    moves.push_back(GridRootMove{Move{r[0], r[1], r[2]}, score});
  }
  return true;
}

Grid::Grid(Hooks hooks) : hooks_(std::move(hooks)) {}

// Members are destroyed in reverse order of declaration, which would take winsock_ before the
// sockets. Releasing here drops the sockets first.
Grid::~Grid() { Release(); }

// Leaves winsock_ alone, so a later change of role reuses it. The buffers go with the sockets:
// half a message from an old connection must not be joined to bytes from a new one.
void Grid::Release() {
  master_.reset();
  server_.reset();
  client_.reset();
  serverBuffers_.clear();
  clientBuffer_.clear();
}

int Grid::ListeningPort() const { return server_ ? server_->LocalPort() : -1; }

std::size_t Grid::HeldBytes() const { return (server_ ? server_->HeldBytes() : 0) + PartialBytes(); }

std::size_t Grid::ConnectionCount() const { return server_ ? server_->Connections().size() : 0; }

std::size_t Grid::PartialBytes() const {
  std::size_t n = 0;
  for (const auto& [handle, buffer] : serverBuffers_) n += buffer.size();
  return n;
}

// ServerAddress is only stored; it takes effect when GridMode next makes this process a client or
// master. Choosing a role always drops the old sockets first, even when the role is the same as
// before.
std::string Grid::SetOption(const std::string& name, const std::string& value) {
  if (name == "ServerAddress") {
    serverAddress_ = value;
    return {};
  }
  if (name != "GridMode") return {};
  const bool server = value == "server";
  const bool client = value == "client";
  const bool master = value == "master";
  if (!server && !client && !master) {
    // Existing sockets stay but are no longer ticked.
    on_ = false;
    return {};
  }
  std::string failure;
  try {
    // zlib is loaded only here, when a role is first chosen.
    if (!winsock_) winsock_ = std::make_shared<VTR::WIN::WinSock>(2, 0, library_);
    Release();
    on_ = true;
    role_ = server ? 1 : client ? 2 : 0;
    if (server) {
      server_ = std::make_shared<VTR::WIN::Server>(port_, kGridBacklog);
      server_->SetArrivalNotice(hooks_.wake);
      server_->SetLimits(kGridMaxConnections, GridLimits());
      // Makes the first list due as soon as a master is known, instead of at a time left over from
      // an earlier server role.
      handListStarted_ = false;
    } else {
      client_ =
          std::make_shared<VTR::WIN::ClientTCP>(serverAddress_.c_str(), std::to_string(port_).c_str(), nullptr, false);
      client_->SetLimits(GridLimits());
      client_->StartReceiving();
      // A message that came before this is taken at the tick after the option.
      client_->SetArrivalNotice(hooks_.wake);
      // The master asks for the server's HANDLIST reports.
      if (master) client_->Send(kMasterTag, 8, VTR::WIN::NowNs(), nullptr);
    }
    return {};
  } catch (const VTR::Core::ExceptionCode<std::exception>& e) {
    const int code = static_cast<int>(e.Code());
    failure = "socket error " + std::to_string(code) + ", " + VTR::WIN::zzz_::ErrorText(code);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (int code) {
    failure = "sockets cannot start or " + serverAddress_ + " cannot be resolved (code " + std::to_string(code) + ")";
  } catch (...) {
    failure = "unknown failure";
  }
  while (!failure.empty() && (failure.back() == '\n' || failure.back() == '\r')) failure.pop_back();
  // A failure may come after on_ was set and a socket made, so both are undone here. winsock_, if
  // it was built, stays for the next try.
  on_ = false;
  Release();
  return "grid mode " + value + " failed: " + failure;
}

void Grid::OnPosition(const Position& position, int side) {
  if (!on_ || role_ != 0 || !client_) return;
  const std::vector<uint8_t> m = BuildGridLayout(position, side);
  client_->Send(m.data(), m.size(), VTR::WIN::NowNs(), nullptr);
}

// Both calls are made whatever the role, since each returns at once when its socket does not
// exist.
bool Grid::Tick() {
  if (!on_) return true;
  TickServer();
  TickClient();
  return role_ == 0;
}

void Grid::TickServer() {
  if (!server_) return;
  std::vector<VTR::WIN::Report> reports;
  if (server_->GetRecvReport(reports) != 0 || !serverBuffers_.empty()) {
    // Partial messages of dropped connections go before their handle
    // numbers can come back.
    for (SOCKET s : server_->TakeDroppedHandles()) {
      serverBuffers_.erase(static_cast<uint64_t>(s));
      // With master_ let go, the lists stop until a MASTER message arrives again.
      if (master_ && master_->GetSocket() == INVALID_SOCKET) master_.reset();
    }
  }
  for (const VTR::WIN::Report& r : reports) {
    // The first 4 bytes of a report name the connection it is about. Reports that are null or too
    // short, or whose connection is no longer found, are skipped.
    if (!r || r->size() < 4) continue;
    const SOCKET s = VTR::WIN::zzz_::ReadU32(r->data());
    std::shared_ptr<VTR::WIN::SocketTCP> c = server_->Find(s);
    if (!c) continue;
    // One buffer per connection, created on first use, so that messages arriving in pieces from
    // several peers do not mix. Only state 2 means a complete message; other states except -1
    // leave the buffer for a later tick to continue.
    std::vector<uint8_t>& buf = serverBuffers_[static_cast<uint64_t>(s)];
    const int state = c->Recv(buf, 0);
    if (state == -1) {
      buf.clear();  // the message in progress was dropped
      continue;
    }
    if (state != 2) continue;
    if (HasTag(buf, kMasterTag)) {
      VTR::Core::DebugOutput("notiry master\n");
      // The latest connection to send MASTER takes the place of the one before.
      master_ = c;
    } else if (HasTag(buf, kLayoutTag)) {
      VTR::Core::DebugOutput("notiry layout\n");
      Position p;
      int side = 0;
      if (ParseGridLayout(buf.data(), buf.size(), p, side)) {
        if (hooks_.setPosition) hooks_.setPosition(p, side, false);
        for (const auto& other : server_->Connections())
          if (other != master_) other->Send(buf.data(), buf.size(), VTR::WIN::NowNs(), nullptr);
      }
    } else if (HasTag(buf, kHandListTag)) {
      VTR::Core::DebugOutput("notiry hand_list\n");
    }
    // Handled, refused and unknown messages all end here, so the next one starts in an empty
    // buffer.
    buf.clear();
  }
  if (master_ && hooks_.rootMoves) {
    const int64_t now = VTR::WIN::NowNs();
    if (!handListStarted_) {
      nextHandList_ = now;
      handListStarted_ = true;
    }
    if (now >= nextHandList_) {
      std::vector<GridRootMove> moves;
      if (hooks_.rootMoves(moves)) {
        // Counted from now, not from the time that was due, so a late tick shifts the schedule
        // instead of causing a burst. A list sent at 10.0 s makes the next due at 12.0 s; if the
        // hook had no list, it is asked again at 10.1 s.
        nextHandList_ = now + kGridHandListIntervalNs;
        master_->Send(BuildGridHandList(moves), now, nullptr);
      } else {
        nextHandList_ = now + kGridHandListRetryNs;
      }
    }
  }
}

// The conditions mirror those under which TickServer sends a list, and the two must change
// together. Otherwise the caller would wake for nothing or sleep past a list that is due.
int64_t Grid::NextDue() const {
  if (!on_ || !server_ || !master_ || !hooks_.rootMoves) return INT64_MAX;
  return handListStarted_ ? nextHandList_ : VTR::WIN::NowNs();
}

void Grid::TickClient() {
  if (!client_) return;
  std::vector<VTR::WIN::Report> reports;
  if (client_->GetRecvReport(reports) == 0) return;
  const int state = client_->Recv(clientBuffer_, 0);
  if (state == -1) {
    clientBuffer_.clear();
    return;
  }
  if (state != 2) return;
  // Each role acts on one kind of message only: a client on LAYOUT, a master on HANDLIST. Anything
  // else is dropped by the clear at the end.
  if (role_ == 2 && HasTag(clientBuffer_, kLayoutTag)) {
    Position p;
    int side = 0;
    if (ParseGridLayout(clientBuffer_.data(), clientBuffer_.size(), p, side) && hooks_.setPosition)
      hooks_.setPosition(p, side, true);
  } else if (role_ == 0 && HasTag(clientBuffer_, kHandListTag)) {
    std::vector<GridRootMove> moves;
    if (ParseGridHandList(clientBuffer_.data(), clientBuffer_.size(), moves) && hooks_.handList) hooks_.handList(moves);
  }
  clientBuffer_.clear();
}

}  // namespace OVE
